/*
 * Exports reports and hand-built documents to Excel workbooks, then lets independent readers judge
 * the files: xlrd in a Python child process for cells, formats and raw records, LibreOffice for
 * conversions to CSV and PDF. The workbook script prints JSON, which ReadWorkbook turns into plain
 * structs for the tests to compare. The interpreter found before the first test is the state the
 * tests share. The compound file container is also tested on its own, by building it from random
 * bytes and comparing the lengths and hashes read back.
 */
#include "QRExportFixture.h"

#include "platform/core/Exception.h"
#include "platform/reports/QRExportCompoundFile.h"
#include "platform/reports/QRExportXLS.h"

#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Reads a workbook with xlrd: per sheet its cells (row, column, type, value,
// number format, font name, height, bold, horizontal alignment), and the
// records of the Workbook stream (type, length; the code page's value).
// Anything xlrd warns about goes to standard error.
const char *const WorkbookScript = R"PY(
import json, struct, sys, xlrd
from xlrd import compdoc
path = sys.argv[1]
book = xlrd.open_workbook(path, formatting_info=True, logfile=sys.stderr)
out = {'sheets': []}
for sh in book.sheets():
    cells = []
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            cells.append([r, c, cell.ctype, cell.value, book.format_map[xf.format_key].format_str,
                          font.name, font.height, font.bold, xf.alignment.hor_align])
    out['sheets'].append({'name': sh.name, 'nrows': sh.nrows, 'ncols': sh.ncols, 'cells': cells})
wb = compdoc.CompDoc(open(path, 'rb').read(), logfile=sys.stderr).get_named_stream('Workbook')
records = []
pos = 0
while pos + 4 <= len(wb):
    rt, ln = struct.unpack('<HH', wb[pos:pos + 4])
    value = struct.unpack('<H', wb[pos + 4:pos + 6])[0] if rt == 0x42 else 0
    records.append([rt, ln, value])
    pos += 4 + ln
out['records'] = records
out['trailing'] = len(wb) - pos
print(json.dumps(out))
)PY";

// Reads the named streams of a compound file with xlrd's reader: length and SHA-1 of each.
const char *const CompoundScript = R"PY(
import hashlib, sys
from xlrd import compdoc
doc = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=sys.stderr)
for name in sys.argv[2:]:
    s = doc.get_named_stream(name)
    print(name, -1 if s is None else len(s), hashlib.sha1(s or b'').hexdigest())
)PY";

// The fields stand in the order in which the script puts them into its cell array, because
// ReadWorkbook fills the struct by position. A field moved here without the same move there would
// take a neighbour's value.
struct TCellRead
{
    int Row = 0;
    int Column = 0;
    int Type = 0; // xlrd: 1 text, 2 number
    QJsonValue Value;
    QString Format;
    QString FontName;
    // In twentieths of a point, as the font record stores it: 18 points read as 360.
    int FontHeight = 0;
    bool Bold = false;
    // The workbook's own alignment code, in which 3 is right-aligned.
    int Align = 0;
};

// Cells run row by row and left to right within a row, with empty and blank ones left out. Rows
// comes from xlrd's row count and not from the number of cells.
struct TSheetRead
{
    QString Name;
    int Rows = 0;
    QList<TCellRead> Cells;
};

// Ok stays false when the script failed, and the other fields but Warnings are then empty.
// Warnings can hold text after a successful run too, so a test that wants a flawless file checks
// both.
struct TWorkbookRead
{
    bool Ok = false;
    QString Warnings;
    QList<TSheetRead> Sheets;
    // Type, length and value in stream order. The value is the code page for that one record type
    // and 0 for the others.
    QList<std::array<int, 3>> Records;
    // Bytes of the stream left after the last record. It is 0 when the last record ends exactly at
    // the end of the stream, and negative when that record claims more bytes than there are.
    int Trailing = 0;

    int RecordCount(int type) const
    {
        return int(std::count_if(Records.cbegin(), Records.cend(), [type](const auto &r) { return r[0] == type; }));
    }
};

// Record types of the workbook stream, unscoped and based on int so that they compare directly
// with the numbers read from JSON.
enum : int {
    rtBOF = 0x0809,
    rtEOF = 0x000A,
    rtCodePage = 0x0042,
    rtWindow1 = 0x003D,
    rtFont = 0x0031,
    rtXF = 0x00E0,
    rtSST = 0x00FC,
    rtContinue = 0x003C,
    rtExtSST = 0x00FF,
    rtDimensions = 0x0200,
    rtWindow2 = 0x023E,
    rtLabelSST = 0x00FD,
    rtNumber = 0x0203
};

