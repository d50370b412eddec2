/*
 * Turns a prepared report into an Excel workbook, built in memory and written in one go.
 * TWorkbookWriter works in two passes: LayOut first turns the pages into sheets of cells and fills
 * the shared tables of fonts, number formats, cell formats and strings, then the records are
 * written from these tables. Records refer to each other by index, so the order in which a table
 * is filled is the order its records must be written in. The globals stream comes first and holds
 * each sheet's position, which is filled in once the sheet's place is known. QRExportCompoundFile
 * finally wraps the finished stream.
 */
#include "platform/reports/QRExportXLS.h"

#include "platform/core/Exception.h"
#include "platform/data/DisplayFormat.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExportCompoundFile.h"
#include "platform/reports/QRExportGrid.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Record types.
enum : quint16 {
    rtEOF = 0x000A,
    rtPrecision = 0x000E,
    rtHeader = 0x0014,
    rtFooter = 0x0015,
    rtDateMode = 0x0022,
    rtFont = 0x0031,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtCodePage = 0x0042,
    rtColInfo = 0x007D,
    rtWSBool = 0x0081,
    rtHCenter = 0x0083,
    rtVCenter = 0x0084,
    rtBoundSheet = 0x0085,
    rtPalette = 0x0092,
    rtSetup = 0x00A1,
    rtXF = 0x00E0,
    rtSST = 0x00FC,
    rtLabelSST = 0x00FD,
    rtExtSST = 0x00FF,
    rtDimensions = 0x0200,
    rtNumber = 0x0203,
    rtRow = 0x0208,
    rtWindow2 = 0x023E,
    rtStyle = 0x0293,
    rtBOF = 0x0809,
    rtFormat = 0x041E,
};

// The most data one record may carry, without its 4-byte header. The shared strings are split to
// keep to it.
constexpr qsizetype MaxRecordData = 8224;
// Rows of one sheet; indices 0 to 65535 just fit the 16-bit row fields.
constexpr int MaxRows = 65536;
// Left edges of controls within this many points are one column's.
constexpr double SameEdge = 1.0;
// A text that is no detail control's joins a detail column this near (3 mm).
constexpr double NearColumn = 8.5;
// Columns of one sheet. LayOut puts texts beyond the last one into the last one.
constexpr int MaxColumns = 256;
// In UTF-16 units; longer texts are cut when they are written.
constexpr qsizetype MaxCellText = 32767;
// WriteGlobals writes fifteen style formats and the default cell format first, as 0 to 15. A
// change there has to change this number too.
constexpr int FirstCellXF = 16;
// Number formats the workbook defines itself count from here; FormatIndex hands the numbers out
// and WriteGlobals repeats them.
constexpr quint16 FirstCustomFormat = 164;
constexpr int PaletteSize = 56;
constexpr quint16 AutoColor = 0x7FFF;

