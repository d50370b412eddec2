// The daily income report end to end in the host application: a user opens
// it in moxhost on the demo company, types ROC dates or picks them from the
// calendar, picks warehouses, previews, prints to a PDF file, closes, and
// finds the conditions again on the next opening; and moxhost's batch run
// writes the report as a PDF file. Host forms answer from a form script,
// message boxes from the scripted dialog service.

#include "tst_rpbaseopt_windows.h"

#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/core/Application.h"
#include "platform/os/Big5.h"
#include "platform/os/IniFile.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include "tests/support/FullDisk.h"
#include "tests/support/HostDemo.h"
#include "tests/support/OptionsWindow.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::BuildDir;
using TestSupport::Control;
using TestSupport::FindOptionsWindow;
using TestSupport::PressKey;
using TestSupport::ProcessDeferredDeletes;
using TestSupport::ReadAll;
using TestSupport::WriteFile;

int OptionsWindowCount()
{
    int count = 0;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows)
        count += qobject_cast<const TRPBaseOpt *>(window) && window->isVisible() ? 1 : 0;
    return count;
}

struct TBatchRun
{
    int Exit = -1;
    QString Output;
};

TBatchRun RunHost(const QStringList &arguments)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(BuildDir() + u"/bin/moxhost"_s, arguments);
    TBatchRun run;
    if (!host.waitForFinished(180000))
        host.kill();
    run.Exit = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(host.readAll());
    return run;
}

// The text of a PDF file as pdftotext reads it, without the print date
// (the header's "日期" value changes with the day).
QString PdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!p.waitForFinished(60000))
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression printDate(u"\\d{2,4}/\\d{2}/\\d{2}"_s);
    text.replace(printDate, u"<date>"_s);
    // The columns pdftotext guesses may shift by a blank: compare words.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = line.simplified();
    return lines.join(u'\n');
}

int PdfPageCount(const QString &pdf)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {pdf});
    p.waitForFinished(60000);
    static const QRegularExpression pages(u"Pages:\\s+(\\d+)"_s);
    return pages.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

// How far inside the paper's right edge the right-most text ends, in millimetres.
double RightClearanceMM(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(u"<page width=\"([\\d.]+)\""_s);
    static const QRegularExpression word(u"xMax=\"([\\d.]+)\""_s);
    const double width = page.match(html).captured(1).toDouble();
    double right = 0;
    for (QRegularExpressionMatchIterator it = word.globalMatch(html); it.hasNext();)
        right = std::max(right, it.next().captured(1).toDouble());
    return (width - right) * 25.4 / 72.0;
}

// Two report texts line by line: the first line that differs is named.
void CompareLines(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(u'\n');
    const QStringList e = expected.split(u'\n');
    for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i)
        QVERIFY2(a.at(i) == e.at(i), qPrintable(u"line %1:\n%2\n%3"_s.arg(i + 1).arg(a.at(i), e.at(i))));
    QCOMPARE(a.size(), e.size());
}

} // namespace

