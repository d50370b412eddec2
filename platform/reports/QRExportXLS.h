#pragma once

#include "platform/reports/QRExport.h"

#include <optional>

/// The Excel filter: an Excel 97 workbook (BIFF8 in a compound file, stream
/// "Workbook", Unicode text).
///
/// Cells come from the items' positions: the columns are the distinct
/// anchors of the texts across the report (left edge, right edge or centre
/// as a text is aligned; anchors within half the report font's size count as
/// one), the rows the distinct lines of every page, page after page
/// downwards. A text the report printed from a number is a number cell with
/// the value it printed and a number format that shows it as printed; other
/// texts are shared strings. Fonts, colours, alignment, fills and frames go
/// to the cells' formats; the page setup keeps the paper and orientation.
/// Past 65536 rows the cells go on on a further sheet, from a page start.
class TQRXLSFilter : public TQRExportFilter
{
    Q_OBJECT

public:
    explicit TQRXLSFilter(const QString &fileName, QObject *parent = nullptr);
    ~TQRXLSFilter() override;

    /// The name and extension the filter library lists the filter under.
    static QString DisplayName();
    static QString DefaultExtension();
    QString FilterName() const override { return DisplayName(); }
    QString Extension() const override { return DefaultExtension(); }

    /// The number format that shows `value` as `text` shows it ("#,##0.00",
    /// with literal text around it quoted); nothing when the text does not
    /// show that value.
    static std::optional<QString> NumberFormat(const QString &text, double value);

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};

/// The component that registers TQRXLSFilter with the filter library.
class TQRExcelFilter : public TQRExportFilterComponent
{
    Q_OBJECT

public:
    explicit TQRExcelFilter(TComponent *owner);
    ~TQRExcelFilter() override;
};