// Runs the script with the file as its argument and decodes the JSON it prints. Standard error is
// kept before the result of the run is looked at, so a Python traceback reaches the caller's
// failure message.
TWorkbookRead ReadWorkbook(const QString &python, const QString &file)
{
    TWorkbookRead book;
    const ExportTest::TRun run = ExportTest::Run(python, {u"-c"_s, QString::fromUtf8(WorkbookScript), file});
    book.Warnings = run.Err;
    if (!run.Ok)
        return book;
    const QJsonObject root = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    for (const QJsonValue &s : root.value(u"sheets"_s).toArray()) {
        TSheetRead sheet;
        sheet.Name = s[u"name"_s].toString();
        sheet.Rows = s[u"nrows"_s].toInt();
        for (const QJsonValue &c : s[u"cells"_s].toArray()) {
            const QJsonArray a = c.toArray();
            // Positional, matching the script's list: row, column, type, value, format, font name,
            // height, bold, alignment. The value stays a QJsonValue because it is a string for
            // text cells and a double for numbers.
            sheet.Cells.append({a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3], a[4].toString(), a[5].toString(),
                                a[6].toInt(), a[7].toInt() != 0, a[8].toInt()});
        }
        book.Sheets.append(sheet);
    }
    for (const QJsonValue &r : root.value(u"records"_s).toArray())
        book.Records.append({r[0].toInt(), r[1].toInt(), r[2].toInt()});
    book.Trailing = root.value(u"trailing"_s).toInt();
    book.Ok = true;
    return book;
}

// Returns the first text cell with exactly this text, or nullptr. Number cells do not match even
// if they would show the same characters. The pointer leads into the sheet's own list and is good
// for as long as that list is unchanged.
const TCellRead *FindText(const TSheetRead &sheet, const QString &text)
{
    for (const TCellRead &cell : sheet.Cells) {
        if (cell.Type == 1 && cell.Value.toString() == text)
            return &cell;
    }
    return nullptr;
}

// Builds a text item 60 by 12 points in size. Both left edges get the same value, so the item
// stands where its control would.
TQRPageItem Text(float left, float top, const QString &text)
{
    TQRPageItem item;
    item.Left = left;
    item.ControlLeft = left;
    item.Top = top;
    item.Width = 60;
    item.Height = 12;
    item.Content = TestSupport::ItemText(text);
    return item;
}

// An empty portrait page setup, 595.28 by 841.89 points, with one font interned and no title set.
// Callers add the pages.
TQRDocument Document()
{
    TQRDocument document;
    document.SetPageSize(QSizeF(595.28, 841.89));
    document.SetPaperSize(9);
    TFont font;
    font.SetName(u"細明體"_s);
    font.SetSize(9);
    document.InternFont(font);
    return document;
}

// A failed export is logged and the path comes back in either case, so the calling test judges the
// outcome by reading the file.
QString Export(const TQRDocument &document, const QString &name)
{
    const QString file = TestSupport::Artefact(name);
    QString error;
    if (!TQRXLSFilter(file).Export(document, &error))
        qWarning("%s", qPrintable(error));
    return file;
}

} // namespace

class tst_QRExportXLS : public QObject
{
    Q_OBJECT

private:
    // Empty means that no Python with xlrd was found.
    QString m_python;

    void RequireXlrd()
    {
        if (m_python.isEmpty())
            MOX_SKIP_OR_FAIL("python3 with xlrd (package python3-xlrd) is not installed");
    }

private Q_SLOTS:
    // Qt Test calls this slot before the first test, so the search for an interpreter is done once
    // for the whole run.
    void initTestCase() { m_python = ExportTest::PythonWith(u"xlrd"_s); }

    // Follows a prepared report through the export and back: first the records of the stream, then
    // the cells, checked against the data the layout was filled with.
    void workbookOfTheReport()
    {
        RequireXlrd();
        TExportLayout layout;
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 3);
        const QString file = Export(layout.Document(), u"tst_qrexportxls.xls"_s);
        qInfo("xls: %s", qPrintable(file));
        const TWorkbookRead book = ReadWorkbook(m_python, file);
        QVERIFY2(book.Ok, qPrintable(book.Warnings));
        QVERIFY2(book.Warnings.isEmpty(), qPrintable(book.Warnings));

