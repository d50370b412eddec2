// Custom formats of the daily income report in moxhost on the demo company:
// creating formats in the options window (every message of its failure
// table, names that would leave their folder), design rights, designing a
// format and saving it, printing with it (the PDF shows every change),
// broken format files, a format SQL with too few columns, and the SQL
// services of the designer, whose statements the host runs read-only.

#include "tst_rpbaseopt_windows.h"

#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "controls/urPage.h"
#include "demo/DemoInstallation.h"
#include "designer/VKDesigner.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/core/Colors.h"
#include "platform/os/Big5.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"
#include "report/RPBaseFmtF.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kLayoutClass = u"Tfmtkqdrp11"_s;

void ProcessDeferredDeletes()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TRPBaseOpt *FindOptionsWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == u"optkqdrp11" && window->isVisible())
            return qobject_cast<TRPBaseOpt *>(window);
    }
    return nullptr;
}

template <class T>
T *Control(const TComponent *owner, QStringView name)
{
    TComponent *component = owner->FindComponent(name);
    return component ? qobject_cast<T *>(component->Self()) : nullptr;
}

QString BuildDir()
{
    return qEnvironmentVariable("MOX_BUILD_DIR", QDir::currentPath());
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The words of a PDF with their left and top positions (points), by pdftotext;
// labels that touch come as one word.
struct TPdfWord
{
    QString Text;
    double Left = 0;
    double Top = 0;
};

QList<TPdfWord> PdfWords(const QString &pdf)
{
    QProcess tool;
    tool.start(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s});
    if (!tool.waitForFinished(60000))
        return {};
    QList<TPdfWord> words;
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"_s);
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

const TPdfWord *FindWord(const QList<TPdfWord> &words, const QString &text)
{
    for (const TPdfWord &w : words) {
        if (w.Text.startsWith(text))
            return &w;
    }
    return nullptr;
}

} // namespace

