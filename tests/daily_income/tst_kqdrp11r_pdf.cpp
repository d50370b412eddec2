// The daily income report of the demo companies as PDF, written by the
// engine's own writer and read back by real readers: qpdf checks the file,
// poppler extracts the same text as from Qt's PDF engine page by page and
// renders the same pages at 100 dpi, LibreOffice opens it, the file is the
// same whatever the number of threads, and a write that fails (unwritable
// folder, full disk) leaves no file and keeps the old one.

#include "daily_income/kqdrp11r.h"
#include "report/RPBatchRun.h"

#include "demo/DemoInstallation.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/Installation.h"
#include "outside/host_app/MainForm.h"
#include "outside/host_app/ProgramRunner.h"
#include "platform/core/Application.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "tests/support/ExternalReaders.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs a reader; its standard output, or a null array when it failed.
QByteArray Run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // False when the program cannot be started as well as when two minutes pass. The exit code
    // then keeps the value the caller gave it, so a caller must start it at a value that counts as
    // failure.
    if (!process.waitForFinished(120000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    QByteArray out = process.readAllStandardOutput();
    // Error output is joined to the standard output, so a search for "WARNING" sees both. A
    // non-zero exit code still returns the text; a crash turns it into a null array.
    out.append(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? out : QByteArray();
}

// Extracts each page with its own pdftotext call, so entry p - 1 holds page p alone and a mismatch
// can be traced to its page. The list has exactly as many entries as pages were asked for.
QStringList PageTexts(const QString &pdf, int pages)
{
    QStringList texts;
    for (int p = 1; p <= pages; ++p) {
        const QString text = QString::fromUtf8(
            Run(u"pdftotext"_s, {u"-f"_s, QString::number(p), u"-l"_s, QString::number(p), u"-layout"_s, pdf, u"-"_s}));
        QStringList lines = text.split(u'\n');
        // Two writers place the same words with slightly different gaps, so runs of blanks shrink
        // to one and empty lines are dropped: "  Total    120 " becomes "Total 120". The order of
        // words and lines still counts.
        for (QString &line : lines)
            line = line.trimmed().simplified();
        lines.removeAll(QString());
        texts.append(lines.join(u'\n'));
    }
    return texts;
}

// The share of pixels that differ by more than anti-aliasing would.
double Difference(const QImage &a, const QImage &b)
{
    // Images of different size cannot be compared pixel by pixel and count as wholly different.
    if (a.size() != b.size())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Grey values run from 0 to 255. A step of 96 or less passes as edge smoothing, while
            // black against white differs by 255 and counts.
            if (std::abs(qGray(p) - qGray(q)) > 96)
                ++differing;
        }
    }
    // An image of 800 × 1100 has 880,000 pixels, so 3,520 differing ones give 0.004. The product
    // is formed in 64 bits. Callers rule out null images first, which keeps the divisor above
    // zero.
    return double(differing) / (qint64(a.width()) * a.height());
}

} // namespace

