/*
 * Checks what the export filters have in common: how they are listed, how they fail and how a
 * report is handed to them. Filter components on a layout form add entries to one shared library,
 * which lasts for the whole process, so each test lets its forms go and leaves the library empty.
 * The failure tests run each filter from AllFilters() through a factory against bad targets and a
 * full disk, and check that Export returns false with a message and leaves the folder as it was.
 * The last tests cover ExportReport, which prepares a report when needed, and the number format
 * for points.
 */
#include "QRExportFixture.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Exception.h"
#include "platform/reports/QRClasses.h"
#include "platform/reports/QRExportHTML.h"
#include "platform/reports/QRExportRTF.h"
#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRExportText.h"
#include "platform/reports/QRExportXLS.h"
#include "tests/support/FullDisk.h"

#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Writes part of a file, then fails as a full disk would.
class TFailingFilter : public TQRExportFilter
{
public:
    using TQRExportFilter::TQRExportFilter;
    QString FilterName() const override { return u"Failing"_s; }
    QString Extension() const override { return u"bin"_s; }

protected:
    // The bytes are written before the exception, so the test can tell whether a half-written file
    // ever takes the place of the old one. The message of the exception has to come back as the
    // error text of Export.
    void WriteDocument(QIODevice &device, const TQRDocument &) override
    {
        device.write("partial");
        throw EInvalidOperation(u"No space left on device"_s);
    }
};

using TFactory = std::function<std::unique_ptr<TQRExportFilter>(const QString &)>;

// Takes the creating function from the same kind of entry the library holds, so the tests build
// filters the way the library does.
template <class F>
TFactory Factory()
{
    return TQRExportFilterEntry::Of<F>().Create;
}

QStringList Names(const TQRExportFilterLibrary &library)
{
    QStringList names;
    for (int i = 0; i < library.Count(); ++i)
        names.append(library.Filters(i).FilterName);
    return names;
}

// The first part of each pair is a label for the test rows, kept as a C string because addRow
// formats it with %s.
QList<std::pair<const char *, TFactory>> AllFilters()
{
    return {{"text", Factory<TQRAsciiExportFilter>()},
            {"rtf", Factory<TQRRTFExportFilter>()},
            {"xls", Factory<TQRXLSFilter>()},
            {"html", Factory<TQRHTMLExportFilter>()},
            {"mail html", Factory<TgtQRHTMLExportFilter>()},
            {"saved report", Factory<TQRSavedReportFilter>()}};
}

} // namespace

// Lets QTest carry a factory in a data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TFactory)