class tst_Kqdrp11oFormats : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;
    TScriptedDialogService *m_dialogs = nullptr;
    std::unique_ptr<THostSession> m_session;
    QPointer<TRPBaseOpt> m_window;

    QString Custom(const QString &name) const { return m_install + u"/modify/"_s + kLayoutClass + name; }

    TRPBaseOpt *OpenWindow(const QString &user)
    {
        CloseWindow();
        m_session.reset();
        THostOptions options;
        options.Install = m_install;
        options.Company = u"DEMO2"_s;
        options.User = user;
        m_session = std::make_unique<THostSession>(options);
        QString error;
        if (!m_session->Start(&error)) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        Q_EMIT m_session->MainForm()->OpenRequested(u"KQDRP11"_s);
        m_window = FindOptionsWindow();
        if (m_window) {
            Control<TurDateEdit>(m_window, u"edDate01")->SetText(u"20240101"_s);
            Control<TurDateEdit>(m_window, u"edDate02")->SetText(u"20240131"_s);
        }
        return m_window;
    }

    void CloseWindow()
    {
        if (m_window)
            m_window->close();
        ProcessDeferredDeletes();
    }

    // btnNew with a source and a name, as a user chooses and types them.
    void CreateFormat(const QString &source, const QString &name)
    {
        Control<TRPComboBox>(m_window, u"cboFile")->SetText(source);
        Control<TurEdit>(m_window, u"edDesign")->SetText(name);
        m_window->btnNewClick(nullptr);
    }

    void UseFormat(const QString &name)
    {
        Control<TurCheckBox>(m_window, u"chkDesign")->SetChecked(true);
        m_window->chkDesignClick(nullptr);
        Control<TRPComboBox>(m_window, u"cboDesign")->SetText(name);
    }

    QString PrintToPdf(const QString &name)
    {
        const QString pdf = m_dir.filePath(name);
        QFile::remove(pdf);
        TQRPrinterSettings::SetPrintToPdfFile(pdf);
        m_window->DoToolbarAction(nullptr, 4);
        TQRPrinterSettings::SetPrintToPdfFile({});
        return pdf;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("MOX_REGISTRY_USER_DIR", QFile::encodeName(m_dir.filePath(u"registry/user"_s)));
        qputenv("MOX_REGISTRY_MACHINE_DIR", QFile::encodeName(m_dir.filePath(u"registry/machine"_s)));
        m_install = m_dir.filePath(u"install"_s);
        TDemoOptions options;
        options.Out = m_install;
        options.Lines = 300;
        options.ModulesFrom = BuildDir() + u"/bin"_s;
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        auto dialogs = std::make_unique<TScriptedDialogService>();
        m_dialogs = dialogs.get();
        Dialogs::SetService(std::move(dialogs));
    }

    void cleanup()
    {
        m_dialogs->Clear();
    }

    void cleanupTestCase()
    {
        CloseWindow();
        m_session.reset();
    }

    // Every edge case and message of creating a format, in the order a user
    // would meet them in one window.
    void createFormats()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        const QString standard = TRPBaseOpt::StandardFormatCaption();
        struct TCase
        {
            const char *what;
            QString source;
            QString name;
            int answer; // to a question, 0 when none is expected
            QString message; // "" when no message is expected
            QString file; // the format file that must exist afterwards, or ""
            QString listed; // the entry of cboDesign chosen afterwards, or ""
        };
        const QList<TCase> cases = {
            {"empty name", standard, u"   "_s, 0, u"無法建立自訂格式名稱!\r\n請輸入格式名稱。"_s, {}, {}},
            {"from the standard, trailing blanks", standard, u"A  "_s, 0, {}, u"_A.dat"_s, u"A"_s},
            {"from A named B", u"A"_s, u"B"_s, 0, u"自訂格式檔建立完成。"_s, u"_AB.dat"_s, u"AB"_s},
            {"exists, not replaced", standard, u"A"_s, IDNO, u"此自訂格式檔已存在,是否覆蓋之?"_s, u"_A.dat"_s, {}},
            {"exists, replaced", standard, u"A"_s, IDYES, u"此自訂格式檔已存在,是否覆蓋之?"_s, u"_A.dat"_s, u"A"_s},
            {"from a custom format", u"AB"_s, u"C"_s, 0, u"自訂格式檔建立完成。"_s, u"_ABC.dat"_s, u"ABC"_s},
        };
        for (const TCase &c : cases) {
            m_dialogs->Clear();
            if (c.answer)
                m_dialogs->AnswerMessage(c.answer);
            CreateFormat(c.source, c.name);
            const QStringList messages = m_dialogs->Messages();
            if (c.message.isEmpty())
                QVERIFY2(messages.isEmpty(), qPrintable(QString::fromLatin1(c.what) + u": "_s + messages.join(u'|')));
            else
                QVERIFY2(messages.value(0) == c.message, c.what);
            if (!c.file.isEmpty()) {
                QVERIFY2(QFileInfo::exists(Custom(c.file)), c.what);
                QVERIFY2(QFileInfo::exists(Custom(c.file.chopped(4) + u"AddtionInfo.xml"_s)), c.what);
            }
            if (!c.listed.isEmpty())
                QCOMPARE(Control<TRPComboBox>(m_window, u"cboDesign")->Text(), c.listed);
        }
        // The copy of the standard format is the live layout: headers only,
        // and an added-information document without controls or SQL.
        const QString format = Big5::decode(ReadAll(Custom(u"_A.dat"_s)));
        QVERIFY(format.startsWith(u"inherited fmtkqdrp11: Tfmtkqdrp11\r\n"_s));
        QVERIFY(!format.contains(u" = "_s));
        const QString addtion = Big5::decode(ReadAll(Custom(u"_AAddtionInfo.xml"_s)));
        QVERIFY(!addtion.contains(u"addtion_"_s));
        QVERIFY(!addtion.contains(u"<SQL>"_s));

        // Names that would take the files out of their folder, or that no
        // file system takes, are refused; nothing is written anywhere.
        const QStringList before = QDir(m_install + u"/modify"_s).entryList(QDir::Files);
        for (const QString &name : {u"../x"_s, u"/etc/x"_s, u"a\\b"_s, u"c:d"_s, QString(300, u'長')}) {
            m_dialogs->Clear();
            CreateFormat(standard, name);
            QVERIFY2(m_dialogs->Messages().value(0).startsWith(u"無法建立自訂格式名稱!"_s), qPrintable(name.left(20)));
        }
        QCOMPARE(QDir(m_install + u"/modify"_s).entryList(QDir::Files), before);
        QVERIFY(!QFileInfo::exists(m_install + u"/x.dat"_s));
        QVERIFY(!QFileInfo::exists(m_install + u"/Tfmtkqdrp11_.._x.dat"_s));
    }

    // Without either design right the design tab and panel are hidden and the
    // window keeps its height; with them the window grows by the panel.
    void designRights()
    {
        TRPBaseOpt *viewer = OpenWindow(u"VIEWER"_s);
        QVERIFY(viewer);
        QVERIFY(!Control<TTabSheet>(viewer, u"tbsDesign")->TabVisible());
        QVERIFY(Control<QWidget>(viewer, u"pnlNew")->isHidden());
        const int plainHeight = viewer->height();
        TRPBaseOpt *admin = OpenWindow(u"ADMIN"_s);
        QVERIFY(admin);
        QVERIFY(Control<TTabSheet>(admin, u"tbsDesign")->TabVisible());
        QVERIFY(!Control<QWidget>(admin, u"pnlNew")->isHidden());
        QCOMPARE(admin->height(), plainHeight + 70);
        // chkDesign enables the custom format controls.
        auto *chk = Control<TurCheckBox>(admin, u"chkDesign");
        chk->SetChecked(false);
        admin->chkDesignClick(nullptr);
        QVERIFY(!Control<QWidget>(admin, u"btnDesign")->isEnabled());
        chk->SetChecked(true);
        admin->chkDesignClick(nullptr);
        QVERIFY(Control<QWidget>(admin, u"btnDesign")->isEnabled());
        QVERIFY(admin->grab().save(BuildDir() + u"/tests/artefacts/tst_kqdrp11o_formats_admin.png"_s));
    }

    // A format designed in the designer and saved on "120001000", then
    // printed: the PDF shows the moved and re-captioned labels and the added
    // ones; answering No keeps the file.
    void designSaveAndPrint()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"P"_s);
        UseFormat(u"P"_s);
        const QString standardPdf = PrintToPdf(u"standard.pdf"_s);
        const QList<TPdfWord> standardWords = PdfWords(standardPdf);
        const TPdfWord *standardCaption = FindWord(standardWords, u"起訖倉庫："_s);
        QVERIFY2(standardCaption, qPrintable(m_dialogs->Messages().join(u'|')));

        // Designing with an empty choice is refused.
        Control<TRPComboBox>(m_window, u"cboDesign")->SetItemIndex(-1);
        m_window->btnDesignClick(nullptr);
        QCOMPARE(m_dialogs->Messages().value(0), u"請選擇要設計的自訂格式"_s);
        QVERIFY(!m_window->Layout());
        m_dialogs->Clear();
        UseFormat(u"P"_s);

        m_window->btnDesignClick(nullptr);
        TRPBaseFmt *layout = m_window->Layout();
        QVERIFY(layout);
        QVERIFY(m_window->Designer()->Active());
        QCOMPARE(layout->State(), quint8(TRPBaseFmt::stDesigning));
        QVERIFY(!m_window->isEnabled());
        // What a user does in the designer and the property editor.
        auto *caption = Control<TQRLabel>(layout, u"QRLabel11");
        caption->SetCaption(u"倉庫範圍："_s);
        caption->SetLeft(caption->Left() + 200);
        Control<TQRLabel>(layout, u"QRLabel12")->SetColor(clYellow);
        auto *added = new TQRLabel(layout, Control<QWidget>(layout, u"bndPageHeader"));
        added->SetName(u"addtion_QRLabe1"_s);
        added->SetCaption(u"自訂標題"_s);
        added->SetBounds(600, 64, 120, 17);
        added->show();
        TAddedControlList controls = layout->AddedControls();
        controls.append({added->Name(), added});
        layout->SetAddedControls(controls);
        // Closing the designed window ends designing and asks whether to save.
        m_dialogs->AnswerMessage(IDYES);
        layout->close();
        ProcessDeferredDeletes();
        QVERIFY(!m_window->Designer()->Active());
        QVERIFY(m_dialogs->Messages().value(0).contains(u"是否儲存格式檔"_s));
        QVERIFY(!m_window->Layout());
        QVERIFY(m_window->isEnabled());
        m_dialogs->Clear();

        const QString pdf = PrintToPdf(u"custom.pdf"_s);
        QVERIFY2(m_dialogs->Messages().isEmpty(), qPrintable(m_dialogs->Messages().join(u'|')));
        const QList<TPdfWord> words = PdfWords(pdf);
        const TPdfWord *moved = FindWord(words, u"倉庫範圍："_s);
        QVERIFY(moved);
        QVERIFY(!FindWord(words, u"起訖倉庫："_s));
        QVERIFY2(qAbs(moved->Left - standardCaption->Left - 150.0) < 2.0, // 200 px at 96 dpi
                 qPrintable(u"%1 %2"_s.arg(moved->Left).arg(standardCaption->Left)));
        QCOMPARE(moved->Top, standardCaption->Top);
        QVERIFY(FindWord(words, u"自訂標題"_s));
        QVERIFY(QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf,
                                                   BuildDir() + u"/tests/artefacts/tst_kqdrp11o_formats_custom"_s})
                == 0);

        // Exports use the format too.
        const QString text = m_dir.filePath(u"custom.txt"_s);
        m_dialogs->AnswerFile(text);
        m_window->DoToolbarAction(nullptr, 23);
        const QString exported = Big5::decode(ReadAll(text));
        QVERIFY2(exported.contains(u"倉庫範圍："_s) && exported.contains(u"自訂標題"_s), qPrintable(exported.left(400)));
        QVERIFY(!exported.contains(u"起訖倉庫："_s));

        // Designing again and answering No leaves the stored format alone.
        const QByteArray stored = ReadAll(Custom(u"_P.dat"_s));
        m_window->btnDesignClick(nullptr);
        QVERIFY(m_window->Layout());
        QVERIFY(Control<TQRLabel>(m_window->Layout(), u"addtion_QRLabe1"));
        Control<TQRLabel>(m_window->Layout(), u"QRLabel11")->SetLeft(0);
        m_dialogs->AnswerMessage(IDNO);
        m_window->Layout()->close();
        ProcessDeferredDeletes();
        QCOMPARE(ReadAll(Custom(u"_P.dat"_s)), stored);
    }

    // A format file that does not read, and a format SQL that gives fewer
    // columns than the layout prints: the user is told, nothing crashes.
    void badFormats()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"Bad"_s);
        UseFormat(u"Bad"_s);
        QFile file(Custom(u"_Bad.dat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("inherited fmtkqdrp11: Tfmtkqdrp11\r\n  inherited QuickRep1: TQuickRep\r\n    Zoom = 'x'\r\n");
        file.close();
        const QString pdf = PrintToPdf(u"bad.pdf"_s);
        const QString message = m_dialogs->Messages().value(0);
        QVERIFY2(message.startsWith(u"自訂格式無法套用,報表將以標準格式列印。"_s), qPrintable(message));
        QVERIFY(message.contains(Custom(u"_Bad.dat"_s)));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(FindWord(PdfWords(pdf), u"起訖倉庫："_s));
        m_dialogs->Clear();

        CreateFormat(TRPBaseOpt::StandardFormatCaption(), u"Few"_s);
        UseFormat(u"Few"_s);
        QFile addtion(Custom(u"_FewAddtionInfo.xml"_s));
        QVERIFY(addtion.open(QIODevice::WriteOnly | QIODevice::Truncate));
        addtion.write("<?xml version=\"1.0\" encoding=\"Big5\" ?><AddtionInfo><AdddtionComp/><AddtionSQL>"
                      "<SQL>select KEA001, KEA003 from WVTKEA</SQL></AddtionSQL></AddtionInfo>");
        addtion.close();
        PrintToPdf(u"few.pdf"_s);
        const QString few = m_dialogs->Messages().value(0);
        QVERIFY2(few.startsWith(u"自訂格式的 SQL 缺少報表需要的欄位: "_s), qPrintable(few));
        QVERIFY(few.contains(u"KEB006"_s));
        QVERIFY(!m_window->Layout() || m_window->isEnabled());
    }

    // The designer's SQL services: the substring test, the field list without
    // the record-keeping columns, the tester, and the host's read-only run
    // that refuses what the substring test lets through.
    void sqlServices()
    {
        QVERIFY(OpenWindow(u"ADMIN"_s));
        QVERIFY(!TRPBaseOpt::IsSafeSQL(u"select LASTUPDATE from MOXDDA"_s));
        QVERIFY(!TRPBaseOpt::IsSafeSQL(u"select 1; drop table MOXDDA"_s));
        QVERIFY(TRPBaseOpt::IsSafeSQL(u"select DDA001 from MOXDDA"_s));

        QString fields;
        QVERIFY2(m_window->GetFieldList(u"select * from MOXDDA /*where*/"_s, fields), qPrintable(m_window->SQLError()));
        const QStringList names = fields.split(u"\r\n"_s);
        QVERIFY(names.contains(u"DDA001"_s));
        QVERIFY(!fields.contains(u"901"_s));
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QVERIFY(!m_window->GetFieldList(u"select * from MOXNONE"_s, fields));
        QVERIFY(fields.isEmpty());

        QString answer;
        QVERIFY(!m_window->TestSQL(u"   "_s, answer));
        QVERIFY(!m_window->TestSQL(u"update MOXDDA set DDA003 = 'x'"_s, answer));
        QVERIFY(m_window->TestSQL(u"select DDA001 from MOXDDA"_s, answer));
        QVERIFY(answer.size() >= 5);

        // Writes the substring test does not see are refused by the host.
        THostDatabase &db = m_session->Database();
        const int warehouses = db.Query(u"SELECT count(*) FROM MOXDDA"_s).Rows.value(0).value(0).toInt();
        for (const QString &sql : {u"create table EVIL (A int)"_s, u"replace into MOXDDA (DDA001) values ('ZZ')"_s,
                                   u"select 1 as A; commit; create table EVIL (A int)"_s}) {
            QVERIFY2(!m_window->TestSQL(sql, answer), qPrintable(sql));
            QVERIFY2(!m_window->GetFieldList(sql, fields), qPrintable(sql));
        }
        QVERIFY(!db.HasTable(u"EVIL"_s));
        QCOMPARE(db.Query(u"SELECT count(*) FROM MOXDDA"_s).Rows.value(0).value(0).toInt(), warehouses);
        // The program-use log, which is not typed by a user, still writes.
        QVERIFY(db.Query(u"SELECT count(*) FROM MOXBUE"_s).Rows.value(0).value(0).toInt() > 0);
    }
};

int main(int argc, char **argv)
{
    TGuardedApplication app(argc, argv);
    tst_Kqdrp11oFormats test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kqdrp11o_formats.moc"