// The tests share the demo installation and one started session per company, but each prepares its
// own layout through PreparedLayout, so none relies on what another test left behind.
class tst_kqdrp11r_pdf : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the folder holds the installation and must outlast the
    // members below.
    QTemporaryDir m_dir;
    std::unique_ptr<TInstallation> m_installation;
    std::map<QString, std::unique_ptr<THostSession>> m_sessions;

    // A layout of the report with its pages prepared; it lives as long as its owner.
    struct TPrepared
    {
        // Declared before Layout so that it is destroyed after it; swapping the two fields would
        // take the owner away from a layout that still exists.
        std::unique_ptr<TRPBatchOwner> Owner;
        std::unique_ptr<TRPBaseFmt> Layout;
        // The printer belongs to the layout, so the reference is good only while the TPrepared
        // lives. The tests therefore keep it in a local variable beside the reference.
        const TQRPrinter &Printer() const { return *Layout->QuickRep1()->QRPrinter(); }
    };

    // Builds the report for one company and lays out its pages, ready for export. The company must
    // have been started in initTestCase, since at() throws for an unknown key.
    TPrepared PreparedLayout(const QString &company, bool totalCount)
    {
        THostSession &session = *m_sessions.at(company);
        // Both sessions stay open at once while the application has one main form, so it is
        // switched to the wanted company before anything is built.
        Application()->SetMainForm(session.MainForm());
        TProgramRunner runner(session.Database(), *m_installation, session.Log());
        runner.SetSession({company, m_installation->DefaultUser()});
        TPrepared prepared;
        prepared.Owner = std::make_unique<TRPBatchOwner>();
        prepared.Owner->LoadContext(runner.ContextFor(u"KQDRP11"_s));
        TRPBatchSettings settings;
        settings.PrintTotalCount = totalCount;
        settings.SigninText = u"總經理;;經理;;會計"_s;
        settings.NoteText = u"本報表僅供內部參考。"_s;
        QString error;
        prepared.Layout =
            RPBatchRun::BuildLayout(*prepared.Owner, u"Tfmtkqdrp11"_s,
                                    QVariantList{QVariantList{}, QVariantList{}, true, true}, settings, &error);
        // QVERIFY cannot be used in a function that returns a value, so a failure here ends the
        // whole test program through qFatal.
        if (!prepared.Layout || !RPBatchRun::PreparePages(*prepared.Layout))
            qFatal("the demo report could not be prepared: %s", qPrintable(error));
        return prepared;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TDemoOptions options;
        options.Out = m_dir.filePath(u"install"_s);
        // readersAgreeWithQt needs a report of more than one page, so the amount of data must stay
        // large enough for that.
        options.Lines = 260;
        options.Days = 6;
        options.Seed = 3;
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        m_installation = std::make_unique<TInstallation>(options.Out);
        QVERIFY(m_installation->Load(&error));
        for (const QString &company : {u"DEMO1"_s, u"DEMO2"_s}) {
            THostOptions host;
            host.Install = options.Out;
            host.Company = company;
            host.Batch = true;
            auto session = std::make_unique<THostSession>(host);
            QVERIFY2(session->Start(&error), qPrintable(error));
            // A session enters the map only after Start succeeded, so PreparedLayout never finds a
            // half-started one.
            m_sessions[company] = std::move(session);
        }
        // BuildLayout receives the layout class as a string, so the classes are registered before
        // the first test asks for one.
        kqdrp11r::RegisterClasses();
    }

    void cleanupTestCase()
    {
        // The main form came from one of the sessions. It is withdrawn first so that the
        // application does not point at a destroyed form once the map is cleared.
        Application()->SetMainForm(nullptr);
        m_sessions.clear();
    }

    // One row runs without the total page count and one with it. The company also names the output
    // files, so rows for different companies do not overwrite each other.
    void readersAgreeWithQt_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("totalCount");
        QTest::newRow("DEMO1") << u"DEMO1"_s << false;
        QTest::newRow("DEMO2 n/N") << u"DEMO2"_s << true;
    }

    void readersAgreeWithQt()
    {
        QFETCH(QString, company);
        QFETCH(bool, totalCount);
        const TPrepared prepared = PreparedLayout(company, totalCount);
        const TQRPrinter &printer = prepared.Printer();
        const int pages = printer.PageCount();
        // With a single page the first and last page rendered below would be the same one.
        QVERIFY(pages > 1);
        const QString own = m_dir.filePath(company + u"-own.pdf"_s);
        const QString qt = m_dir.filePath(company + u"-qt.pdf"_s);
        QString error;
        QVERIFY2(printer.ExportToPdf(own, &error), qPrintable(error));
        {
            // The Qt version goes through QSaveFile, which puts the file under its final name only
            // on commit; the readers below need it complete.
            QSaveFile file(qt);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(printer.WritePdfWithQt(file));
            QVERIFY(file.commit());
        }

        // Stays -1 when qpdf cannot be run, which fails the check below instead of passing as 0.
        int exitCode = -1;
        const QByteArray check = Run(u"qpdf"_s, {u"--check"_s, own}, &exitCode);
        QVERIFY2(exitCode == 0 && !check.contains("WARNING"), check.constData());
        const QByteArray fonts = Run(u"pdffonts"_s, {own});
        // The three "yes" columns of pdffonts say that a font is embedded, is a subset and has a
        // Unicode map, the last of which text extraction relies on.
        QVERIFY2(fonts.contains("CID TrueType") && fonts.contains("yes yes yes"), fonts.constData());

        const QStringList ownTexts = PageTexts(own, pages);
        const QStringList qtTexts = PageTexts(qt, pages);
        for (int p = 0; p < pages; ++p)
            QCOMPARE(ownTexts.at(p), qtTexts.at(p));
        // One arg() call fills both markers, so a report of 5 pages must show "5/5" on its last
        // page.
        if (totalCount)
            QVERIFY(ownTexts.last().contains(u"%1/%1"_s.arg(pages)));

        // Only the first and last page are rendered; the text comparison above has covered them
        // all. With -singlefile poppler adds no page number of its own, so the image is found as,
        // for example, DEMO1-own.pdf-1.png.
        for (int p : {1, pages}) {
            const QString page = QString::number(p);
            for (const QString &pdf : {own, qt})
                Run(u"pdftoppm"_s, {u"-r"_s, u"100"_s, u"-f"_s, page, u"-l"_s, page, u"-png"_s, u"-singlefile"_s, pdf,
                                    pdf + u'-' + page});
            const QImage ownImage(own + u'-' + page + u".png"_s);
            const QImage qtImage(qt + u'-' + page + u".png"_s);
            // The result of the rendering runs is not looked at; a failed one shows up here as an
            // image that does not load.
            QVERIFY(!ownImage.isNull() && !qtImage.isNull());
            const double difference = Difference(ownImage, qtImage);
            QVERIFY2(difference < 0.004,
                     qPrintable(u"page %1 differs in %2 %% of its pixels"_s.arg(p).arg(difference * 100)));
        }
    }

    void sameBytesOnAnyNumberOfThreads()
    {
        const TPrepared prepared = PreparedLayout(u"DEMO1"_s, true);
        const TQRPrinter &printer = prepared.Printer();
        TQRPdfOptions options;
        // A fixed date keeps the time of writing from making the files differ.
        options.CreationDate = QDateTime(QDate(2024, 5, 3), QTime(8, 30), Qt::UTC);
        QByteArray first;
        for (int threads : {1, 3, 8}) {
            options.Threads = threads;
            const QString pdf = m_dir.filePath(u"threads%1.pdf"_s.arg(threads));
            QVERIFY(printer.ExportToPdf(pdf, nullptr, options));
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The run with one thread sets the reference, and the runs with 3 and 8 threads must
            // match it byte for byte.
            if (first.isEmpty())
                first = bytes;
            QVERIFY2(bytes == first, qPrintable(u"%1 threads"_s.arg(threads)));
        }
    }

    void failedWriteLeavesNoFile()
    {
        const TPrepared prepared = PreparedLayout(u"DEMO1"_s, false);
        const TQRPrinter &printer = prepared.Printer();
        // A folder that is a file: unwritable whoever runs the test.
        const QString blocker = m_dir.filePath(u"blocker"_s);
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString error;
        QVERIFY(!printer.ExportToPdf(blocker + u"/report.pdf"_s, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(blocker + u"/report.pdf"_s));
        // The failed export must not have written into the blocking file either.
        QCOMPARE(QFileInfo(blocker).size(), 0);

        // A full disk: the report of yesterday stays as it was, and nothing
        // half-written is left beside it.
        TFullDisk disk;
        QVERIFY(disk.IsValid());
        const QString old = disk.FilePath(u"report.pdf"_s);
        {
            // The block closes the file, so yesterday's bytes have left the buffer before the disk
            // is filled.
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("%PDF-1.4 yesterday") > 0);
        }
        QVERIFY(disk.Fill());
        error.clear();
        const bool written = printer.ExportToPdf(old, &error);
        // Released before the checks because a failing QVERIFY leaves the function at once.
        disk.Release();
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 yesterday"));
        // Hidden files are listed too, since a temporary file may have a name that starts with a
        // dot.
        const QStringList left = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{u"report.pdf"_s});
    }

    // LibreOffice opens the file (its PDF import) without a complaint and
    // keeps every page and the text.
    void libreOfficeOpensTheFile()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            MOX_SKIP_OR_FAIL("LibreOffice (soffice, package libreoffice-draw-nogui) is not installed");
        const TPrepared prepared = PreparedLayout(u"DEMO2"_s, true);
        const TQRPrinter &printer = prepared.Printer();
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString pdf = work.filePath(u"income.pdf"_s);
        QVERIFY(printer.ExportToPdf(pdf));
        // The converted file keeps the name income.pdf, so it needs a folder of its own to stay
        // apart from the input.
        const QString out = work.filePath(u"out"_s);
        // A private profile inside the work folder keeps the run apart from the user's settings
        // and from a LibreOffice that is already open. It may take up to four minutes.
        const ExportTest::TRun convert =
            ExportTest::Run(soffice,
                            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s,
                             u"--convert-to"_s, u"pdf:draw_pdf_Export"_s, u"--outdir"_s, out, pdf},
                            240000);
        const QString again = out + u"/income.pdf"_s;
        QVERIFY2(convert.Ok && QFile::exists(again), qPrintable(convert.Out + convert.Err));
        // LibreOffice's own start-up note about Java is no complaint about the file.
        QStringList complaints = convert.Err.split(u'\n', Qt::SkipEmptyParts);
        complaints.removeIf([](const QString &line) { return line.contains(u"javaldx"_s); });
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(u'\n')));
        const QStringList texts = PageTexts(again, printer.PageCount());
        const QByteArray info = Run(u"pdfinfo"_s, {again});
        const QRegularExpressionMatch pages = QRegularExpression(u"Pages: +(\\d+)"_s).match(QString::fromUtf8(info));
        // PageTexts returns as many entries as it is asked for, whatever the file holds, so the
        // page count is checked separately through pdfinfo.
        QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() == printer.PageCount(), info.constData());
        QVERIFY2(texts.first().contains(u"收入日報表"_s), qPrintable(texts.first().left(300)));
        QVERIFY2(texts.last().contains(u"%1/%1"_s.arg(printer.PageCount())), qPrintable(texts.last().right(300)));
    }
};

QTEST_MAIN(tst_kqdrp11r_pdf)
#include "tst_kqdrp11r_pdf.moc"
