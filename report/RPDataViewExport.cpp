/*
 * Lays a data set out as pages of text cells and hands them to the Excel writer. GridDocument
 * fixes the columns from the style's visible fields, then adds a caption line and one line per
 * record, keeping numbers apart from text so that they carry a number format. Texts, the font and
 * the formats are interned in the document first, and the cells refer to the interned entries.
 * WriteExcel builds this document and passes it to the filter.
 */
#include "report/RPDataViewExport.h"

#include "report/RPDataViewFmt.h"

#include "platform/core/Colors.h"
#include "platform/core/Font.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Files.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRExportXLS.h"

using namespace Qt::StringLiterals;

namespace {

// The page height made from this is 20 * 2 + 12 * 1001 = 12052 points, so a page takes 1001 lines:
// the captions and 1000 records on the first page, 1001 records on later ones.
constexpr int LinesPerPage = 1000;
constexpr float LineHeight = 12;  // points
constexpr float CharWidth = 5.4f; // points of one character at 9 points
constexpr float PageMargin = 20;

TQRItemAlignment AlignmentOf(int align)
{
    switch (align) {
    case TFieldStyle::alRight:
        return TQRItemAlignment::Right;
    case TFieldStyle::alCenter:
        return TQRItemAlignment::Center;
    default:
        return TQRItemAlignment::Left;
    }
}

// The mask a number shows with: the decimals and grouping of its text, and
// a negative section for the styles without a minus sign.
QString NumberMask(const QString &text, int negStyle)
{
    // Works from the unstyled display text: "1,234.50" has two characters after the dot and a
    // comma, so the mask is "#,##0.00", and with parentheses "#,##0.00;(#,##0.00)".
    const qsizetype dot = text.indexOf(u'.');
    const qsizetype decimals = dot < 0 ? 0 : text.size() - dot - 1;
    QString mask = text.contains(u',') ? u"#,##0"_s : u"0"_s;
    if (decimals > 0)
        mask += u'.' + QString(decimals, u'0');
    switch (negStyle) {
    case TFieldStyle::nsParenthesesBlack:
    case TFieldStyle::nsParenthesesRed:
        return mask + u";("_s + mask + u')';
    // Two equal sections drop the minus sign; the red comes from the cell colour that GridDocument
    // sets.
    case TFieldStyle::nsNoSignRed:
        return mask + u';' + mask;
    default:
        return mask;
    }
}

QRgb RgbOf(int color)
{
    return Colors::ToQColor(TColor(color)).rgba();
}

} // namespace

namespace RPDataViewExport {

TQRDocument GridDocument(TDataSet &DataSet, TDataViewFmt &Style, const QString &Title)
{
    struct TColumn
    {
        TField *Field = nullptr;
        TFieldStyle Style;
        float Left = 0;
        float Width = 0;
    };
    QList<TColumn> columns;
    float left = PageMargin;
    // The order of the style rows sets the order from left to right. Hidden fields, and fields the
    // data set lacks, take no space.
    for (const TFieldStyle &style : Style.Styles().Rows()) {
        TField *field = DataSet.FindField(style.FieldName);
        if (!style.Visible || !field)
            continue;
        // A length below 1 counts as 1. A length of 10 gives 10 * 5.4 + 4 = 58 points.
        const float width = float(std::max(1, style.Length)) * CharWidth + 4;
        columns.append({field, style, left, width});
        left += width;
    }

    TQRDocument document;
    document.SetTitle(Title);
    document.SetPageSize(QSizeF(std::max(595.0f, left + PageMargin), PageMargin * 2 + LineHeight * (LinesPerPage + 1)));
    TFont font;
    font.SetName(u"細明體"_s);
    font.SetSize(9);
    font.SetCharset(TFont::CHINESEBIG5_CHARSET);
    const quint16 fontIndex = document.InternFont(font);
    const auto item = [&](const TColumn &column, float top, const TQRItemText *content) {
        TQRPageItem cell;
        cell.Kind = TQRItemKind::Text;
        cell.Flags = ifDetail | ifClip;
        cell.Left = column.Left;
        cell.ControlLeft = column.Left;
        cell.Top = top;
        cell.Width = column.Width;
        cell.Height = LineHeight;
        cell.Font = fontIndex;
        cell.Alignment = AlignmentOf(column.Style.Align);
        cell.Content = content;
        if (column.Style.BGColor != TFieldStyle::White)
            cell.Background = RgbOf(column.Style.BGColor);
        return cell;
    };

    // A closed data set counts as empty, and the loop below still writes the caption line.
    const int records = DataSet.Active() ? DataSet.RecordCount() : 0;
    TQRPreparedPage *page = nullptr;
    float top = PageMargin;
    // Record -1 stands for the caption line, so captions appear once, on the first page, and are
    // not repeated after a page break.
    for (int record = -1; record < records; ++record) {
        if (!page || top + LineHeight > document.PageSize().height() - PageMargin) {
            page = &document.AddPage();
            top = PageMargin;
        }
        for (const TColumn &column : std::as_const(columns)) {
            if (record < 0) {
                TQRPageItem title = item(column, top, document.InternText(column.Style.Caption));
                title.Alignment = TQRItemAlignment::Center;
                page->Items.append(title);
                continue;
            }
            const QString text = DataSet.DisplayTextAt(column.Field, record);
            bool isNumber = false;
            double number = 0;
            // An empty numeric field stays a text cell, so a blank does not turn into 0.
            if (DataTypes::IsNumericType(column.Field->DataType()) && !text.isEmpty())
                number = DataSet.FieldValueAt(column.Field, record).toDouble(&isNumber);
            if (!isNumber) {
                page->Items.append(item(column, top, document.InternText(text)));
                continue;
            }
            TQRPageItem cell =
                item(column, top, document.InternText(TFieldStyle::NegativeText(text, column.Style.NegStyle), number));
            cell.Flags |= ifNumber;
            // The mask is made from the raw text, not from the NegativeText result, whose added
            // signs would upset the count of decimals.
            cell.NumberFormat = document.InternNumberFormat(NumberMask(text, column.Style.NegStyle));
            // In a TColor the red part is the low byte, so 255 is pure red.
            if (number < 0 && TFieldStyle::NegativeInRed(column.Style.NegStyle))
                cell.Color = RgbOf(255);
            page->Items.append(cell);
        }
        top += LineHeight;
    }
    return document;
}

bool WriteExcel(TDataSet &DataSet, TDataViewFmt &Style, const QString &Title, const QString &FileName, QString *Error)
{
    const TQRDocument document = GridDocument(DataSet, Style, Title);
    TQRXLSFilter filter(Files::toPlatformPath(FileName));
    return filter.Export(document, Error);
}

} // namespace RPDataViewExport
