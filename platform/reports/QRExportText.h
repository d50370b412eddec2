#pragma once

#include "moxplatform_export.h"

#include "platform/reports/QRExportFilterLibrary.h"

/// The plain-text filter: the pages' texts laid out on a character grid.
///
/// A column is half the report font's size wide (a Big5 character takes two
/// columns, a Latin one), a line 4/3 of it high. Items that share a line
/// (QRExportGrid::TextLines) print on one text line at the column of their
/// left edge, right edge or centre as they are aligned; vertical gaps of more
/// than a line keep blank lines. Text is Big5 (code page 950; characters it
/// cannot hold become "?"), lines end in CR LF, and a form feed separates
/// the pages.
class MOXPLATFORM_EXPORT TQRAsciiExportFilter : public TQRExportFilter
{
    Q_OBJECT

public:
    explicit TQRAsciiExportFilter(const QString &fileName, QObject *parent = nullptr);
    ~TQRAsciiExportFilter() override;

    /// The name and extension the filter library lists the filter under.
    static QString DisplayName();
    static QString DefaultExtension();
    QString FilterName() const override { return DisplayName(); }
    QString Extension() const override { return DefaultExtension(); }

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};

/// The component that registers TQRAsciiExportFilter with the filter library.
class MOXPLATFORM_EXPORT TQRTextFilter : public TQRExportFilterComponent
{
    Q_OBJECT

public:
    explicit TQRTextFilter(TComponent *owner);
    ~TQRTextFilter() override;
};
