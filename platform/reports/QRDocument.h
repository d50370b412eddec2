#pragma once

#include "moxplatform_export.h"

#include "platform/core/Font.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

/// What the preparation pass produces and every output consumes: pages as
/// display lists.
///
/// Geometry is in points (1/72 inch) as floating point numbers, measured from
/// the top-left corner of the paper (margins included), with the paper turned
/// as it prints (a landscape page is wider than high). Fonts, pens and
/// pictures are shared by all pages through the document's tables; an item
/// refers to them by index.

/// A font of the document, as the report described it and as Qt draws it.
struct TQRFontEntry
{
    QString Name;          ///< the system's font name ("細明體")
    int Height = 0;        ///< pixels at 96 dpi, negative as the system stores it
    double SizePoints = 0; ///< the character height in points
    TFont::TFontStyles Style;
    int Charset = TFont::DEFAULT_CHARSET;
    QFont Font; ///< installed family, pixel size |Height| (96 dpi)
};

/// A pen of the document: lines, frames and shape outlines.
struct TQRPenEntry
{
    QRgb Color = 0xff000000;
    float Width = 0.75f; ///< points
    Qt::PenStyle Style = Qt::SolidLine;

    friend bool operator==(const TQRPenEntry &a, const TQRPenEntry &b)
    {
        return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style;
    }
};

enum class TQRItemKind : quint8 {
    Text,      ///< Text in the rectangle, aligned horizontally, from the top
    Line,      ///< from (Left, Top) to (Left + Width, Top + Height), with Pen
    Rectangle, ///< filled with Background, outlined with Pen
    Ellipse,   ///< filled with Background, outlined with Pen
    Picture,   ///< Picture stretched over the rectangle
    Box,       ///< a band's or the page's area: filled with Background, framed on its frame sides
};

/// Item flags.
enum TQRItemFlag : quint8 {
    ifWordWrap = 0x01, ///< text wraps at the rectangle's width
    ifNumber = 0x02,   ///< the control printed a number: Number holds it
    ifClip = 0x04,     ///< text is clipped to the rectangle
    ifFrameTop = 0x08, ///< frame sides drawn with Pen around the rectangle
    ifFrameBottom = 0x10,
    ifFrameLeft = 0x20,
    ifFrameRight = 0x40,
    ifFrameSides = ifFrameTop | ifFrameBottom | ifFrameLeft | ifFrameRight,
    ifDetail = 0x80, ///< printed by a control on a detail or sub-detail band
};

/// Horizontal alignment of a text item.
enum class TQRItemAlignment : quint8 { Left, Right, Center };

/// What a text item prints: the text and, with ifNumber, the number. Items
/// that print the same share one, which their document keeps
/// (TQRDocument::InternText).
struct TQRItemText
{
    QString Text;
    double Number = 0;
};

/// The content of an item without text (one object: compared by address).
extern MOXPLATFORM_EXPORT const TQRItemText NoItemText;

/// Whether a text owns its data, which then lives as long as a copy of the
/// text does: caches may know such a text by its data. (Literals and raw
/// data belong to no text.)
inline bool OwnsItsData(const QString &text)
{
    return text.data_ptr().isMutable();
}

/// One positioned item of a page.
struct TQRPageItem
{
    static constexpr quint16 NoPen = 0xFFFF;

    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    TQRItemKind Kind = TQRItemKind::Text;
    quint8 Flags = 0;
    TQRItemAlignment Alignment = TQRItemAlignment::Left;
    /// With ifNumber: index into NumberFormats(), the mask the number was
    /// formatted with (0: none, the number's plain text).
    quint8 NumberFormat = 0;
    quint16 Font = 0;        ///< index into Fonts() (text items)
    quint16 Pen = NoPen;     ///< index into Pens(): lines, outlines, frames
    QRgb Color = 0xff000000; ///< text colour
    QRgb Background = 0;     ///< fill; alpha 0: none
    qint32 Picture = -1;     ///< index into Pictures()
    /// The left edge of the control that printed the item, where the
    /// control's design places it (a right-aligned text starts further right).
    float ControlLeft = 0;
    /// The text and number, owned by the document (TQRDocument::InternText).
    const TQRItemText *Content = &NoItemText;