class tst_Kqdrp11oHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;
    TScriptedDialogService *m_dialogs = nullptr;

    QString PrintedByTheWindow() const { return m_dir.filePath(u"printed.pdf"_s); }
    QString ConditionFile(const QString &company) const
    {
        return m_install + u"/LASTCND/"_s + company + u"/Toptkqdrp11.xml"_s;
    }
    QStringList Batch(const QString &company, const QStringList &more) const
    {
        return QStringList{u"--install"_s, m_install,    u"--company"_s, company,
                           u"--program"_s, u"KQDRP11"_s, u"--batch"_s}
               + more;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_install = TestSupport::CreateHostDemo(m_dir, 300, &error);
        QVERIFY2(!m_install.isEmpty(), qPrintable(error));
        m_dialogs = TestSupport::UseScriptedDialogs();
    }

    void userPath()
    {
        const QString formScript = m_dir.filePath(u"forms.txt"_s);
        {
            QFile file(formScript);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("UWCALENDAR text 20240131\n"
                       "UWcommon select DDA001=W01\n"
                       "UWcommon select DDA001=W03\n");
        }
        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO2"_s; // product type DA2, ROC dates
        options.User = u"ADMIN"_s;
        options.FormScript = formScript;
        THostSession session(options);
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));

        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> w = FindOptionsWindow();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->Caption(), u"收入日報表"_s);

        // Opened again, the open window comes to the front: one window per program.
        auto *other = new QWidget;
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QCOMPARE(OptionsWindowCount(), 1);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
        QCOMPARE(w->MarginSection(), u"optkqdrp11"_s);
        delete other;

        // A ROC date typed, one picked from the calendar.
        auto *date1 = Control<TurDateEdit>(w, u"edDate01");
        auto *date2 = Control<TurDateEdit>(w, u"edDate02");
        date1->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(date1, u"1130105"_s);
        PressKey(w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date2));
        QCOMPARE(date1->EditText(), u"113/01/05"_s);
        QCOMPARE(date1->Text(), u"20240105"_s);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(date2->Text(), u"20240131"_s);
        QCOMPARE(date2->EditText(), u"113/01/31"_s);

        // Warehouses from the picker: F2 in the first, the button of the second.
        auto *store1 = Control<TurButtonEdit>(w, u"edStoreId01");
        auto *store2 = Control<TurButtonEdit>(w, u"edStoreId02");
        QVERIFY(store1->isVisible());
        store1->setFocus(Qt::TabFocusReason);
        PressKey(w, Qt::Key_F2);
        QCOMPARE(store1->Text(), u"W01"_s);
        QTest::mouseClick(store2->EditButton(), Qt::LeftButton);
        QCOMPARE(store2->Text(), u"W03"_s);

        // The sign-off and note the program's settings give a batch run (MOXCCA).
        auto *pages = Control<TurPageControl>(w, u"pgPageCtrl");
        pages->SetActivePage(Control<TTabSheet>(w, u"tbsSigninNote"));
        for (const auto &[edit, code] : {std::pair{u"edtSigninID", u"S01"_s}, std::pair{u"edtNoteID", u"N01"_s}}) {
            auto *codeEdit = Control<TurButtonEdit>(w, edit);
            codeEdit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(codeEdit, code);
            PressKey(w, Qt::Key_Tab);
        }
        QCOMPARE(Control<TRPMemo>(w, u"mmoNote")->Lines().size(), 3);
        pages->SetActivePage(Control<TTabSheet>(w, u"tbsBase"));

        const QString artefacts = TestSupport::ArtefactDir();
        QVERIFY(w->grab().save(artefacts + u"/tst_kqdrp11o_host.png"_s));
        for (const char16_t *sheet : {u"tbsSigninNote", u"tbsDesign"}) {
            pages->SetActivePage(Control<TTabSheet>(w, sheet));
            QVERIFY(w->grab().save(artefacts + u"/tst_kqdrp11o_host_"_s + QString::fromUtf16(sheet) + u".png"_s));
        }
        pages->SetActivePage(Control<TTabSheet>(w, u"tbsBase"));

        // F8 previews the report in the engine's page viewer.
        int pageCount = 0;
        int shownPage = 0;
        bool conditionsEnabled = true;
        OptionsHost::OnNextModal([&](QWidget *viewer) {
            conditionsEnabled = pages->isEnabled();
            w->grab().save(artefacts + u"/tst_kqdrp11o_host_busy.png"_s);
            if (const auto *preview = viewer->findChild<TQRPreview *>()) {
                pageCount = preview->PageCount();
                shownPage = preview->PageNumber();
            }
        });
        PressKey(w, Qt::Key_F8);
        QVERIFY2(pageCount > 0, qPrintable(m_dialogs->Messages().join(u'\n')));
        QCOMPARE(shownPage, 1);
        // The window's controls wait while the report is made, and come back.
        QVERIFY(!conditionsEnabled);
        QVERIFY(pages->isEnabled());
        QVERIFY(!w->Layout());
        // The offscreen platform does not hand the activation back after a modal window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // F7 prints, here to a PDF file.
        const QString pdf = PrintedByTheWindow();
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        PressKey(w, Qt::Key_F7);
        TQRPrinterSettings::SetPrintToPdfFile({});
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(m_dialogs->Messages().isEmpty());
        QVERIFY2(session.Log().ErrorCount() == 0, "the host logged an error");

        // Escape closes the window; the next one starts from the stored conditions.
        PressKey(w, Qt::Key_Escape);
        ProcessDeferredDeletes();
        QVERIFY(!w);
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> again = FindOptionsWindow();
        QVERIFY(again);
        QCOMPARE(Control<TurDateEdit>(again, u"edDate01")->Text(), u"20240105"_s);
        QCOMPARE(Control<TurDateEdit>(again, u"edDate02")->Text(), u"20240131"_s);
        QCOMPARE(Control<TurButtonEdit>(again, u"edStoreId01")->Text(), u"W01"_s);
        QCOMPARE(Control<TurButtonEdit>(again, u"edStoreId02")->Text(), u"W03"_s);
        again->close();
        ProcessDeferredDeletes();
    }

    // With "PrintTotalCount" on, every output of the options window numbers
    // its pages n/N: the text export and the page pictures prepare the report
    // once, and the total is resolved when the pages are done.
    void totalCountInOutputs()
    {
        const QString userFolder = m_install + u"/RPTFORMAT/ADMIN/"_s;
        QVERIFY(QDir().mkpath(userFolder));
        IniFile margins;
        margins.writeString(u"optkqdrp11"_s, u"PrintTotalCount"_s, u"T"_s);
        QVERIFY(margins.saveAs(userFolder + u"MarginSettings.ini"_s));
        struct TRestore
        {
            QString File;
            ~TRestore() { QFile::remove(File); }
        } restore{userFolder + u"MarginSettings.ini"_s};

        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO1"_s;
        options.User = u"ADMIN"_s;
        THostSession session(options);
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> w = FindOptionsWindow();
        QVERIFY(w);

        m_dialogs->Clear();
        const QString text = m_dir.filePath(u"total.txt"_s);
        m_dialogs->AnswerFile(text);
        w->ExportReport(TRPBaseOpt::ekText);
        QFile file(text);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(m_dialogs->Messages().join(u'\n')));
        const QStringList lines = Big5::decode(file.readAll()).split(u'\n');
        static const QRegularExpression pageNo(u"頁次:\\s*(\\d+)/(\\d+)"_s);
        QStringList numbers;
        for (const QString &line : lines) {
            if (const QRegularExpressionMatch m = pageNo.match(line); m.hasMatch())
                numbers.append(m.captured(1) + u'/' + m.captured(2));
        }
        const int pages = int(numbers.size());
        QVERIFY2(pages > 1, qPrintable(lines.mid(0, 12).join(u'\n')));
        for (int p = 0; p < pages; ++p)
            QCOMPARE(numbers.at(p), u"%1/%2"_s.arg(p + 1).arg(pages));

        m_dialogs->Clear();
        const QString pictures = m_dir.filePath(u"pictures"_s);
        QVERIFY(QDir().mkpath(pictures));
        m_dialogs->AnswerFile(pictures + u"/rep.bmp"_s);
        w->ConvertToPictures();
        QCOMPARE(m_dialogs->Messages(), QStringList{u"轉圖檔成功! 共有%1個圖檔"_s.arg(pages)});
        QVERIFY(QFile::exists(pictures + u"/rep%1.bmp"_s.arg(pages)));
        QVERIFY(!QFile::exists(pictures + u"/rep%1.bmp"_s.arg(pages + 1)));
        // The last picture is the last page as the engine draws it, total included.
        const QImage last(pictures + u"/rep%1.bmp"_s.arg(pages));
        QVERIFY(!last.isNull());
        w->close();
        ProcessDeferredDeletes();
    }

    // A report query the database cannot run: the user is told the
    // database's reason instead of nothing happening.
    void failedQueryTellsTheReason()
    {
        const auto renameTable = [this](const QString &from, const QString &to) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"rename"_s);
            db.setDatabaseName(QDir(m_install).filePath(u"DATA/DEMO2.db"_s));
            const bool ok = db.open() && QSqlQuery(db).exec(u"ALTER TABLE %1 RENAME TO %2"_s.arg(from, to));
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(u"rename"_s);
            return ok;
        };
        // The action stores its conditions; later tests expect the stored ones.
        const QByteArray stored = ReadAll(ConditionFile(u"DEMO2"_s));
        const auto restoreConditions = qScopeGuard([this, stored] {
            QFile file(ConditionFile(u"DEMO2"_s));
            if (stored.isEmpty())
                file.remove();
            else if (file.open(QIODevice::WriteOnly))
                file.write(stored);
        });
        QVERIFY(renameTable(u"MOXDFA"_s, u"MOXDFA_AWAY"_s));
        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO2"_s;
        options.User = u"ADMIN"_s;
        THostSession session(options);
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        QPointer<TRPBaseOpt> w = FindOptionsWindow();
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Control<TurDateEdit>(w, u"edDate01")->SetText(u"20240101"_s);
        Control<TurDateEdit>(w, u"edDate02")->SetText(u"20240131"_s);
        const int before = int(m_dialogs->Messages().size());
        bool previewed = false;
        QPointer<QTimer> watch = OptionsHost::OnNextModal([&previewed](QWidget *) { previewed = true; });
        PressKey(w, Qt::Key_F8);
        delete watch.data();
        QVERIFY(renameTable(u"MOXDFA_AWAY"_s, u"MOXDFA"_s));
        const QStringList messages = m_dialogs->Messages().mid(before);
        QVERIFY2(!previewed, qPrintable(messages.join(u'\n')));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(u"no such table: MOXDFA"_s), qPrintable(messages.first()));
        w->close();
        ProcessDeferredDeletes();
    }

    // A user whose id would lead out of the installation's folders: the
    // window refuses to open, and no report writes settings outside.
    void idThatLeavesItsFolder()
    {
        const QString escape = u"../../escape"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"users"_s);
            db.setDatabaseName(QDir(m_install).filePath(u"DATA/DEMO2.db"_s));
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const QString &table : {u"MOXBAA"_s, u"MOXBAB"_s}) {
                const QString key = table.mid(3) + u"001"_s;
                QVERIFY(q.exec(u"CREATE TEMP TABLE Copy AS SELECT * FROM %1 WHERE %2 = 'ADMIN'"_s.arg(table, key)));
                QVERIFY(q.exec(u"UPDATE Copy SET %1 = '%2'"_s.arg(key, escape)));
                QVERIFY(q.exec(u"INSERT INTO %1 SELECT * FROM Copy"_s.arg(table)));
                QVERIFY(q.exec(u"DROP TABLE Copy"_s));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(u"users"_s);

        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO2"_s;
        options.User = escape;
        THostSession session(options);
        QString error;
        QVERIFY2(session.Start(&error), qPrintable(error));
        const int before = int(m_dialogs->Messages().size());
        Q_EMIT session.MainForm()->OpenRequested(u"KQDRP11"_s);
        if (QPointer<TRPBaseOpt> w = FindOptionsWindow()) {
            QPointer<QTimer> watch = OptionsHost::OnNextModal([](QWidget *) {});
            PressKey(w, Qt::Key_F8);
            delete watch.data();
            w->close();
        }
        ProcessDeferredDeletes();
        QVERIFY(!FindOptionsWindow());
        const QStringList messages = m_dialogs->Messages().mid(before);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(escape), qPrintable(messages.first()));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"escape"_s)));
        QVERIFY(!QFileInfo::exists(QDir(m_install).filePath(u"escape"_s)));
    }

    void batch_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("DEMO1 (DA1)") << u"DEMO1"_s;
        QTest::newRow("DEMO2 (DA2)") << u"DEMO2"_s;
    }

    void batch()
    {
        QFETCH(QString, company);
        const QString pdf = m_dir.filePath(company + u".pdf"_s);
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(BuildDir() + u"/bin/moxhost"_s, {u"--install"_s, m_install, u"--company"_s, company, u"--program"_s,
                                                    u"KQDRP11"_s, u"--batch"_s, u"--pdf"_s, pdf});
        QVERIFY(host.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }

    // Dates and warehouses given to a batch run reach the same statement as
    // the window's: the report reads as the one the clerk printed (userPath),
    // from flags and from the clerk's condition file; the stored conditions
    // stay as they were.
    void batchMatchesTheWindow()
    {
        const QString printed = PdfText(PrintedByTheWindow());
        QVERIFY(printed.contains(u"W01"_s));
        const QByteArray stored = ReadAll(ConditionFile(u"DEMO2"_s));
        QVERIFY(!stored.isEmpty());

        const QString flags = m_dir.filePath(u"flags.pdf"_s);
        TBatchRun run =
            RunHost(Batch(u"DEMO2"_s, {u"--date-from"_s, u"113/01/05"_s, u"--date-to"_s, u"1130131"_s,
                                       u"--store-from"_s, u"W01"_s, u"--store-to"_s, u"W03"_s, u"--pdf"_s, flags}));
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        CompareLines(PdfText(flags), printed);

        // The clerk's condition file as it is.
        const QString conditions = m_dir.filePath(u"conditions.xml"_s);
        QVERIFY(WriteFile(conditions, stored));
        const QString asStored = m_dir.filePath(u"stored.pdf"_s);
        run = RunHost(Batch(u"DEMO2"_s, {u"--condition"_s, conditions, u"--pdf"_s, asStored}));
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        CompareLines(PdfText(asStored), printed);

        // With note lines typed by hand instead of a note code.
        QString xml = QString::fromLatin1(stored);
        xml.replace(QRegularExpression(u"<mmoNote Property=\"Lines.Strings\"[^>]*/>"_s), QString());
        xml.replace(QRegularExpression(u"<edtNoteID Property=\"Text\"[^>]*/>"_s),
                    u"<edtNoteID Property=\"Text\" Value=\"\"/>"_s);
        QVERIFY(!xml.contains(u"mmoNote"_s));
        xml.replace(u"</Condition>"_s,
                    u"<mmoNote Property=\"Lines.Strings\" Value=\"NIGHT RUN&#13;&#10;SECOND LINE\"/></Condition>"_s);
        QVERIFY(WriteFile(conditions, xml.toLatin1()));
        const QString fromFile = m_dir.filePath(u"condition.pdf"_s);
        run = RunHost(Batch(u"DEMO2"_s, {u"--condition"_s, conditions, u"--pdf"_s, fromFile}));
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        const QString text = PdfText(fromFile);
        QVERIFY(text.contains(u"NIGHT RUN\nSECOND LINE"_s));
        QVERIFY(!text.contains(u"本報表僅供公司內部參考"_s));

        // A flag overrides the file.
        const QString narrower = m_dir.filePath(u"narrower.pdf"_s);
        run =
            RunHost(Batch(u"DEMO2"_s, {u"--condition"_s, conditions, u"--store-to"_s, u"W01"_s, u"--pdf"_s, narrower}));
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        QVERIFY(!PdfText(narrower).contains(u"W03"_s));
        QCOMPARE(ReadAll(ConditionFile(u"DEMO2"_s)), stored);
    }

    // Several outputs in one run, and the pages fit the paper.
    void batchOutputs()
    {
        const QString pdf = m_dir.filePath(u"out/DEMO1.pdf"_s);
        const QString saved = m_dir.filePath(u"out/DEMO1.qrp"_s);
        const QString xls = m_dir.filePath(u"out/DEMO1-sheet"_s);
        const QString pictures = m_dir.filePath(u"out/pages"_s);
        QDir().mkpath(m_dir.filePath(u"out"_s));
        const TBatchRun run = RunHost(Batch(u"DEMO1"_s, {u"--no-doc-totals"_s, u"--pdf"_s, pdf, u"--export"_s, saved,
                                                         u"--pictures"_s, pictures, u"--picture-kind"_s, u"bmp"_s}));
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        const int pages = PdfPageCount(pdf);
        QVERIFY(pages > 0);
        QVERIFY(QFileInfo(saved).size() > 0);
        // --format forces the export's kind whatever the name says.
        const TBatchRun sheet = RunHost(Batch(u"DEMO1"_s, {u"--export"_s, xls, u"--format"_s, u"xls"_s}));
        QVERIFY2(sheet.Exit == 0, qPrintable(sheet.Output));
        QVERIFY(ReadAll(xls).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))
                || ReadAll(xls).startsWith("\x09\x08"));
        QVERIFY2(!sheet.Output.contains(u"not answered"_s), qPrintable(sheet.Output));
        QCOMPARE(QDir(pictures).entryList({u"page*.bmp"_s}, QDir::Files).size(), pages);
        // The demo's margin settings print on A4; the text ends 5 mm inside its edge.
        QVERIFY2(RightClearanceMM(pdf) >= 5.0, qPrintable(QString::number(RightClearanceMM(pdf))));
    }

    void batchOnLetterPaper()
    {
        // The user's own margin settings, without ZoomToA4, keep the layout's Letter paper.
        const QString margins = m_install + u"/RPTFORMAT/ADMIN/MarginSettings.ini"_s;
        const QByteArray saved = ReadAll(margins);
        QVERIFY(WriteFile(margins, "[optkqdrp11]\r\nLeft Margin=10\r\nTop Margin=10\r\nZoomToA4=F\r\n"));
        const QString pdf = m_dir.filePath(u"letter.pdf"_s);
        const TBatchRun run = RunHost(Batch(u"DEMO1"_s, {u"--pdf"_s, pdf}));
        QVERIFY(WriteFile(margins, saved));
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        QVERIFY2(RightClearanceMM(pdf) >= 5.0, qPrintable(QString::number(RightClearanceMM(pdf))));
    }

    // A run that fails leaves the old report, and a target that cannot be
    // written leaves no file.
    void batchFailures()
    {
        const QString pdf = m_dir.filePath(u"kept.pdf"_s);
        QVERIFY(WriteFile(pdf, "the report of yesterday"));
        TBatchRun run = RunHost(Batch(u"DEMO1"_s, {u"--date-from"_s, u"20990101"_s, u"--pdf"_s, pdf}));
        QCOMPARE(run.Exit, 1);
        // The reason is the program's own message: no rows.
        QVERIFY2(run.Output.contains(u"KQDRP11 failed: 查無"_s), qPrintable(run.Output));
        QCOMPARE(ReadAll(pdf), QByteArray("the report of yesterday"));
        QCOMPARE(QDir(m_dir.path()).entryList({u".kept.pdf*"_s}, QDir::Files | QDir::Hidden), QStringList());

        // Without an output it prints on the default printer, which a machine may lack.
        if (TQRPrinterSettings::PrinterNames().isEmpty()) {
            run = RunHost(Batch(u"DEMO1"_s, {}));
            QCOMPARE(run.Exit, 1);
            QVERIFY2(
                run.Output.contains(u"no printer is installed: name an output with --pdf, --export or --pictures"_s),
                qPrintable(run.Output));
        }

        const QString notAFolder = m_dir.filePath(u"plain-file"_s);
        QVERIFY(WriteFile(notAFolder, "x"));
        for (const QStringList &target :
             {QStringList{u"--export"_s, notAFolder + u"/x.xls"_s}, QStringList{u"--pdf"_s, notAFolder + u"/x.pdf"_s},
              QStringList{u"--pictures"_s, notAFolder + u"/pages"_s}}) {
            run = RunHost(Batch(u"DEMO1"_s, target));
            QVERIFY2(run.Exit == 1, qPrintable(run.Output));
            QVERIFY2(run.Output.contains(notAFolder), qPrintable(run.Output));
            QCOMPARE(ReadAll(notAFolder), QByteArray("x"));
        }
    }

    // A batch run onto a full disk fails and says why; the reports of the
    // last run stay as they were and nothing is left beside them.
    void batchOnAFullDisk_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << u"--pdf"_s << u"report.pdf"_s;
        QTest::newRow("sheet") << u"--export"_s << u"report.xls"_s;
        QTest::newRow("text") << u"--export"_s << u"report.txt"_s;
        QTest::newRow("data view") << u"--data-view"_s << u"grid.xls"_s;
    }
    void batchOnAFullDisk()
    {
        QFETCH(QString, option);
        QFETCH(QString, name);
        TFullDisk disk;
        QVERIFY(disk.IsValid());
        if (!disk.IsTmpfs())
            MOX_SKIP_OR_FAIL("a full filesystem needs root to mount a tmpfs");
        const QString target = disk.FilePath(name);
        QVERIFY(WriteFile(target, "the report of yesterday"));
        QVERIFY(disk.Fill());
        const TBatchRun run = RunHost(Batch(u"DEMO1"_s, {option, target}));
        disk.Release();
        QVERIFY2(run.Exit == 1, qPrintable(run.Output));
        QVERIFY2(run.Output.count(u"No space left on device"_s) == 1, qPrintable(run.Output));
        QVERIFY2(run.Output.contains(target), qPrintable(run.Output));
        QCOMPARE(ReadAll(target), QByteArray("the report of yesterday"));
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    tst_Kqdrp11oHost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o_host.moc"