// Little-endian record data.
class TBytes
{
public:
    TBytes &U8(quint8 v)
    {
        m_data.append(char(v));
        return *this;
    }
    TBytes &U16(quint16 v) { return Put(qToLittleEndian(v)); }
    TBytes &U32(quint32 v) { return Put(qToLittleEndian(v)); }
    TBytes &F64(double v)
    {
        // The value goes through an integer of the same size so that the byte order can be set on
        // its bits.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return Put(qToLittleEndian(bits));
    }
    TBytes &Utf16(QStringView text)
    {
        for (const QChar c : text)
            U16(c.unicode());
        return *this;
    }
    /// ShortXLUnicodeString: 8-bit count, flags, UTF-16.
    TBytes &ShortString(QStringView text)
    {
        // The count is a single byte, so the text is cut to what it can express.
        const QStringView cut = text.left(255);
        return U8(quint8(cut.size())).U8(1).Utf16(cut);
    }
    /// XLUnicodeString: 16-bit count, flags, UTF-16.
    TBytes &String(QStringView text)
    {
        const QStringView cut = text.left(MaxCellText);
        return U16(quint16(cut.size())).U8(1).Utf16(cut);
    }
    const QByteArray &Data() const { return m_data; }
    qsizetype Size() const { return m_data.size(); }

private:
    // The value already has its bytes in file order; they are copied as they lie in memory.
    template <class T>
    TBytes &Put(T v)
    {
        m_data.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    QByteArray m_data;
};

// A BIFF stream: records of type, length and data.
class TBiffStream
{
public:
    void Record(quint16 type, const QByteArray &data)
    {
        // The length field counts the data alone. Splitting longer data is the caller's task, as
        // WriteSST does; the assertion checks this in debug builds only.
        Q_ASSERT(data.size() <= MaxRecordData);
        quint16 header[2] = {qToLittleEndian(type), qToLittleEndian(quint16(data.size()))};
        m_data.append(reinterpret_cast<const char *>(header), sizeof header);
        m_data.append(data);
    }
    void Record(quint16 type, const TBytes &data) { Record(type, data.Data()); }
    qsizetype Size() const { return m_data.size(); }
    QByteArray &Data() { return m_data; }

private:
    QByteArray m_data;
};

// Opens each part of the stream: type 0x0005 for the globals, 0x0010 for a sheet.
TBytes Bof(quint16 type)
{
    TBytes b;
    b.U16(0x0600).U16(type).U16(0x0DBB).U16(0x07CC).U32(0).U32(6);
    return b;
}

// The palette Excel starts from; document colours take the places from 24 on.
constexpr QRgb DefaultPalette[PaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};
// The entries before this one keep their default colours, which leaves 56 - 24 = 32 places for
// colours of the document.
constexpr int FirstFreePaletteEntry = 24;

struct TCell
{
    double FontPoints = 0; // the size of the text's font
    // Counted from the page's first row when CellOf makes the cell, from the sheet's first once
    // LayOut has placed it.
    int Row = 0;
    int Column = 0;
    bool IsNumber = false;
    double Number = 0;
    QString Text;
    // The default cell format, the last one before FirstCellXF.
    quint16 XF = 15;
};

struct TSheet
{
    QString Name;
    // Sorted by row and column at the end of LayOut; WriteSheet reads the row range from the first
    // and last cell.
    QList<TCell> Cells;
};

// The format of a cell, as its XF record holds it.
struct TCellFormat
{
    quint16 Font = 0;
    quint16 Format = 0;
    quint8 Align = 0; // 1 left, 2 centre, 3 right
    bool Wrap = false;
    // A style of 0 draws no line on that side.
    quint8 BorderStyle[4] = {}; // left, right, top, bottom
    // Colour indices as ColorIndex returns them start at 8, so 0 is free to mean that none is set.
    quint8 BorderColor = 0;
    quint8 FillColor = 0; // 0: no fill

    // Every field has to be in the key: with one left out, formats that differ only there would
    // share one XF record.
    auto Key() const
    {
        return std::make_tuple(Font, Format, Align, Wrap, BorderStyle[0], BorderStyle[1], BorderStyle[2],
                               BorderStyle[3], BorderColor, FillColor);
    }
    friend bool operator<(const TCellFormat &a, const TCellFormat &b) { return a.Key() < b.Key(); }
};

// Writes one workbook from one document. The tables only grow, so an object serves for a single
// call of Write, and the document has to outlive it.
class TWorkbookWriter
{
public:
    explicit TWorkbookWriter(const TQRDocument &document) : m_document(document)
    {
        for (int i = 0; i < PaletteSize; ++i)
            m_palette[i] = DefaultPalette[i];
    }

    QByteArray Write()
    {
        // Has to run first: the globals list the sheets, strings and formats that it collects.
        LayOut();
        TBiffStream globals;
        QList<qsizetype> sheetOffsetFields;
        WriteGlobals(globals, sheetOffsetFields);
        QByteArray workbook = globals.Data();
        for (qsizetype s = 0; s < m_sheets.size(); ++s) {
            // The sheet begins where the workbook ends so far. The field was written as 0 by
            // WriteGlobals, and its offset stays right because data is only ever appended.
            qToLittleEndian(quint32(workbook.size()), workbook.data() + sheetOffsetFields.at(s));
            TBiffStream sheet;
            WriteSheet(sheet, m_sheets.at(s), s == 0);
            workbook.append(sheet.Data());
        }
        // Readers look the stream up in the container under this name.
        return QRExportCompoundFile::Build({{u"Workbook"_s, workbook}});
    }

private:
    // ---- cells

    // The columns: one per distinct left edge of the controls on detail
    // bands; another text goes to the nearest of them within NearColumn, or
    // to a column of its own. Without detail bands, the texts' left edges.
    QList<double> ColumnEdges() const
    {
        // For example, with detail columns at 50 and 200, another text at 56 is 6 points away and
        // joins the first, while one at 120 is 70 away and opens a column of its own.
        QList<double> detail;
        QList<double> others;
        for (int p = 0; p < m_document.PageCount(); ++p) {
            for (const TQRPageItem &item : m_document.Page(p).Items) {
                if (item.Kind == TQRItemKind::Text && !item.Text().isEmpty())
                    (item.HasFlag(ifDetail) ? detail : others).append(item.ControlLeft);
            }
        }
        QList<double> columns = QRExportGrid::Clusters(detail, SameEdge);
        QList<double> own;
        for (double left : std::as_const(others)) {
            // Compared with the detail columns alone, so the outcome does not depend on the order
            // of the other texts.
            if (columns.isEmpty() || std::abs(columns.at(NearestColumn(columns, left)) - left) > NearColumn)
                own.append(left);
        }
        columns += QRExportGrid::Clusters(own, SameEdge);
        // NearestColumn searches by halves and LayOut takes the distance between neighbours as
        // width; both need ascending edges.
        std::sort(columns.begin(), columns.end());
        return columns;
    }

