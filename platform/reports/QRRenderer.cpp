/*
 * Draws one prepared page on a QPainter, whatever its device, and computes the scale that fits a
 * page into a rectangle. RenderPage saves the painter, builds a short-lived page renderer and lets
 * it walk the page's items in their stored order, so later items lie over earlier ones. Positions,
 * pen widths and font sizes are converted from points with one scale. The page renderer remembers
 * which font and pen the painter holds, and this memory must match the painter's real state after
 * each step.
 */
#include "platform/reports/QRRenderer.h"

#include "platform/reports/QRDocument.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace QRRenderer {

namespace {

// The drawing state of one page: device fonts and pens made on first use,
// and the painter state changed only when an item needs another one.
class TPageRenderer
{
public:
    // The font cache has one slot for each font of the document, filled on demand.
    TPageRenderer(QPainter &painter, const TQRDocument &document, const QPointF &origin, double scale)
        : m_painter(painter),
          m_document(document),
          m_origin(origin),
          m_scale(scale),
          m_fonts(size_t(document.Fonts().size())),
          m_fontMade(size_t(document.Fonts().size()), false)
    {
        const QPaintDevice *device = painter.device();
        // A painter without a device, or a device reporting no resolution, is treated as 96 dpi;
        // DeviceFont divides by this value.
        m_dpiY = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    }

    // Within an item the background comes first and the frame last, so neither fill nor text
    // covers the frame.
    void Draw(const TQRPreparedPage &page)
    {
        for (const TQRPageItem &item : page.Items) {
            const QRectF r = DeviceRect(item);
            switch (item.Kind) {
            case TQRItemKind::Text:
                Fill(r, item.Background);
                DrawText(item, r);
                DrawFrame(item, r);
                break;
            case TQRItemKind::Line:
                if (item.Pen != TQRPageItem::NoPen) {
                    SetPen(item.Pen);
                    // Width and height act as the line's direction: a height of 0 gives a
                    // horizontal line.
                    m_painter.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
                }
                break;
            case TQRItemKind::Rectangle:
            case TQRItemKind::Ellipse:
                DrawShape(item, r);
                DrawFrame(item, r);
                break;
            case TQRItemKind::Box:
                Fill(r, item.Background);
                DrawFrame(item, r);
                break;
            case TQRItemKind::Picture:
                // An index outside the picture table leaves out the image, but the frame is still
                // drawn.
                if (item.Picture >= 0 && item.Picture < m_document.Pictures().size())
                    m_painter.drawImage(r, m_document.Pictures().at(item.Picture));
                DrawFrame(item, r);
                break;
            }
        }
    }

private:
    // With origin 10 and scale 96/72, a Left of 72 points lands at 10 + 96 = 106.
    QRectF DeviceRect(const TQRPageItem &item) const
    {
        return QRectF(m_origin.x() + item.Left * m_scale, m_origin.y() + item.Top * m_scale, item.Width * m_scale,
                      item.Height * m_scale);
    }

    void Fill(const QRectF &r, QRgb color)
    {
        // The paper is white: white fills draw nothing.
        if (qAlpha(color) == 0 || (color | 0xff000000) == 0xffffffff)
            return;
        m_painter.fillRect(r, QColor::fromRgba(color));
    }

    // The index must lie within the font table; DrawText checks that before calling.
    const QFont &DeviceFont(quint16 index)
    {
        if (!m_fontMade[index]) {
            const TQRFontEntry &entry = m_document.Fonts().at(index);
            QFont font = entry.Font;
            // Qt multiplies a point size by dpi/72, so the formula cancels that and leaves
            // SizePoints * scale device units. At 1200 dpi and full size 10 points stay 10; at 96
            // dpi and double zoom they become 20. The floor of 0.1 is there because Qt rejects
            // sizes of zero or less.
            font.setPointSizeF(std::max(0.1, entry.SizePoints * m_scale * 72.0 / m_dpiY));
            m_fonts[index] = font;
            m_fontMade[index] = true;
        }
        return m_fonts[index];
    }

    // The test for empty text looks at the item's stored text, while the string drawn is the one
    // ItemText returns for it.
    void DrawText(const TQRPageItem &item, const QRectF &r)
    {
        if (item.Text().isEmpty() || item.Font >= m_fonts.size())
            return;
        const QString text = m_document.ItemText(item);
        if (item.Font != m_currentFont) {
            m_painter.setFont(DeviceFont(item.Font));
            m_currentFont = item.Font;
        }
        // Text and lines share the painter's single pen. After a frame was drawn m_textPen is
        // false, so the colour is set again even if it equals the last text's; clearing
        // m_currentPen makes the next SetPen do the same for lines.
        if (!m_textPen || item.Color != m_textColor) {
            m_painter.setPen(QColor::fromRgba(item.Color));
            m_textColor = item.Color;
            m_textPen = true;
            m_currentPen = -1;
        }
        int flags = Qt::AlignTop;
        switch (item.Alignment) {
        case TQRItemAlignment::Left:
            flags |= Qt::AlignLeft;
            break;
        case TQRItemAlignment::Right:
            flags |= Qt::AlignRight;
            break;
        case TQRItemAlignment::Center:
            flags |= Qt::AlignHCenter;
            break;
        }
        if (item.HasFlag(ifWordWrap))
            flags |= Qt::TextWordWrap;
        if (item.HasFlag(ifClip)) {
            // Font and pen have to be set before save(). Set after it, restore() would undo them
            // while the cached values still claimed they were active.
            m_painter.save();
            // Intersecting keeps a clip that the caller has put on the painter.
            m_painter.setClipRect(r, Qt::IntersectClip);
            m_painter.drawText(r, flags, text);
            m_painter.restore();
            // restore() brings back the state before save(): the same font and pen.
        } else {
            m_painter.drawText(r, flags | Qt::TextDontClip, text);
        }
    }

