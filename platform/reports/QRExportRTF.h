#pragma once

#include "moxplatform_export.h"

#include "platform/reports/QRExportFilterLibrary.h"

/// The rich-text (RTF) filter: the pages as Word lays out positioned frames.
///
/// The paper is the document's (\paperw \paperh; a landscape page as
/// \landscape with the wider width and \lndscpsxn). Every text item is a
/// frame placed on the page (\pvpg\phpg\posx\posy\absw\absh, in twips) with
/// its font, size, style, colour and alignment; frames of texts that do not
/// wrap are widened on the side they grow to (a right-aligned text stays
/// anchored at its right edge) to hold the text in the widest font a reader
/// may substitute. Lines, rectangles, ellipses, fills and frame sides are
/// drawing shapes on the page, behind the text; pictures are PNG pictures in
/// frames. Each page is a section of its own (pages break with "\sect").
/// Text other than ASCII is written as {\uc1\uN?} characters, never as code
/// page bytes, so every character survives.
class MOXPLATFORM_EXPORT TQRRTFExportFilter : public TQRExportFilter
{
    Q_OBJECT

public:
    explicit TQRRTFExportFilter(const QString &fileName, QObject *parent = nullptr);
    ~TQRRTFExportFilter() override;

    /// The name and extension the filter library lists the filter under.
    static QString DisplayName();
    static QString DefaultExtension();
    QString FilterName() const override { return DisplayName(); }
    QString Extension() const override { return DefaultExtension(); }

protected:
    void WriteDocument(QIODevice &device, const TQRDocument &document) override;
};

/// The component that registers TQRRTFExportFilter with the filter library.
class MOXPLATFORM_EXPORT TQRRTFFilter : public TQRExportFilterComponent
{
    Q_OBJECT

public:
    explicit TQRRTFFilter(TComponent *owner);
    ~TQRRTFFilter() override;
};