    const QString &Text() const { return Content->Text; }
    /// The printed number when ifNumber is set.
    double Number() const { return Content->Number; }
    QRectF Rect() const { return QRectF(Left, Top, Width, Height); }
    bool HasFlag(TQRItemFlag flag) const { return (Flags & flag) != 0; }
    bool HasFill() const { return qAlpha(Background) != 0; }
};

// Pages hold items by the million: they move in memory as plain bytes, and
// the fields fill the structure without growing it.
Q_DECLARE_TYPEINFO(TQRPageItem, Q_PRIMITIVE_TYPE);
static_assert(sizeof(TQRPageItem) <= 48, "TQRPageItem grew");

/// The items of one page, in drawing order.
struct TQRPreparedPage
{
    QList<TQRPageItem> Items;
};
Q_DECLARE_TYPEINFO(TQRPreparedPage, Q_RELOCATABLE_TYPE);

class TPicture;

class MOXPLATFORM_EXPORT TQRDocument
{
public:
    TQRDocument();
    ~TQRDocument();
    TQRDocument(TQRDocument &&) noexcept;
    TQRDocument &operator=(TQRDocument &&) noexcept;
    TQRDocument(const TQRDocument &) = delete;
    TQRDocument &operator=(const TQRDocument &) = delete;

    /// The paper as it prints, in points.
    QSizeF PageSize() const { return m_pageSize; }
    void SetPageSize(const QSizeF &points) { m_pageSize = points; }
    /// The paper of one page (zero-based), turned as it prints: PageSize()
    /// unless the page has a paper of its own. The PDF writer and the
    /// printer follow it; the preview and the exports show every page on
    /// PageSize().
    QSizeF PageSizeOf(int index) const { return m_pageSizes.value(index, m_pageSize); }
    void SetPageSizeOf(int index, const QSizeF &points) { m_pageSizes.insert(index, points); }
    bool Landscape() const { return m_landscape; }
    void SetLandscape(bool landscape) { m_landscape = landscape; }
    /// The report's paper size ordinal (TQRPage::TQRPaperSize).
    int PaperSize() const { return m_paperSize; }
    void SetPaperSize(int paperSize) { m_paperSize = paperSize; }
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    /// Late-bound texts: values known only when the preparation has ended,
    /// such as the number of pages. A text item may hold placeholders for
    /// them (AddLateBoundItem notes it); the pass sets the values as it goes, and
    /// ResolveLateBound writes them into the items when it ends, so that
    /// every output (preview, printer, PDF, exports, pictures) reads the
    /// final text.
    static QString LatePlaceholder(QStringView name);
    static bool HasLatePlaceholder(QStringView text);
    /// Sets (or replaces) the value that the placeholders of `name` stand for.
    void SetLateValue(const QString &name, const QString &value);
    /// The text with every placeholder replaced by its value (empty while unset).
    QString ResolveLate(const QString &text) const;
    /// The text an item prints: its late-bound placeholders resolved (once
    /// the pass has ended, every item's own text).
    QString ItemText(const TQRPageItem &item) const
    {
        return !HasUnresolvedItems() || !HasLatePlaceholder(item.Text()) ? item.Text() : ResolveLate(item.Text());
    }
    /// Whether late-bound items wait for their values (the pass has not ended).
    bool HasUnresolvedItems() const { return !m_lateItems.isEmpty(); }
    /// Notes a late-bound item of the last page (its index there).
    void AddLateBoundItem(qsizetype itemIndex);
    /// Writes the values into the late-bound items of the pages.
    void ResolveLateBound();