    // The index must be a real pen; callers test for NoPen first.
    void SetPen(quint16 index)
    {
        if (m_currentPen == index)
            return;
        const TQRPenEntry &entry = m_document.Pens().at(index);
        QPen pen(QColor::fromRgba(entry.Color));
        pen.setStyle(entry.Style);
        // Lines never get thinner than one device unit: 0.5 points at 96 dpi would be 0.67 and
        // become 1, while at 1200 dpi they are 8.33.
        pen.setWidthF(std::max(1.0, entry.Width * m_scale));
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_currentPen = index;
        m_textPen = false;
    }

    // Sides are separate lines centred on the rectangle's edges, so half the pen width falls
    // outside it, unlike the outline in DrawShape.
    void DrawFrame(const TQRPageItem &item, const QRectF &r)
    {
        if ((item.Flags & ifFrameSides) == 0 || item.Pen == TQRPageItem::NoPen)
            return;
        SetPen(item.Pen);
        if (item.HasFlag(ifFrameTop))
            m_painter.drawLine(r.topLeft(), r.topRight());
        if (item.HasFlag(ifFrameBottom))
            m_painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (item.HasFlag(ifFrameLeft))
            m_painter.drawLine(r.topLeft(), r.bottomLeft());
        if (item.HasFlag(ifFrameRight))
            m_painter.drawLine(r.topRight(), r.bottomRight());
    }

    void DrawShape(const TQRPageItem &item, const QRectF &r)
    {
        QRectF shape = r;
        if (item.Pen != TQRPageItem::NoPen) {
            SetPen(item.Pen);
            // Keep the outline inside the shape's rectangle.
            const double half = std::max(1.0, m_document.Pens().at(item.Pen).Width * m_scale) / 2;
            shape.adjust(half, half, -half, -half);
        } else {
            // This bypasses SetPen, so both pen records are cleared and the next text or line sets
            // its own pen.
            m_painter.setPen(Qt::NoPen);
            m_currentPen = -1;
            m_textPen = false;
        }
        // Only the alpha decides here, so a white shape is filled, unlike in Fill.
        const bool fill = qAlpha(item.Background) != 0;
        m_painter.setBrush(fill ? QBrush(QColor::fromRgba(item.Background)) : QBrush(Qt::NoBrush));
        if (item.Kind == TQRItemKind::Ellipse)
            m_painter.drawEllipse(shape);
        else
            m_painter.drawRect(shape);
        // The brush is not tracked, so it goes back to the state RenderPage started with.
        m_painter.setBrush(Qt::NoBrush);
    }

    QPainter &m_painter;
    const TQRDocument &m_document;
    QPointF m_origin;
    double m_scale;
    int m_dpiY = 96;
    std::vector<QFont> m_fonts;
    std::vector<bool> m_fontMade;
    // -1 means nothing known is set. The type is int because the indexes are quint16, so no index
    // can equal it.
    int m_currentFont = -1;
    int m_currentPen = -1;
    bool m_textPen = false;
    QRgb m_textColor = 0;
};

} // namespace

// The index counts from 0; a bad index or scale draws nothing. The renderer object must not
// outlive restore(), which resets the font and pen it remembers, so its fonts are made anew for
// each page.
void RenderPage(QPainter &painter, const TQRDocument &document, int index, const QPointF &origin, double scale)
{
    if (index < 0 || index >= document.PageCount() || scale <= 0)
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    TPageRenderer renderer(painter, document, origin, scale);
    renderer.Draw(document.Page(index));
    painter.restore();
}

// Takes the smaller ratio and centres the page. A 600 x 800 page in a 600 x 400 target at (0, 0)
// gets min(1, 0.5) = 0.5 and the origin (150, 0). The measure is the document's general page size,
// not that of a page with its own paper.
double FitScale(const TQRDocument &document, const QRectF &target, QPointF *origin)
{
    const QSizeF page = document.PageSize();
    if (page.isEmpty() || target.isEmpty()) {
        if (origin)
            *origin = target.topLeft();
        // A scale of 0 passed on to RenderPage draws nothing.
        return 0;
    }
    const double scale = std::min(target.width() / page.width(), target.height() / page.height());
    if (origin) {
        *origin = QPointF(target.left() + (target.width() - page.width() * scale) / 2,
                          target.top() + (target.height() - page.height() * scale) / 2);
    }
    return scale;
}

} // namespace QRRenderer