    // Needs ascending edges. Halfway between two the left one wins: with columns at 10 and 20, 15
    // gives index 0 and 16 gives index 1. Left of the first gives 0, right of the last gives the
    // last.
    static int NearestColumn(const QList<double> &columns, double left)
    {
        const auto above = std::lower_bound(columns.cbegin(), columns.cend(), left);
        if (above == columns.cbegin())
            return 0;
        if (above == columns.cend() || left - *(above - 1) <= *above - left)
            return int(above - columns.cbegin()) - 1;
        return int(above - columns.cbegin());
    }

    void LayOut()
    {
        const double tolerance = QRExportGrid::PositionTolerance(m_document);
        const QList<double> columns = ColumnEdges();
        // Edges past the limit get no column and no width of their own.
        const qsizetype columnCount = std::min<qsizetype>(columns.size(), MaxColumns);
        m_columnWidths = QList<double>(columnCount, 0);
        // A column is as wide as the room to the next one, the last as its widest text.
        for (qsizetype c = 0; c + 1 < columnCount; ++c)
            m_columnWidths[c] = columns.at(c + 1) - columns.at(c);

        const int reportFont = QRExportGrid::ReportFont(m_document);
        // The report font becomes the workbook's default font, with 10 point Arial when there is
        // none. Its size also scales the column widths and decides which rows need a height.
        m_defaultFontSize = reportFont >= 0 ? m_document.Fonts().at(reportFont).SizePoints : 10;
        m_defaultFontName = reportFont >= 0 ? m_document.Fonts().at(reportFont).Name : u"Arial"_s;

        TSheet *sheet = NewSheet();
        int row = 0;
        for (int p = 0; p < m_document.PageCount(); ++p) {
            // The page's cells, rows counted from the page's first. Texts of
            // one line that fall into one column take further rows: every
            // printed text keeps a cell of its own.
            QList<TCell> cells;
            int pageRows = 0;
            for (const QRExportGrid::TTextLine &line : QRExportGrid::TextLines(m_document.Page(p), tolerance)) {
                // One entry for each sheet row this line takes up, marking the columns in use
                // there.
                QList<std::vector<bool>> taken;
                for (const TQRPageItem *item : line.Items) {
                    // NearestColumn searches all edges, also those past the limit, so the result
                    // is held to the last column of a sheet.
                    const int column = std::min(NearestColumn(columns, item->ControlLeft), MaxColumns - 1);
                    if (column == columnCount - 1)
                        m_columnWidths[column] = std::max(m_columnWidths[column], double(std::abs(item->Width)));
                    qsizetype k = 0;
                    // The first row where the column is free. Two texts of one line in the same
                    // column get rows 0 and 1, and the next line then starts two rows further
                    // down.
                    while (k < taken.size() && taken.at(k)[size_t(column)])
                        ++k;
                    if (k == taken.size())
                        taken.append(std::vector<bool>(size_t(columnCount), false));
                    taken[k][size_t(column)] = true;
                    cells.append(CellOf(*item, pageRows + int(k), column));
                }
                pageRows += int(taken.size());
            }
            // A page starts a new sheet when it does not fit on this one; a
            // page longer than a sheet goes on over further sheets.
            if (row > 0 && row + pageRows > MaxRows) {
                sheet = NewSheet();
                row = 0;
            }
            // A line's second row can come before its first in the list. The loop below needs
            // ascending rows: after a change of sheet, a cell from an earlier row would get a
            // negative one.
            std::stable_sort(cells.begin(), cells.end(), [](const TCell &a, const TCell &b) { return a.Row < b.Row; });
            int base = row; // the sheet row of the page's first
            for (TCell &cell : cells) {
                if (base + cell.Row >= MaxRows) {
                    sheet = NewSheet();
                    // Puts this cell on row 0 of the new sheet. For page row 65536 the base
                    // becomes -65536, so page row 65540 lands on row 4.
                    base = -cell.Row;
                }
                cell.Row += base;
                sheet->Cells.append(std::move(cell));
            }
            // The rows in use on the current sheet, also after a split: a page of 65546 rows
            // leaves -65536 + 65546 = 10.
            row = base + pageRows;
        }
        for (TSheet &s : m_sheets) {
            std::stable_sort(s.Cells.begin(), s.Cells.end(), [](const TCell &a, const TCell &b) {
                return std::tie(a.Row, a.Column) < std::tie(b.Row, b.Column);
            });
            for (const TCell &cell : std::as_const(s.Cells)) {
                // Called once for each text cell, since every call adds to the count of uses.
                // Going through the sorted cells numbers the strings in sheet order.
                if (!cell.IsNumber)
                    StringIndex(cell.Text);
            }
        }
    }

