/*
 * Fills the base fixture with one fixed report whose output the export tests know in advance.
 * Bands are made first, then the controls on them, then the rows; pages exist only after a test
 * calls Prepare() on the report. Names and amounts depend on the row number alone, so a test can
 * predict what is printed.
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
    // These initializers run after the base constructor, which has made the form and the report,
    // and before the body below, which needs the bands.
    TQRBand *PageHeader = AddBand(QStringLiteral("bndPageHeader"), TQRCustomBand::rbPageHeader, 80);
    TQRBand *Detail = AddBand(QStringLiteral("bndDetail"), TQRCustomBand::rbDetail, 20);
    TQRBand *Summary = AddBand(QStringLiteral("bndSummary"), TQRCustomBand::rbSummary, 30);
    TQRBand *PageFooter = AddBand(QStringLiteral("bndPageFooter"), TQRCustomBand::rbPageFooter, 24);
    TQRLabel *Title = nullptr;
    TQRDBText *Quantity = nullptr;
    // The unrounded amounts in row order, kept for Total().
    QList<double> Quantities;

    static QString Name(int row)
    {
        static const QStringList names = {QStringLiteral("王堃"), QStringLiteral("李喆"), QStringLiteral("陳小明"),
                                          QStringLiteral("A&B <C> {x}\\")};
        // The row number makes names unique although four base names repeat: row 0 is "王堃0", row 4
        // is "王堃4" and row 3 ends in a backslash and "3".
        return names.at(row % names.size()) + QString::number(row);
    }

    // Row 0 gives 1234.5, printed as "1,234.50", and row 1 gives 2469.25. Row 5 is negative with a
    // third decimal, so the mask has to round it; a layout of 5 rows ends before it.
    static double QuantityOf(int row) { return row == 5 ? -987.654 : 1234.5 * (row + 1) + 0.25 * (row % 3); }

    explicit TExportLayout(int rows = 70)
    {
        Report->Font()->SetName(QStringLiteral("細明體"));
        Report->Font()->SetSize(9);
        Report->Font()->SetCharset(TFont::CHINESEBIG5_CHARSET);
        Report->Page()->SetOrientation(TQRPage::poLandscape);
        Report->SetReportTitle(QStringLiteral("收入日報表"));
        Title = AddLabel(PageHeader, QStringLiteral("lblReportName"), QStringLiteral("收入日報表"), 0, 8);
        Title->Font()->SetSize(18);
        Title->Font()->SetStyle(TFont::fsBold);
        Title->SetAlignment(TQRCustomLabel::taCenter);
        Title->SetAlignToBand(true);
        auto *line = new TQRShape(Form.get(), PageHeader);
        line->SetBounds(0, 40, 1000, 6);
        // Draws two lines on each page, which the HTML test counts.
        line->SetShape(TQRShape::qrsTopAndBottom);
        line->Pen()->SetWidth(2);
        AddLabel(PageHeader, QStringLiteral("lblName"), QStringLiteral("客戶名稱"), 0, 56);
        AddLabel(PageHeader, QStringLiteral("lblDoc"), QStringLiteral("單號"), 300, 56);
        auto *caption = AddLabel(PageHeader, QStringLiteral("lblQty"), QStringLiteral("金額"), 600, 56);
        // A fixed width gives the caption, the amounts and the total the same right edge, 600 +
        // 100 = 700. An automatic width would follow the text instead.
        caption->SetAutoSize(false);
        caption->SetWidth(100);
        caption->SetAlignment(TQRCustomLabel::taRightJustify);

        AddField(Detail, QStringLiteral("txtName"), QStringLiteral("NAME"), 0, 2);
        AddField(Detail, QStringLiteral("txtDoc"), QStringLiteral("DOC"), 300, 2);
        Quantity = AddField(Detail, QStringLiteral("txtQty"), QStringLiteral("QTY"), 600, 2);
        Quantity->SetAutoSize(false);
        Quantity->SetWidth(100);
        Quantity->SetAlignment(TQRCustomLabel::taRightJustify);
        Quantity->SetMask(QStringLiteral("#,##0.00"));
        Quantity->Frame()->SetDrawBottom(true);
        Quantity->Font()->SetColor(clBlue);

        auto *box = new TQRShape(Form.get(), Summary);
        // Reaches from 590 to 710, so it surrounds the total with 10 to spare on both sides.
        box->SetBounds(590, 2, 120, 24);
        box->SetShape(TQRShape::qrsRectangle);
        box->Brush()->SetColor(clYellow);
        AddLabel(Summary, QStringLiteral("lblTotal"), QStringLiteral("合計"), 0, 6);
        auto *total = AddExpr(Summary, QStringLiteral("exTotal"), QStringLiteral("SUM(QTY)"), 600, 6);
        total->SetAutoSize(false);
        total->SetWidth(100);
        total->SetAlignment(TQRCustomLabel::taRightJustify);
        total->SetMask(QStringLiteral("#,##0.00"));

        auto *pageNo = new TQRSysData(Form.get(), PageFooter);
        pageNo->SetData(TQRSysData::qrsPageNumber);
        pageNo->SetText(QStringLiteral("頁次:"));
        pageNo->SetLeft(900);

        for (int i = 0; i < rows; ++i) {
            // Document numbers are padded to four digits, S0000 upwards. With 5 rows the last is
            // S0004, which the export tests look for as a sign that the whole report was written.
            AddRow(QStringLiteral("W01"), QStringLiteral("S%1").arg(i, 4, 10, QChar(u'0')), Name(i), QuantityOf(i));
            Quantities.append(QuantityOf(i));
        }
    }

    // Adds the unrounded amounts, so it can differ slightly from a sum of the printed ones.
    // Without rows it is 0.
    double Total() const
    {
        double sum = 0;
        for (double q : Quantities)
            sum += q;
        return sum;
    }
};