        // The records Excel wants, in a well-formed stream.
        QCOMPARE(book.Records.first()[0], int(rtBOF));
        QCOMPARE(book.Trailing, 0);
        // One pair of BOF and EOF encloses the workbook's global records and a second pair
        // encloses the single sheet. A further sheet would add another pair.
        QCOMPARE(book.RecordCount(rtBOF), 2);
        QCOMPARE(book.RecordCount(rtEOF), 2);
        QCOMPARE(book.RecordCount(rtCodePage), 1);
        // Code page 1200 stands for UTF-16. 8224 bytes is the most data a BIFF8 record may hold,
        // and anything longer has to go on in Continue records.
        for (const auto &r : book.Records) {
            if (r[0] == rtCodePage)
                QCOMPARE(r[2], 1200);
            QVERIFY(r[1] <= 8224);
        }
        QCOMPARE(book.RecordCount(rtWindow1), 1);
        // Fonts and cell formats depend on the layout, so these two counts have a lower bound
        // instead of an exact number.
        QVERIFY(book.RecordCount(rtFont) >= 4);
        QVERIFY(book.RecordCount(rtXF) >= 16);
        QCOMPARE(book.RecordCount(rtSST), 1);
        QCOMPARE(book.RecordCount(rtExtSST), 1);
        QCOMPARE(book.RecordCount(rtDimensions), 1);
        QCOMPARE(book.RecordCount(rtWindow2), 1);