    // A number the report printed is a number cell with the mask it printed
    // with; any other text, and a number that is not finite, a text cell.
    TCell CellOf(const TQRPageItem &item, int row, int column)
    {
        TCell cell;
        cell.Row = row;
        cell.Column = column;
        cell.Text = item.Text();
        TCellFormat format = FormatOf(item);
        if (item.Font < m_document.Fonts().size())
            cell.FontPoints = m_document.Fonts().at(item.Font).SizePoints;
        // The text stays in the cell for numbers too, but only text cells enter the string table.
        if (item.HasFlag(ifNumber) && std::isfinite(item.Number())) {
            cell.IsNumber = true;
            cell.Number = item.Number();
            const QList<QString> &masks = m_document.NumberFormats();
            // value() gives an empty mask when the item's index lies outside the list.
            format.Format = FormatIndex(DisplayFormat::SpreadsheetFormat(masks.value(item.NumberFormat)));
        }
        // Comes last because the number format is part of what makes a cell format distinct.
        cell.XF = XFIndex(format);
        return cell;
    }

    // Names the sheets after the title: "Sales", "Sales (2)", "Sales (3)", or "Sheet1", "Sheet2"
    // when no usable title is left. The returned pointer holds only until the next call, as
    // appending may move the sheets.
    TSheet *NewSheet()
    {
        QString base = m_document.Title();
        // Characters Excel does not accept in a sheet name, and control characters.
        static const QRegularExpression invalid(u"[\\[\\]:*?/\\\\\\x00-\\x1f]"_s);
        base.remove(invalid);
        base = base.trimmed();
        if (base.isEmpty())
            base = u"Sheet"_s;
        QString name = m_sheets.isEmpty() && base != u"Sheet"_s ? base : QString();
        for (qsizetype n = m_sheets.size() + 1; name.isEmpty(); ++n) {
            const QString suffix = base == u"Sheet"_s ? QString::number(n) : u" (%1)"_s.arg(n);
            // The base is shortened, not the suffix, so that the number survives: a title of 40
            // characters keeps 27 of them before " (2)", which makes 31.
            QString candidate = base.left(31 - suffix.size()) + suffix;
            const bool used = std::any_of(m_sheets.cbegin(), m_sheets.cend(), [&candidate](const TSheet &s) {
                // Excel takes names that differ only in case as the same.
                return s.Name.compare(candidate, Qt::CaseInsensitive) == 0;
            });
            if (!used)
                name = candidate;
        }
        m_sheets.append(TSheet{name.left(31), {}});
        return &m_sheets.last();
    }

    TCellFormat FormatOf(const TQRPageItem &item)
    {
        TCellFormat format;
        format.Font = FontIndex(item.Font, item.Color);
        switch (item.Alignment) {
        case TQRItemAlignment::Left:
            format.Align = 1;
            break;
        case TQRItemAlignment::Center:
            format.Align = 2;
            break;
        case TQRItemAlignment::Right:
            format.Align = 3;
            break;
        }
        // A text with line breaks of its own needs wrapping as well, or the cell would show it on
        // one line.
        format.Wrap = item.HasFlag(ifWordWrap) || item.Text().contains(u'\n');
        if (QRExport::VisibleFill(item.Background))
            format.FillColor = ColorIndex(item.Background);
        // Frame flags count only when the pen index is within the document's table.
        if ((item.Flags & ifFrameSides) != 0 && item.Pen < m_document.Pens().size()) {
            const TQRPenEntry &pen = m_document.Pens().at(item.Pen);
            // Dashes and dots take precedence over the width. Among the other pens the wider limit
            // is tested first: 1 point gives style 1, 1.5 points style 2 and 2.5 points style 5.
            quint8 style = 1;
            if (pen.Style == Qt::DashLine || pen.Style == Qt::DashDotLine || pen.Style == Qt::DashDotDotLine)
                style = 3;
            else if (pen.Style == Qt::DotLine)
                style = 4;
            else if (pen.Width > 2.25f)
                style = 5;
            else if (pen.Width > 1.25f)
                style = 2;
            format.BorderStyle[0] = item.HasFlag(ifFrameLeft) ? style : 0;
            format.BorderStyle[1] = item.HasFlag(ifFrameRight) ? style : 0;
            format.BorderStyle[2] = item.HasFlag(ifFrameTop) ? style : 0;
            format.BorderStyle[3] = item.HasFlag(ifFrameBottom) ? style : 0;
            format.BorderColor = ColorIndex(pen.Color);
        }
        return format;
    }

