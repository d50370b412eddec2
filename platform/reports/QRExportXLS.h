#pragma once

#include "moxplatform_export.h"

#include "platform/reports/QRExportFilterLibrary.h"

/// The Excel filter: an Excel 97 workbook (BIFF8 in a compound file, stream
/// "Workbook", Unicode text).
///
/// One cell per printed text. The columns are the distinct left edges of
/// the controls on detail bands; a text of another band goes to the column
/// nearest its control's left edge within 3 mm, or to a column of its own.
/// The rows are the lines of every page, page after page downwards; texts of
/// one line that fall into one column take further rows. A number the report
/// printed is a number cell holding the value, with the number format of
/// the mask it printed with; other texts are shared strings. Fonts, colours,
/// alignment, fills and frames go to the cells' formats; the page setup
/// keeps the paper and orientation. A sheet holds 65536 rows: a page that
/// does not fit starts a further sheet.
class MOXPLATFORM_EXPORT TQRXLSFilter : public TQRExportFilter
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

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};

/// The component that registers TQRXLSFilter with the filter library.
class MOXPLATFORM_EXPORT TQRExcelFilter : public TQRExportFilterComponent
{
    Q_OBJECT

public:
    explicit TQRExcelFilter(TComponent *owner);
    ~TQRExcelFilter() override;
};
