#pragma once

#include "moxplatform_export.h"

#include "platform/reports/QRExportFilterLibrary.h"

/// The HTML document filter: one file, page after page, each page a block of
/// the paper's size holding its items as absolutely positioned elements (in
/// points, as on paper): texts with their font, colour, alignment, fill and
/// frame; lines, rectangles and ellipses as bordered boxes; pictures as
/// embedded PNG images. The file is Big5 (declared in the document); a
/// character outside code page 950 is written as a character reference.
/// Fonts are classes of a style sheet in the head.
class MOXPLATFORM_EXPORT TQRHTMLExportFilter : public TQRExportFilter
{
    Q_OBJECT

public:
    explicit TQRHTMLExportFilter(const QString &fileName, QObject *parent = nullptr);
    ~TQRHTMLExportFilter() override;

    /// The name and extension the filter library lists the filter under.
    static QString DisplayName();
    static QString DefaultExtension();
    QString FilterName() const override { return DisplayName(); }
    QString Extension() const override { return DefaultExtension(); }

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};

/// The component that registers TQRHTMLExportFilter with the filter library.
class MOXPLATFORM_EXPORT TQRHTMLFilter : public TQRExportFilterComponent
{
    Q_OBJECT

public:
    explicit TQRHTMLFilter(TComponent *owner);
    ~TQRHTMLFilter() override;
};

/// The export kit's HTML filter, the one mail is sent with: the same pages
/// as TQRHTMLExportFilter, with every style written on its element (mail
/// readers drop style sheets).
class MOXPLATFORM_EXPORT TgtQRHTMLExportFilter : public TQRExportFilter
{
    Q_OBJECT

public:
    explicit TgtQRHTMLExportFilter(const QString &fileName, QObject *parent = nullptr);
    ~TgtQRHTMLExportFilter() override;

    /// The filter's name and extension (it is not in the filter library).
    static QString DisplayName();
    static QString DefaultExtension();
    QString FilterName() const override { return DisplayName(); }
    QString Extension() const override { return DefaultExtension(); }

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};