    // ---- tables

    quint8 ColorIndex(QRgb color)
    {
        // The palette holds no alpha, so a colour is compared without it. An equal entry is used
        // first, then a free place is taken, and once all are taken the nearest entry serves.
        color &= 0xFFFFFF;
        for (int i = 0; i < PaletteSize; ++i) {
            // Palette entry 0 has the index 8 in the records, here and in the returns below.
            if (m_palette[i] == color)
                return quint8(8 + i);
        }
        if (m_nextPaletteEntry < PaletteSize) {
            m_palette[m_nextPaletteEntry] = color;
            return quint8(8 + m_nextPaletteEntry++);
        }
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < PaletteSize; ++i) {
            const long dr = qRed(m_palette[i]) - qRed(color);
            const long dg = qGreen(m_palette[i]) - qGreen(color);
            const long db = qBlue(m_palette[i]) - qBlue(color);
            // Squared distance in red, green and blue; of equally near entries the first one
            // stays.
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return quint8(8 + best);
    }

    // Font records 0 to 3 are the workbook's defaults; 4 does not exist.
    quint16 FontIndex(quint16 documentFont, QRgb color)
    {
        // A colour is part of a font record, so one document font printed in two colours takes two
        // records.
        const auto key = std::make_pair(documentFont, color & 0xFFFFFF);
        const auto it = m_fontIndex.find(key);
        if (it != m_fontIndex.end())
            return it->second;
        // The four default fonts are written before these, so the fifth record is the first of the
        // list and carries index 5.
        const quint16 index = quint16(5 + m_fonts.size());
        m_fonts.append(key);
        m_fontIndex.emplace(key, index);
        return index;
    }

    quint16 FormatIndex(const QString &format)
    {
        // These masks have fixed numbers in the format and get no record.
        static const QHash<QString, quint16> builtIn = {
            {u"General"_s, 0}, {u"0"_s, 1}, {u"0.00"_s, 2}, {u"#,##0"_s, 3}, {u"#,##0.00"_s, 4}};
        const auto b = builtIn.constFind(format);
        if (b != builtIn.cend())
            return *b;
        const auto it = m_formatIndex.constFind(format);
        if (it != m_formatIndex.cend())
            return *it;
        // The place in the list gives the number: the first custom mask is 164, the second 165.
        const quint16 index = quint16(FirstCustomFormat + m_formats.size());
        m_formats.append(format);
        m_formatIndex.insert(format, index);
        return index;
    }

    quint16 XFIndex(const TCellFormat &format)
    {
        const auto it = m_xfIndex.find(format);
        if (it != m_xfIndex.end())
            return it->second;
        // Limits the number of cell formats. Once 3984 are in use, a cell with a new one falls
        // back to the default cell format: it keeps its value and loses its font, mask, frame and
        // fill.
        if (FirstCellXF + m_xfs.size() >= 4000)
            return 15;
        const quint16 index = quint16(FirstCellXF + m_xfs.size());
        m_xfs.append(format);
        m_xfIndex.emplace(format, index);
        return index;
    }

    quint32 StringIndex(const QString &text)
    {
        // Counts uses, not strings: "Total" in three cells adds three here and one to the list.
        // Both numbers go into the head of the string table.
        ++m_stringUses;
        const auto it = m_stringIndex.constFind(text);
        if (it != m_stringIndex.cend())
            return *it;
        const quint32 index = quint32(m_strings.size());
        m_strings.append(text);
        m_stringIndex.insert(text, index);
        return index;
    }

    // ---- workbook globals

    void WriteFont(TBiffStream &out, const QString &name, double size, TFont::TFontStyles style, int charset,
                   quint16 color)
    {
        TBytes b;
        // The size is held in twentieths of a point, so 9 points become 180.
        b.U16(quint16(std::clamp(int(std::lround(size * 20)), 20, 8191)));
        // Bit 0 repeats the bold weight, as Excel writes it (and readers rely on).
        b.U16(quint16((style.testFlag(TFont::fsBold) ? 0x01 : 0) | (style.testFlag(TFont::fsItalic) ? 0x02 : 0)
                      | (style.testFlag(TFont::fsStrikeOut) ? 0x08 : 0)));
        b.U16(color);
        b.U16(style.testFlag(TFont::fsBold) ? 700 : 400);
        b.U16(0);
        b.U8(style.testFlag(TFont::fsUnderline) ? 1 : 0);
        b.U8(0);
        // The field is one byte; a character set outside 0 to 255 is written as 1.
        b.U8(quint8(charset >= 0 && charset <= 255 ? charset : 1));
        b.U8(0);
        b.ShortString(name.isEmpty() ? u"Arial"_s : name);
        out.Record(rtFont, b);
    }

