/*
 * Builds one fixed report layout for the export tests on top of the form, data set and helpers of
 * TReportFixture. The base constructor makes the form and the report, then the member initialisers
 * add the four bands, and the constructor body sets fonts and page, places the controls and fills
 * the data set. The amounts are also kept in Quantities, so a total can be worked out apart from
 * the report. The caller still has to prepare the report before there are pages to read.
 */
#pragma once

#include "ReportFixture.h"
#include "tests/support/ExternalReaders.h"

// A landscape A4 report of a few pages for the export tests: a Chinese title
// in 細明體 (18 pt, bold, centred), column captions, a detail line of a
// customer name (with 堃 and 喆, outside code page 950, and markup
// characters), a document number and a quantity printed through the mask
// "#,##0.00" (right-aligned, blue, framed below), a summary with the total
// over a filled rectangle, and a page number in the footer.
struct TExportLayout : TReportFixture
{
    TQRBand *PageHeader = AddBand(QStringLiteral("bndPageHeader"), TQRCustomBand::rbPageHeader, 80);
    TQRBand *Detail = AddBand(QStringLiteral("bndDetail"), TQRCustomBand::rbDetail, 20);
    TQRBand *Summary = AddBand(QStringLiteral("bndSummary"), TQRCustomBand::rbSummary, 30);
    TQRBand *PageFooter = AddBand(QStringLiteral("bndPageFooter"), TQRCustomBand::rbPageFooter, 24);
    TQRLabel *Title = nullptr;
    TQRDBText *Quantity = nullptr;
    QList<double> Quantities;

    // Cycles through the four names and adds the row number, so no two rows share a name: row 0
    // gives 王堃0, row 3 the markup name ending in \3, row 4 gives 王堃4.
    static QString Name(int row)
    {
        using namespace Qt::StringLiterals;
        static const QStringList names = {u"王堃"_s, u"李喆"_s, u"陳小明"_s, u"A&B <C> {x}\\"_s};
        return names.at(row % names.size()) + QString::number(row);
    }

    // Row 5 alone is negative and has a third decimal, which the two-decimal mask cannot show. A
    // layout of five rows ends at row 4 and lacks it. Row 1 gives 2469 + 0.25 = 2469.25.
    static double QuantityOf(int row) { return row == 5 ? -987.654 : 1234.5 * (row + 1) + 0.25 * (row % 3); }

    explicit TExportLayout(int rows = 70)
    {
        using namespace Qt::StringLiterals;
        Report->Font()->SetName(u"細明體"_s);
        Report->Font()->SetSize(9);
        Report->Font()->SetCharset(TFont::CHINESEBIG5_CHARSET);
        Report->Page()->SetOrientation(TQRPage::poLandscape);
        Report->SetReportTitle(u"收入日報表"_s);
        Title = AddLabel(PageHeader, u"lblReportName"_s, u"收入日報表"_s, 0, 8);
        Title->Font()->SetSize(18);
        Title->Font()->SetStyle(TFont::fsBold);
        Title->SetAlignment(TQRCustomLabel::taCenter);
        Title->SetAlignToBand(true);
        auto *line = new TQRShape(Form.get(), PageHeader);
        line->SetBounds(0, 40, 1000, 6);
        line->SetShape(TQRShape::qrsTopAndBottom);
        line->Pen()->SetWidth(2);
        AddLabel(PageHeader, u"lblName"_s, u"客戶名稱"_s, 0, 56);
        AddLabel(PageHeader, u"lblDoc"_s, u"單號"_s, 300, 56);
        auto *caption = AddLabel(PageHeader, u"lblQty"_s, u"金額"_s, 600, 56);
        // Caption, amounts and total start at 600 with a fixed width of 100, so their right edges
        // meet at 700.
        caption->SetAutoSize(false);
        caption->SetWidth(100);
        caption->SetAlignment(TQRCustomLabel::taRightJustify);

        AddField(Detail, u"txtName"_s, u"NAME"_s, 0, 2);
        AddField(Detail, u"txtDoc"_s, u"DOC"_s, 300, 2);
        Quantity = AddField(Detail, u"txtQty"_s, u"QTY"_s, 600, 2);
        Quantity->SetAutoSize(false);
        Quantity->SetWidth(100);
        Quantity->SetAlignment(TQRCustomLabel::taRightJustify);
        Quantity->SetMask(u"#,##0.00"_s);
        Quantity->Frame()->SetDrawBottom(true);
        Quantity->Font()->SetColor(clBlue);

        auto *box = new TQRShape(Form.get(), Summary);
        box->SetBounds(590, 2, 120, 24);
        box->SetShape(TQRShape::qrsRectangle);
        box->Brush()->SetColor(clYellow);
        AddLabel(Summary, u"lblTotal"_s, u"合計"_s, 0, 6);
        auto *total = AddExpr(Summary, u"exTotal"_s, u"SUM(QTY)"_s, 600, 6);
        total->SetAutoSize(false);
        total->SetWidth(100);
        total->SetAlignment(TQRCustomLabel::taRightJustify);
        total->SetMask(u"#,##0.00"_s);

        auto *pageNo = new TQRSysData(Form.get(), PageFooter);
        pageNo->SetData(TQRSysData::qrsPageNumber);
        pageNo->SetText(u"頁次:"_s);
        pageNo->SetLeft(900);

        for (int i = 0; i < rows; ++i) {
            // The row number is padded to four digits: row 4 becomes S0004, the last document of a
            // five-row layout.
            AddRow(u"W01"_s, u"S%1"_s.arg(i, 4, 10, QChar(u'0')), Name(i), QuantityOf(i));
            Quantities.append(QuantityOf(i));
        }
    }

    // Adds the raw amounts, not the printed ones: row 5 counts as -987.654.
    double Total() const
    {
        double sum = 0;
        for (double q : Quantities)
            sum += q;
        return sum;
    }
};