        QCOMPARE(book.Sheets.size(), 1);
        const TSheetRead &sheet = book.Sheets.first();
        QCOMPARE(sheet.Name, u"收入日報表"_s);
        // The title opens every page, in bold 18 point.
        int titles = 0;
        for (const TCellRead &cell : sheet.Cells) {
            if (cell.Type == 1 && cell.Value.toString() == u"收入日報表"_s) {
                ++titles;
                QCOMPARE(cell.FontHeight, 360);
                QVERIFY(cell.Bold);
                QCOMPARE(cell.FontName, u"細明體"_s);
            }
        }
        // One title for each page also shows that no page was dropped or written twice.
        QCOMPARE(titles, layout.PageCount());
        const TCellRead *caption = FindText(sheet, u"金額"_s);
        const TCellRead *docCaption = FindText(sheet, u"單號"_s);
        QVERIFY(caption && docCaption);
        QCOMPARE(caption->Align, 3);
        // Every line: the name as text, its document number and amount on its row.
        for (int row = 0; row < layout.Quantities.size(); ++row) {
            const TCellRead *name = FindText(sheet, TExportLayout::Name(row));
            QVERIFY2(name, qPrintable(TExportLayout::Name(row)));
            // The number is padded with zeros to four digits, so row 7 is looked up as S0007.
            const TCellRead *doc = FindText(sheet, u"S%1"_s.arg(row, 4, 10, QChar(u'0')));
            QVERIFY(doc);
            QCOMPARE(doc->Row, name->Row);
            QCOMPARE(doc->Column, docCaption->Column);
            QVERIFY(name->Column < doc->Column);
            // The amount is found by its place, the name's row and the caption's column, since
            // FindText matches text cells and this one must be a number.
            const auto amount = std::find_if(sheet.Cells.cbegin(), sheet.Cells.cend(), [&](const TCellRead &c) {
                return c.Row == name->Row && c.Column == caption->Column;
            });
            QVERIFY(amount != sheet.Cells.cend());
            QCOMPARE(amount->Type, 2);
            // The value behind the text, in the format of the mask it printed with.
            QCOMPARE(amount->Value.toDouble(), layout.Quantities.at(row));
            QCOMPARE(amount->Format, u"#,##0.00"_s);
            QCOMPARE(amount->Align, 3);
        }
        const TCellRead *total = FindText(sheet, u"合計"_s);
        QVERIFY(total);
        // The first number on the row of the total's caption. The column check below then proves
        // that it stands under the amounts.
        const auto sum = std::find_if(sheet.Cells.cbegin(), sheet.Cells.cend(),
                                      [&](const TCellRead &c) { return c.Row == total->Row && c.Type == 2; });
        QVERIFY(sum != sheet.Cells.cend());
        // Adding up doubles leaves small rounding errors that depend on the order of the terms,
        // hence the tolerance.
        QVERIFY(std::abs(sum->Value.toDouble() - layout.Total()) < 1e-6);
        QCOMPARE(sum->Column, caption->Column);
        for (int page = 1; page <= layout.PageCount(); ++page)
            QVERIFY(FindText(sheet, u"頁次:%1"_s.arg(page)));
        // Rows follow the pages downwards: page 2's title below page 1's footer.
        QVERIFY(FindText(sheet, u"頁次:1"_s)->Row < FindText(sheet, TExportLayout::Name(30))->Row);
    }

    // Converts the workbook twice with LibreOffice, to CSV for the cell contents and to PDF for
    // the page setup. The second half needs pdfinfo as well and comes after the CSV checks, so
    // those have run even where pdfinfo is missing.
    void libreOfficeReadsTheWorkbook()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            MOX_SKIP_OR_FAIL("LibreOffice (soffice, package libreoffice-calc-nogui) is not installed");
        TExportLayout layout(40);
        QVERIFY(layout.Report->Prepare());
        const QString file = Export(layout.Document(), u"tst_qrexportxls_lo.xls"_s);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The profile in the temporary directory keeps the run apart from the user's settings and
        // from a LibreOffice that is already open. In the filter options 44 is the comma between
        // fields, 34 the double quote around text and 76 the UTF-8 character set, which the
        // decoding below relies on.
        const ExportTest::TRun convert = ExportTest::Run(
            soffice,
            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s, u"--convert-to"_s,
             u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"--outdir"_s, work.path(), file},
            240000);
        // LibreOffice names its output after the input file and changes the extension, so this
        // name has to follow the one given to Export.
        const QString csvFile = work.path() + u"/tst_qrexportxls_lo.csv"_s;
        QVERIFY2(convert.Ok && QFile::exists(csvFile), qPrintable(convert.Out + convert.Err));
        const QString csv = QString::fromUtf8(TestSupport::ReadAll(csvFile));
        QVERIFY2(csv.contains(u"收入日報表"_s), qPrintable(csv.left(500)));
        // Text intact, numbers shown through their formats.
        QVERIFY(csv.contains(QRegularExpression(u"王堃0,+S0000,+\"1,234.50\""_s)));
        QVERIFY(csv.contains(QRegularExpression(u"李喆5,+S0005,+-987.65"_s)));
        // The text holds neither a comma nor a double quote, so quoting it is optional and both
        // forms pass.
        QVERIFY(csv.contains(u"\"A&B <C> {x}\\3\""_s) || csv.contains(u"A&B <C> {x}\\3"_s));

        // The page setup keeps the landscape paper.
        if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
            MOX_SKIP_OR_FAIL("pdfinfo (package poppler-utils) is not installed");
        const ExportTest::TRun pdf =
            ExportTest::Run(soffice,
                            {u"-env:UserInstallation=file://"_s + work.path() + u"/profile"_s, u"--headless"_s,
                             u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, work.path(), file},
                            240000);
        QVERIFY2(pdf.Ok, qPrintable(pdf.Err));
        const ExportTest::TRun info = ExportTest::Run(u"pdfinfo"_s, {work.path() + u"/tst_qrexportxls_lo.pdf"_s});
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size: +([0-9.]+) x ([0-9.]+) pts"_s).match(info.Out);
        QVERIFY2(size.hasMatch(), qPrintable(info.Out));
        // The width is the longer side, which is what makes the page landscape. Half a point
        // leaves room for rounding of the paper size.
        QVERIFY(std::abs(size.captured(1).toDouble() - 841.89) < 0.5);
        QVERIFY(std::abs(size.captured(2).toDouble() - 595.3) < 0.5);
    }

    // Forces the shared string table over many records and checks that the strings come back
    // whole. At two bytes a unit the characters alone take about 68,000 bytes, which is more than
    // eight full records.
    void sharedStringsContinue()
    {
        RequireXlrd();
        // Far more than 8224 bytes of strings, some longer than a record, with
        // characters outside the basic plane that must not be parted.
        TQRDocument document = Document();
        QList<TQRPageItem> &items = document.AddPage().Items;
        QStringList expected;
        // The fixed seed gives the same strings, and so the same record breaks, on each run.
        QRandomGenerator random(42);
        for (int i = 0; i < 400; ++i) {
            QString text = u"第%1行"_s.arg(i);
            // The codes run from 0x4E00 to 0x9DFF, which are ideographs and include no surrogates,
            // so a random character cannot form half of a pair.
            for (int k = 0; k < 30; ++k)
                text += QChar(char16_t(0x4E00 + random.bounded(0x5000)));
            // Even rows end with a character that takes two UTF-16 units, odd rows with one that
            // takes a single unit. The mixed lengths make the strings meet the record ends at
            // varying places.
            text += (i % 2 ? u"堃"_s : u"𠀀喆"_s);
            expected.append(text);
        }
        // 4200 characters are 8400 bytes, already more than one record can hold.
        expected.append(QString(u"堃"_s).repeated(4200));
        // 3000 surrogate pairs are 12,000 bytes, so a record end is bound to fall inside the run,
        // where it may lie between pairs but not within one.
        expected.append(QString(u"𠀀"_s).repeated(3000) + u"end"_s);
        // The 4111 letters take 8222 bytes at two bytes each, which brings the pair after them
        // close to the 8224-byte limit. The long tail then carries the string into further
        // records.
        expected.append(QString(u"x"_s).repeated(4111) + u"𠀀"_s + QString(u"y"_s).repeated(5000));
        // Items 14 points apart each get a row of their own, so item i is expected in row i.
        for (qsizetype i = 0; i < expected.size(); ++i)
            items.append(Text(0, float(i * 14), expected.at(i)));
        const QString file = Export(document, u"tst_qrexportxls_sst.xls"_s);
        const TWorkbookRead book = ReadWorkbook(m_python, file);
        QVERIFY2(book.Ok, qPrintable(book.Warnings));
        QVERIFY2(book.Warnings.isEmpty(), qPrintable(book.Warnings));
        QVERIFY(book.RecordCount(rtContinue) >= 4);
        for (qsizetype i = 0; i < book.Records.size(); ++i) {
            QVERIFY(book.Records.at(i)[1] <= 8224);
            // Continue records may follow the string table or one another. One in any other place
            // would mean that a different record had grown too long.
            if (book.Records.at(i)[0] == rtContinue)
                QVERIFY(book.Records.at(i - 1)[0] == rtSST || book.Records.at(i - 1)[0] == rtContinue);
        }
        QCOMPARE(book.Sheets.size(), 1);
        const TSheetRead &sheet = book.Sheets.first();
        QCOMPARE(sheet.Cells.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(sheet.Cells.at(i).Row, int(i));
            QCOMPARE(sheet.Cells.at(i).Type, 1);
            QCOMPARE(sheet.Cells.at(i).Value.toString(), expected.at(i));
        }
    }

    // Checks that a page is not divided between sheets. A sheet has 65,536 rows: 65 pages take
    // 65,000 of them, and a 66th page would need 66,000.
    void rowsGoOnOnAnotherSheet()
    {
        RequireXlrd();
        // 70 pages of 1000 lines: 65 pages fill the first sheet, the 66th
        // does not fit and starts the second.
        TQRDocument document = Document();
        for (int page = 0; page < 70; ++page) {
            QList<TQRPageItem> &items = document.AddPage().Items;
            for (int line = 0; line < 1000; ++line) {
                TQRPageItem item = Text(0, float(line * 12), QString::number(page * 1000 + line));
                item.Flags = ifNumber;
                // The text set by the helper is read back and stored again together with the
                // number behind it. The export then has a value to write, and the cells come back
                // as numbers.
                item.Content = TestSupport::ItemText(item.Text(), page * 1000 + line);
                items.append(item);
            }
        }
        const QString file = Export(document, u"tst_qrexportxls_rows.xls"_s);
        const TWorkbookRead book = ReadWorkbook(m_python, file);
        QVERIFY2(book.Ok, qPrintable(book.Warnings));
        QCOMPARE(book.Sheets.size(), 2);
        // The document has no title, so the sheets get numbered names instead of the title that
        // names the sheet in the report test.
        QCOMPARE(book.Sheets.at(0).Name, u"Sheet1"_s);
        QCOMPARE(book.Sheets.at(1).Name, u"Sheet2"_s);
        QCOMPARE(book.Sheets.at(0).Rows, 65000);
        QCOMPARE(book.Sheets.at(1).Rows, 5000);
        QCOMPARE(book.Sheets.at(1).Cells.first().Value.toDouble(), 65000.0);
        QCOMPARE(book.Sheets.at(1).Cells.last().Value.toDouble(), 69999.0);
        QCOMPARE(book.Sheets.at(1).Cells.last().Type, 2);
    }

    // The workbook for a single character stays below 4096 bytes, the size from which a compound
    // file gives a stream sectors of its own.
    void smallWorkbookInTheMiniStream()
    {
        RequireXlrd();
        TQRDocument document = Document();
        document.AddPage().Items = {Text(0, 0, u"喆"_s)};
        const QString file = Export(document, u"tst_qrexportxls_small.xls"_s);
        const QByteArray bytes = TestSupport::ReadAll(file);
        // The first mini allocation sector of the header is set: the stream is in the mini stream.
        QVERIFY(qFromLittleEndian<quint32>(bytes.constData() + 60) != 0xFFFFFFFEu);
        const TWorkbookRead book = ReadWorkbook(m_python, file);
        QVERIFY2(book.Ok && book.Warnings.isEmpty(), qPrintable(book.Warnings));
        QCOMPARE(book.Sheets.first().Cells.size(), 1);
        QCOMPARE(book.Sheets.first().Cells.first().Value.toString(), u"喆"_s);
    }

    // The sizes sit on both sides of the points where the layout changes. Streams below 4096 bytes
    // go to the mini stream in 64-byte sectors, longer ones to 512-byte sectors. The header has
    // room for 109 table sectors, each mapping 128 sectors or 65,536 bytes, which covers 7,143,424
    // bytes; the last row has 8,389,608.
    void compoundFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one mini sector") << 64;
        QTest::newRow("below the cutoff") << 4095;
        QTest::newRow("at the cutoff") << 4096;
        QTest::newRow("many sectors") << 70000;
        QTest::newRow("more than 109 table sectors") << 8 * 1024 * 1024 + 1000;
    }

    // Builds a file with a stream of the given size next to a short one and compares both with
    // what xlrd's reader finds. The short stream is 21 bytes long, so the larger sizes test both
    // kinds of storage in one file.
    void compoundFile()
    {
        RequireXlrd();
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        // Seeding with the size makes the bytes of a data row repeatable. The loop below
        // overwrites the whole uninitialized array.
        QRandomGenerator random(size);
        for (char &c : data)
            c = char(random.bounded(256));
        const QByteArray other = "a small second stream";
        const QByteArray file = QRExportCompoundFile::Build({{u"Workbook"_s, data}, {u"Other"_s, other}});
        // A compound file is made of whole sectors, the header being one of them.
        QCOMPARE(file.size() % 512, 0);
        if (size > 8 * 1024 * 1024)
            QVERIFY(qFromLittleEndian<quint32>(file.constData() + 72) > 0); // DIFAT sectors
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cf.bin"_s);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes the buffered bytes; the child process could otherwise read a short file.
        out.close();
        const ExportTest::TRun run =
            ExportTest::Run(m_python, {u"-c"_s, QString::fromUtf8(CompoundScript), path, u"Workbook"_s, u"Other"_s});
        QVERIFY2(run.Ok, qPrintable(run.Err));
        QVERIFY2(run.Err.isEmpty(), qPrintable(run.Err));
        // Mirrors the script's output, a line for each stream with name, length and hash. The
        // script prints -1 for a stream it cannot find, so the empty row with its expected 0 also
        // proves that an empty stream still has a directory entry.
        const QString expected =
            u"Workbook %1 %2\nOther %3 %4\n"_s.arg(size)
                .arg(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()))
                .arg(other.size())
                .arg(QString::fromLatin1(QCryptographicHash::hash(other, QCryptographicHash::Sha1).toHex()));
        QCOMPARE(run.Out, expected);
    }

    // A directory entry has 64 bytes for the name with its terminating null, so 31 characters are
    // the limit and 32 must be refused. Names are compared without regard to case, which makes A
    // and a the same stream.
    void compoundFileRefusesBadNames()
    {
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, QRExportCompoundFile::Build({{QString(), "x"}}));
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, QRExportCompoundFile::Build({{QString(32, u'n'), "x"}}));
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, QRExportCompoundFile::Build({{u"A"_s, "x"}, {u"a"_s, "y"}}));
    }
};

QTEST_MAIN(tst_QRExportXLS)
#include "tst_qrexportxls.moc"