    static TBytes StyleXF(quint16 font)
    {
        TBytes b;
        b.U16(font).U16(0).U16(0xFFF5).U8(0x20).U8(0).U8(0).U8(font == 0 ? 0x00 : 0xF4);
        b.U32(0).U32(0).U16(0x20C0);
        return b;
    }

    static TBytes CellXF(const TCellFormat &f)
    {
        TBytes b;
        b.U16(f.Font).U16(f.Format).U16(0x0001);
        b.U8(quint8(f.Align | (f.Wrap ? 0x08 : 0))); // vertical alignment top
        b.U8(0).U8(0).U8(0xFC);
        // Styles take four bits each and colours seven, which is enough for the highest index, 63.
        // A side without a line gets colour 0. Left and right lines of style 1 in colour 8 give
        // 0x04080011.
        const quint32 color = f.BorderColor;
        b.U32(quint32(f.BorderStyle[0]) | quint32(f.BorderStyle[1]) << 4 | quint32(f.BorderStyle[2]) << 8
              | quint32(f.BorderStyle[3]) << 12 | (f.BorderStyle[0] ? color : 0) << 16
              | (f.BorderStyle[1] ? color : 0) << 23);
        // The colours of the top and bottom lines, then the fill pattern from bit 26: 1 for a
        // filled cell, 0 for none.
        b.U32((f.BorderStyle[2] ? color : 0) | (f.BorderStyle[3] ? color : 0) << 7
              | quint32(f.FillColor ? 1 : 0) << 26);
        b.U16(quint16((f.FillColor ? f.FillColor : 0x40) | 0x41 << 7));
        return b;
    }

    // Writes the tables LayOut has filled, each in index order. Expects an empty stream that
    // starts the workbook, since the positions recorded here count from its beginning.
    void WriteGlobals(TBiffStream &out, QList<qsizetype> &sheetOffsetFields)
    {
        out.Record(rtBOF, Bof(0x0005));
        out.Record(rtCodePage, TBytes().U16(1200));
        out.Record(
            rtWindow1,
            TBytes().U16(0x0168).U16(0x001E).U16(0x3FCF).U16(0x2A4E).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258));
        out.Record(rtDateMode, TBytes().U16(0));
        out.Record(rtPrecision, TBytes().U16(1));

        const TFont::TFontStyles plain;
        for (int i = 0; i < 4; ++i)
            WriteFont(out, m_defaultFontName, m_defaultFontSize, plain, TFont::DEFAULT_CHARSET, AutoColor);
        // ColorIndex may still add colours in this loop, so the palette record has to follow the
        // fonts.
        for (const auto &[documentFont, color] : std::as_const(m_fonts)) {
            if (documentFont < m_document.Fonts().size()) {
                const TQRFontEntry &font = m_document.Fonts().at(documentFont);
                WriteFont(out, font.Name, font.SizePoints, font.Style, font.Charset, ColorIndex(color));
            } else {
                // A font index outside the document's table still gets a record; without it, all
                // later fonts would move up by one.
                WriteFont(out, m_defaultFontName, m_defaultFontSize, plain, TFont::DEFAULT_CHARSET, ColorIndex(color));
            }
        }
        for (qsizetype i = 0; i < m_formats.size(); ++i) {
            TBytes b;
            b.U16(quint16(FirstCustomFormat + i)).String(m_formats.at(i));
            out.Record(rtFormat, b);
        }
        // Fifteen style formats, the default cell format, then the cells'.
        static const quint16 styleFonts[15] = {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (quint16 font : styleFonts)
            out.Record(rtXF, StyleXF(font));
        {
            TBytes b;
            b.U16(0).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0).U32(0).U32(0).U16(0x20C0);
            out.Record(rtXF, b);
        }
        for (const TCellFormat &format : std::as_const(m_xfs))
            out.Record(rtXF, CellXF(format));
        out.Record(rtStyle, TBytes().U16(0x8000).U8(0).U8(0xFF));
        {
            TBytes b;
            b.U16(PaletteSize);
            for (QRgb color : m_palette)
                b.U8(quint8(qRed(color))).U8(quint8(qGreen(color))).U8(quint8(qBlue(color))).U8(0);
            out.Record(rtPalette, b);
        }
        for (const TSheet &sheet : std::as_const(m_sheets)) {
            // The position field is the first in the record's data, right behind the 4-byte
            // header, so this must be taken before the record is written.
            sheetOffsetFields.append(out.Size() + 4);
            TBytes b;
            // The position stays 0 until Write knows where the sheet starts.
            b.U32(0).U8(0).U8(0).ShortString(sheet.Name);
            out.Record(rtBoundSheet, b);
        }
        WriteSST(out);
        out.Record(rtEOF, QByteArray());
    }