class tst_QRExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void componentsFillTheLibrary()
    {
        TQRExportFilterLibrary &library = TQRExportFilterLibrary::Instance();
        // Holds only if no form with filter components is still alive from another test.
        QCOMPARE(library.Count(), 0);
        auto form = std::make_unique<TForm>(nullptr);
        // In the order a layout creates them.
        new TQRRTFFilter(form.get());
        // The form owns the new components, so nothing here deletes them; their entries leave the
        // library along with the form.
        new TQRExcelFilter(form.get());
        new TQRTextFilter(form.get());
        new TQRHTMLFilter(form.get());
        QCOMPARE(Names(library),
                 (QStringList{u"RTF Document"_s, u"Excel Spreadsheet"_s, u"Text File"_s, u"HTML Document"_s}));
        // The saved-report entry comes first in the string although it is not an entry of the
        // library, so it is there even when Count() is 0.
        const QString filter = library.SaveDialogFilterString();
        QCOMPARE(filter, u"Report File (*.QRP)|*.QRP|RTF Document (*.rtf)|*.rtf|Excel Spreadsheet (*.xls)|*.xls|"
                         u"Text File (*.txt)|*.txt|HTML Document (*.htm)|*.htm"_s);
        // What the preview's save dialog makes of it: the saved-report entry
        // cut off after its mask, "RTF" named for Word.
        QString dialog = filter.mid(filter.indexOf(u"*.QRP|"_s) + 6);
        // Only the first "RTF" is replaced, which is the one in the name and not the one in the
        // mask. The three characters become "Word RTF".
        dialog.replace(dialog.indexOf(u"RTF"_s, 0, Qt::CaseInsensitive), 3, u"Word RTF"_s);
        // Four filters with a name and a mask each make eight parts, so there is no stray
        // separator at either end.
        QCOMPARE(dialog.split(u'|').size(), 8);
        QVERIFY(dialog.startsWith(u"Word RTF Document (*.rtf)|*.rtf|Excel"_s));

        // A second layout at the same time lists nothing twice; the entries
        // stay until the last layout is gone.
        auto second = std::make_unique<TForm>(nullptr);
        new TQRExcelFilter(second.get());
        new TQRTextFilter(second.get());
        QCOMPARE(library.Count(), 4);
        form.reset();
        // RTF and HTML were on the first form only and go with it. Excel and text are still held
        // by the second form, so an entry has to outlast one of its components.
        QCOMPARE(Names(library), (QStringList{u"Excel Spreadsheet"_s, u"Text File"_s}));
        second.reset();
        QCOMPARE(library.Count(), 0);
        QCOMPARE(library.SaveDialogFilterString(), u"Report File (*.QRP)|*.QRP"_s);
    }

    void filtersByNameAndIndex()
    {
        TForm form(nullptr);
        // Has to come before CreateComponent, which finds the classes by name.
        QRClasses::RegisterClasses();
        // A layout form read from its text creates the components by class name.
        for (const QString &className :
             {u"TQRRTFFilter"_s, u"TQRExcelFilter"_s, u"TQRTextFilter"_s, u"TQRHTMLFilter"_s}) {
            TComponent *component = ClassRegistry::CreateComponent(className, &form);
            QVERIFY(component);
            QCOMPARE(component->ClassName(), className);
            QCOMPARE(component->Owner(), &form);
        }
        const TQRExportFilterLibrary &library = TQRExportFilterLibrary::Instance();
        // The index follows the order of creation: RTF 0, Excel 1, text 2, HTML 3.
        QCOMPARE(library.IndexOf(TQRXLSFilter::DisplayName()), 1);
        // The name is matched with its case, so the lower-case form is not found.
        QCOMPARE(library.IndexOf(u"excel spreadsheet"), -1);
        const std::unique_ptr<TQRExportFilter> filter = library.CreateFilter(1, u"/tmp/a.xls"_s);
        QVERIFY(filter);
        // The component TQRExcelFilter only announces the format; the object that writes the file
        // is a TQRXLSFilter.
        QCOMPARE(filter->metaObject()->className(), "TQRXLSFilter");
        QCOMPARE(filter->FileName(), u"/tmp/a.xls"_s);
        QCOMPARE(filter->Extension(), u"xls"_s);
        // With four entries the valid indexes are 0 to 3. One past the end and -1 give a null
        // pointer, not an exception.
        QVERIFY(!library.CreateFilter(4, u"x"_s));
        QVERIFY(!library.CreateFilter(-1, u"x"_s));
        QCOMPARE(library.Filters(3).FilterClass, &TQRHTMLExportFilter::staticMetaObject);
    }

    void unwritableTarget_data()
    {
        QTest::addColumn<TFactory>("factory");
        QTest::addColumn<QString>("target"); // relative to a fresh folder holding the file "file"
        // Six filters with four bad targets each make 24 runs.
        for (const auto &[name, factory] : AllFilters()) {
            QTest::addRow("%s, folder missing", name) << factory << u"missing/out.x"_s;
            QTest::addRow("%s, folder is a file", name) << factory << u"file/out.x"_s;
            QTest::addRow("%s, target is a folder", name) << factory << u"folder"_s;
            QTest::addRow("%s, no name", name) << factory << QString();
        }
    }

    void unwritableTarget()
    {
        QFETCH(TFactory, factory);
        QFETCH(QString, target);
        TExportLayout layout(5);
        QVERIFY(layout.Report->Prepare());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An empty plain file, so that the target "file/out.x" has a file where its folder should
        // be.
        QFile file(dir.filePath(u"file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
        // An empty name is passed on as it is, because filePath would turn it into the path of the
        // folder itself and test another case.
        const QString path = target.isEmpty() ? QString() : dir.filePath(target);
        const std::unique_ptr<TQRExportFilter> filter = factory(path);
        QString error;
        QVERIFY(!filter->Export(layout.Document(), &error));
        QVERIFY(!error.isEmpty());
        // Nothing was left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{u"file"_s, u"folder"_s}));
        // The listing above does not look inside the folder, where a temporary file for the target
        // could have been left.
        QVERIFY(QDir(dir.filePath(u"folder"_s)).isEmpty());
    }

    void failedExportKeepsTheOldFile()
    {
        TExportLayout layout(5);
        QVERIFY(layout.Report->Prepare());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"report.bin"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old report");
        old.close();
        TFailingFilter filter(path);
        QString error;
        QVERIFY(!filter.Export(layout.Document(), &error));
        QCOMPARE(error, u"No space left on device"_s);
        QCOMPARE(TestSupport::ReadAll(path), QByteArray("the old report"));
        // Hidden files are listed too, so a leftover temporary file would show up beside the
        // report.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.bin"_s});
        // A filter that succeeds replaces it.
        QVERIFY(TQRAsciiExportFilter(path).Export(layout.Document()));
        // S0004 is the document number of the last of the five rows, so the export got to the end
        // of the data.
        QVERIFY(TestSupport::ReadAll(path).contains("S0004"));
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<TFactory>("factory");
        for (const auto &[name, factory] : AllFilters())
            QTest::addRow("%s", name) << factory;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(TFactory, factory);
        TExportLayout layout(5);
        QVERIFY(layout.Report->Prepare());
        TFullDisk disk;
        QVERIFY(disk.IsValid());
        const QString path = disk.FilePath(u"report.out"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old report");
        old.close();
        // The disk is filled only after the old report is on it, so it is the export that runs out
        // of room.
        QVERIFY(disk.Fill());
        QString error;
        QVERIFY(!factory(path)->Export(layout.Document(), &error));
        QVERIFY(!error.isEmpty());
        // Room is given back before the checks, which then look at what the failed export left.
        disk.Release();
        QCOMPARE(TestSupport::ReadAll(path), QByteArray("the old report"));
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.out"_s});
    }

    void exportingAReport()
    {
        TExportLayout layout(5);
        int preparations = 0;
        // Only the address matters: it identifies the handler, and being static it stays valid for
        // the whole run.
        static int key;
        // BeforePrint runs once per preparation, so the counter tells whether an export prepared
        // the report again. The handler refers to a local variable and must not run after this
        // test has ended.
        layout.Report->SetBeforePrint(TMethod::FromCallable<TQuickRep::TQRReportBeforePrintEvent>(
            this, &key, [&preparations](TQuickRep *, bool &) { ++preparations; }));
        QTemporaryDir dir;
        // Not prepared yet: the export prepares the pages.
        TQRAsciiExportFilter first(dir.filePath(u"a.txt"_s));
        QString error;
        QVERIFY2(QRExport::ExportReport(*layout.Report, first, &error), qPrintable(error));
        QCOMPARE(preparations, 1);
        QVERIFY(TestSupport::ReadAll(first.FileName()).contains("S0004"));
        // Prepared pages are exported as they are.
        TQRHTMLExportFilter second(dir.filePath(u"a.htm"_s));
        QVERIFY(QRExport::ExportReport(*layout.Report, second, &error));
        // Still 1: the second export used the pages made by the first.
        QCOMPARE(preparations, 1);
        QVERIFY(QFile::exists(second.FileName()));
    }

    void exportingAReportThatCannotPrint()
    {
        TExportLayout layout(5);
        // The missing bracket makes the expression invalid, so the report cannot be prepared.
        layout.AddExpr(layout.Detail, u"exBroken"_s, u"SUM("_s, 800, 2);
        QTemporaryDir dir;
        TQRAsciiExportFilter filter(dir.filePath(u"a.txt"_s));
        QString error;
        QVERIFY(!QRExport::ExportReport(*layout.Report, filter, &error));
        // The message has to name the control, or a user could not find the broken expression in a
        // large layout.
        QVERIFY2(error.contains(u"exBroken"_s), qPrintable(error));
        QVERIFY(!QFile::exists(filter.FileName()));
    }

    void pointText_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << u"12"_s;
        // 841.8897 is rounded to two decimals, not cut, which would give 841.88.
        QTest::newRow("two decimals") << 841.8897 << u"841.89"_s;
        QTest::newRow("trailing zero") << 0.5 << u"0.5"_s;
        // -0.001 rounds to zero, and the sign has to go with it, or the file would hold "-0".
        QTest::newRow("negative zero") << -0.001 << u"0"_s;
        QTest::newRow("negative") << -3.25 << u"-3.25"_s;
        // A value that is not a number becomes 0, so no "nan" gets into the output.
        QTest::newRow("not a number") << qQNaN() << u"0"_s;
    }

    void pointText()
    {
        QFETCH(double, points);
        QFETCH(QString, text);
        QCOMPARE(QRExport::PointText(points), text);
    }
};

// The bands and controls are widgets, so the tests need a GUI application and not just a core one.
QTEST_MAIN(tst_QRExport)
#include "tst_qrexport.moc"