    int PageCount() const { return int(m_pages.size()); }
    /// Page by zero-based index.
    const TQRPreparedPage &Page(int index) const { return m_pages.at(index); }
    TQRPreparedPage &Page(int index) { return m_pages[index]; }
    /// Appends an empty page and returns it.
    TQRPreparedPage &AddPage();
    void Clear();

    const QList<TQRFontEntry> &Fonts() const { return m_fonts; }
    const QList<TQRPenEntry> &Pens() const { return m_pens; }
    const QList<QImage> &Pictures() const { return m_pictures; }
    /// The masks numbers were printed with; entry 0 is the empty mask.
    const QList<QString> &NumberFormats() const { return m_numberFormats; }

    /// The index of the font in the table, added on first use.
    quint16 InternFont(const TFont &font);
    /// The index of the pen in the table, added on first use.
    quint16 InternPen(const TQRPenEntry &pen);
    /// The index of a picture; the same key gives the same index.
    qint32 InternPicture(quint64 key, const QImage &image);
    /// The index of a component's picture, its JPEG file kept when it is one.
    qint32 InternPicture(const TPicture &picture);
    /// The JPEG file a picture was decoded from, for outputs that embed it
    /// as it is; empty for other pictures.
    QByteArray PictureJpeg(qint32 index) const { return m_pictureJpegs.value(index); }
    /// The index of a number mask in NumberFormats(), added on first use; 0
    /// for the empty mask and, past 255 masks, for any further one.
    quint8 InternNumberFormat(const QString &mask);
    /// The content for a text and number, added on first use: an item points
    /// to it (TQRPageItem::Content) while the document lives and until Clear.
    const TQRItemText *InternText(const QString &text, double number = 0);

private:
    // The content for a text and the bits of its number from the index,
    // added when it has none.
    const TQRItemText *IndexedText(const QString &text, quint64 numberBits);

    struct TFontKey
    {
        QString Name;
        int Height;
        int Style;
        int Charset;
        int Pitch;
        friend bool operator==(const TFontKey &, const TFontKey &) = default;
    };
    friend size_t qHash(const TFontKey &key, size_t seed);

    QSizeF m_pageSize;
    QHash<int, QSizeF> m_pageSizes; // the pages whose paper is not m_pageSize
    bool m_landscape = false;
    int m_paperSize = 0;
    QString m_title;
    QList<TQRPreparedPage> m_pages;
    QHash<QString, QString> m_lateValues;
    QList<std::pair<int, qsizetype>> m_lateItems; // page index, item index
    QList<TQRFontEntry> m_fonts;
    QHash<TFontKey, quint16> m_fontIndex;
    QList<TQRPenEntry> m_pens;
    QList<QImage> m_pictures;
    QHash<quint64, qint32> m_pictureIndex;
    QHash<qint32, QByteArray> m_pictureJpegs;
    QList<QString> m_numberFormats{QString()};
    // Texts stay where they are while the document grows (items point to
    // them), and move with it.
    std::deque<TQRItemText> m_texts;
    // The contents by text and number: open addressing over a table twice
    // the size of the texts it indexes. Texts far apart may each keep a
    // content of their own: the bounded index is emptied when full, and
    // stays in the processor's caches however long the report.
    struct TIndexSlot
    {
        quint64 Hash = 0;
        const TQRItemText *Content = nullptr;
    };
    static constexpr qsizetype MaxIndexedTexts = 1 << 16;
    static constexpr size_t IndexSlots = 2 * MaxIndexedTexts;
    std::vector<TIndexSlot> m_textIndex;
    qsizetype m_indexedTexts = 0;
    // The texts interned last, by their data: a text that prints again is
    // mostly the same data again (a record store's text, a caption, a
    // formatted number kept by its layout). The data stays alive while the
    // content shares it, or else while the slot keeps a copy, so the same
    // data is the same text.
    struct TRecentText
    {
        QString Text; // only when the content's text has other data
        quint64 NumberBits = 0;
        const TQRItemText *Content = nullptr;
    };
    static constexpr size_t RecentTexts = 16384;
    std::vector<TRecentText> m_recentTexts;
};