    // The shared strings, continued in CONTINUE records past 8224 bytes: a
    // string's header never splits, and a string split across records
    // repeats its flag byte at the start of the next one. Then the index of
    // every eighth (or more) string.
    void WriteSST(TBiffStream &out)
    {
        TBytes current;
        current.U32(m_stringUses).U32(quint32(m_strings.size()));
        bool first = true;
        auto flush = [&]() {
            // Only the first record carries the string table's own type; the ones after it
            // continue it.
            out.Record(first ? rtSST : rtContinue, current.Data());
            first = false;
            current = TBytes();
        };
        // Grows with the table so that the index keeps to 128 entries at most: up to 1024 strings
        // the step is 8, with 2000 it is 16 and gives 125 entries.
        const quint32 bucketSize = std::max<quint32>(8, quint32((m_strings.size() + 127) / 128));
        QList<std::pair<quint32, quint16>> buckets;
        for (qsizetype i = 0; i < m_strings.size(); ++i) {
            const QStringView text = QStringView(m_strings.at(i)).left(MaxCellText);
            // Three bytes of header and, unless the text is empty, room for its first character;
            // otherwise the string starts in a new record.
            if (current.Size() + 3 + (text.isEmpty() ? 0 : 2) > MaxRecordData)
                flush();
            // Comes after the possible flush, as the string's place is settled only then. The
            // pending record will start at out.Size(), so the first value counts from the start of
            // the stream and the second from the start of the record.
            if (i % bucketSize == 0)
                buckets.append({quint32(out.Size() + 4 + current.Size()), quint16(4 + current.Size())});
            // The length of the whole text, even when part of it follows in later records.
            current.U16(quint16(text.size())).U8(1);
            qsizetype pos = 0;
            while (pos < text.size()) {
                // As many characters as the record still holds at two bytes each: with 8200 bytes
                // used, 12 more fit. A continued record starts with its flag byte and takes up to
                // 4111.
                qsizetype take = std::min<qsizetype>((MaxRecordData - current.Size()) / 2, text.size() - pos);
                // Never part a surrogate pair: each record's text decodes alone.
                if (take > 1 && pos + take < text.size() && text.at(pos + take - 1).isHighSurrogate())
                    --take;
                current.Utf16(text.mid(pos, take));
                pos += take;
                if (pos < text.size()) {
                    flush();
                    current.U8(1);
                }
            }
        }
        // Writes what is pending, which for a report without texts is just the two counts.
        flush();
        TBytes ext;
        ext.U16(quint16(bucketSize));
        for (const auto &[position, offset] : std::as_const(buckets))
            ext.U32(position).U16(offset).U16(0);
        out.Record(rtExtSST, ext);
    }

    // ---- worksheets

    void WriteSheet(TBiffStream &out, const TSheet &sheet, bool selected)
    {
        out.Record(rtBOF, Bof(0x0010));
        // The page settings block as Excel writes it (LibreOffice takes the
        // paper from SETUP only after it): sheet options, no header or
        // footer, not centred.
        out.Record(rtWSBool, TBytes().U16(0x04C1));
        out.Record(rtHeader, QByteArray());
        out.Record(rtFooter, QByteArray());
        out.Record(rtHCenter, TBytes().U16(0));
        out.Record(rtVCenter, TBytes().U16(0));
        {
            // The paper of the report: the engine's paper sizes are Windows' (0 default, 27 custom).
            const int paper = m_document.PaperSize();
            TBytes b;
            // Sizes outside 1 to 26, so also the default and custom ones, are written as 9, which
            // is A4 in Windows' numbering.
            b.U16(quint16(paper >= 1 && paper <= 26 ? paper : 9)).U16(100).U16(1).U16(1).U16(1);
            b.U16(m_document.Landscape() ? 0x0000 : 0x0002);
            b.U16(600).U16(600).F64(0.5).F64(0.5).U16(1);
            out.Record(rtSetup, b);
        }
        // Half the default font's size stands for the width of a character, which turns points
        // into the characters that column widths are measured in.
        const double charWidth = std::max(1.0, m_defaultFontSize / 2);
        for (qsizetype c = 0; c < m_columnWidths.size(); ++c) {
            const double width = std::max(m_columnWidths.at(c), charWidth * 2);
            // In 1/256 of a character, with one character added as room: at 5 points a character,
            // a column of 50 points gives (10 + 1) * 256 = 2816.
            const int units = std::clamp(int(std::lround((width / charWidth + 1) * 256)), 256, 65535);
            TBytes b;
            b.U16(quint16(c)).U16(quint16(c)).U16(quint16(units)).U16(15).U16(0).U16(0);
            out.Record(rtColInfo, b);
        }
        int firstRow = 0;
        // The ends are written plus one, so starting at -1 makes an empty sheet cover rows 0 to 0
        // and columns 0 to 0, which is nothing.
        int lastRow = -1;
        int firstColumn = 0;
        int lastColumn = -1;
        if (!sheet.Cells.isEmpty()) {
            firstRow = sheet.Cells.first().Row;
            lastRow = sheet.Cells.last().Row;
            // Starts past the last possible column so that the first cell replaces it.
            firstColumn = MaxColumns;
            for (const TCell &cell : sheet.Cells) {
                firstColumn = std::min(firstColumn, cell.Column);
                lastColumn = std::max(lastColumn, cell.Column);
            }
        }
        out.Record(rtDimensions, TBytes()
                                     .U32(quint32(firstRow))
                                     .U32(quint32(lastRow + 1))
                                     .U16(quint16(firstColumn))
                                     .U16(quint16(lastColumn + 1))
                                     .U16(0));
        // Rows of texts larger than the workbook's font are as high as they
        // need (readers keep the default height otherwise).
        std::map<int, double> rowPoints;
        // The largest font of a row decides. A row not yet in the map starts from 0, and rows that
        // stay out of it get no row record.
        for (const TCell &cell : sheet.Cells) {
            if (cell.FontPoints > m_defaultFontSize)
                rowPoints[cell.Row] = std::max(rowPoints[cell.Row], cell.FontPoints);
        }
        for (const auto &[row, points] : rowPoints) {
            TBytes b;
            b.U16(quint16(row)).U16(0).U16(quint16(lastColumn + 1));
            // In twentieths of a point with 30 percent added for line spacing: a 14 point font
            // gives 14 * 1.3 * 20 = 364.
            b.U16(quint16(std::clamp(int(std::lround(points * 1.3 * 20)), 1, 8191))).U16(0).U16(0);
            b.U16(0x0140).U16(15); // custom height; the default cell format
            out.Record(rtRow, b);
        }
        for (const TCell &cell : sheet.Cells) {
            TBytes b;
            b.U16(quint16(cell.Row)).U16(quint16(cell.Column)).U16(cell.XF);
            if (cell.IsNumber) {
                b.F64(cell.Number);
                out.Record(rtNumber, b);
            } else {
                // Looks the index up without counting another use. LayOut has entered every text
                // before; for a text not entered, value() would give 0 and show the first string.
                b.U32(m_stringIndex.value(cell.Text));
                out.Record(rtLabelSST, b);
            }
        }
        TBytes window;
        // Only the first sheet is written as selected, so the workbook opens with one active
        // sheet.
        window.U16(selected ? 0x06B6 : 0x00B6).U16(0).U16(0).U16(0x40).U16(0).U16(0).U16(0).U32(0);
        out.Record(rtWindow2, window);
        out.Record(rtEOF, QByteArray());
    }

    const TQRDocument &m_document;
    QList<TSheet> m_sheets;
    QList<double> m_columnWidths;
    double m_defaultFontSize = 10;
    QString m_defaultFontName;
    // Starts as the default palette and takes document colours in LayOut and while the fonts are
    // written.
    QRgb m_palette[PaletteSize];
    int m_nextPaletteEntry = FirstFreePaletteEntry;
    // The list gives the order of the records, the map beside it finds the index of an entry. Both
    // have to grow together, as do the pairs for number formats, cell formats and strings.
    QList<std::pair<quint16, QRgb>> m_fonts;
    std::map<std::pair<quint16, QRgb>, quint16> m_fontIndex;
    QList<QString> m_formats;
    QHash<QString, quint16> m_formatIndex;
    QList<TCellFormat> m_xfs;
    std::map<TCellFormat, quint16> m_xfIndex;
    QList<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    quint32 m_stringUses = 0;
};

} // namespace

TQRXLSFilter::TQRXLSFilter(const QString &fileName, QObject *parent) : TQRExportFilter(fileName, parent) {}

TQRXLSFilter::~TQRXLSFilter() = default;

QString TQRXLSFilter::DisplayName()
{
    return u"Excel Spreadsheet"_s;
}

QString TQRXLSFilter::DefaultExtension()
{
    return u"xls"_s;
}

void TQRXLSFilter::WriteDocument(QIODevice &device, const TQRDocument &document)
{
    // The workbook is complete before anything reaches the device, because sheet positions are
    // filled in backwards.
    device.write(TWorkbookWriter(document).Write());
}

TQRExcelFilter::TQRExcelFilter(TComponent *owner)
    : TQRExportFilterComponent(owner, TQRExportFilterEntry::Of<TQRXLSFilter>())
{}

TQRExcelFilter::~TQRExcelFilter() = default;
