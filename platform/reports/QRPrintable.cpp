/*
 * Gives report components their geometry, look and font, and default versions of the printing
 * steps a preparation calls. A font change passes through FontChanged, which drops the cached font
 * index, settles whether ParentFont still holds and hands the font on to child components. In a
 * pass BeginPrint has to come first: it clears the font index left from another document and notes
 * whether the control stands on a detail band, which MakeItem then marks on the items it builds.
 */
#include "platform/reports/QRPrintable.h"

#include "platform/core/Font.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QRPreparation.h"
#include "platform/reports/QRSize.h"
#include "platform/reports/QRStyles.h"
#include "platform/reports/QRUnits.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Controls.h"

#include <QEvent>
#include <QPainter>

TQRPrintable::TQRPrintable(TComponent *owner, QWidget *parent)
    : QWidget(parent),
      TComponent(this, owner),
      m_frame(new TQRFrame(this)),
      m_font(new TFont(this)),
      m_size(new TQRSize(this))
{
    connect(m_font, &TPersistent::Changed, this, &TQRPrintable::FontChanged);
    connect(m_frame, &TPersistent::Changed, this, qOverload<>(&QWidget::update));
    // The parent given to the constructor brings no ParentChange event to this class, so the first
    // copy of its font is made here, after the connections.
    SyncParentFont();
}

TQRPrintable::~TQRPrintable() = default;

int TQRPrintable::Left() const
{
    // Left and Width refresh a content-dependent size before answering, while Top and Height do
    // not. An UpdateBounds override that calls Left or Width must guard against coming back here
    // without end.
    UpdateBounds();
    return ControlGeometry::Left(this);
}

void TQRPrintable::SetLeft(int value)
{
    ControlGeometry::SetLeft(this, value);
}

int TQRPrintable::Top() const
{
    return ControlGeometry::Top(this);
}

void TQRPrintable::SetTop(int value)
{
    ControlGeometry::SetTop(this, value);
}

int TQRPrintable::Width() const
{
    UpdateBounds();
    return ControlGeometry::Width(this);
}

void TQRPrintable::SetWidth(int value)
{
    ControlGeometry::SetWidth(this, value);
}

int TQRPrintable::Height() const
{
    return ControlGeometry::Height(this);
}

void TQRPrintable::SetHeight(int value)
{
    ControlGeometry::SetHeight(this, value);
}

void TQRPrintable::SetBounds(int left, int top, int width, int height)
{
    ControlGeometry::SetBounds(this, left, top, width, height);
}

void TQRPrintable::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    update();
}

void TQRPrintable::SetColor(int color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void TQRPrintable::SetTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    update();
}

void TQRPrintable::SetFrame(TQRFrame *frame)
{
    // The frame object itself is never replaced, so the Changed connection from the constructor
    // keeps working; null changes nothing.
    if (frame)
        m_frame->Assign(frame);
}

void TQRPrintable::SetFont(TFont *font)
{
    if (font)
        m_font->Assign(font);
}

void TQRPrintable::SetParentFont(bool parentFont)
{
    if (m_parentFont == parentFont)
        return;
    m_parentFont = parentFont;
    if (parentFont)
        SyncParentFont();
}

int TQRPrintable::FontSize() const
{
    return m_font->Size();
}

void TQRPrintable::SetFontSize(int points)
{
    m_font->SetSize(points);
}

void TQRPrintable::SetSize(TQRSize *size)
{
    if (size)
        m_size->Assign(size);
}

TQuickRep *TQRPrintable::ParentReport() const
{
    return TQuickRep::ReportOf(this);
}

TQRCustomBand *TQRPrintable::ParentBandOf() const
{
    if (qobject_cast<const TQRCustomBand *>(this))
        return nullptr;
    // The walk passes through other widgets, so a control nested in a container still finds its
    // band.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *band = qobject_cast<TQRCustomBand *>(w))
            return band;
    }
    return nullptr;
}

void TQRPrintable::FontChanged()
{
    m_fontIndex = -1;
    // A change that did not come from SyncParentFont is the component's own, so it ends
    // ParentFont. SetFontSize has this effect too, as it changes the same font object.
    if (!m_syncingFont)
        m_parentFont = false;
    // The change runs down the tree: each child that still has ParentFont copies the font, and its
    // own FontChanged then does the same for its children.
    SyncChildFonts();
    update();
}

void TQRPrintable::SyncParentFont()
{
    if (!m_parentFont)
        return;
    auto *parent = qobject_cast<TQRPrintable *>(parentWidget());
    if (!parent)
        return;
    // Assign can raise Changed and so run FontChanged before it returns; without the flag, copying
    // the parent's font would switch ParentFont off.
    m_syncingFont = true;
    m_font->Assign(parent->Font());
    m_syncingFont = false;
}

void TQRPrintable::SyncChildFonts()
{
    for (QObject *child : children()) {
        if (auto *printable = qobject_cast<TQRPrintable *>(child))
            printable->SyncParentFont();
    }
}

void TQRPrintable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        SyncParentFont();
    QWidget::changeEvent(event);
}

void TQRPrintable::BeginPrint(TQRPreparation &)
{
    m_fontIndex = -1;
    const TQRCustomBand *band = ParentBandOf();
    // Worked out once for the pass; a component with no band above it, such as a band itself, gets
    // false.
    m_onDetailBand =
        band && (band->BandType() == TQRCustomBand::rbDetail || band->BandType() == TQRCustomBand::rbSubDetail);
}

void TQRPrintable::EndPrint()
{
    m_fontIndex = -1;
}

void TQRPrintable::PrepareValue(TQRPreparation &) {}

int TQRPrintable::StretchedHeight(TQRPreparation &) const
{
    // The design height, so a control that does not override this asks for no extra room.
    return Height();
}

void TQRPrintable::EmitItems(TQRPreparation &, const QPointF &, int) {}

void TQRPrintable::AfterBandPrint(TQRPreparation &) {}

quint16 TQRPrintable::FontIndex(TQRPreparation &preparation) const
{
    // Looked up on first use and kept until the font changes or the pass ends. Real indexes are
    // unsigned 16-bit numbers, so -1 cannot be mistaken for one.
    if (m_fontIndex < 0)
        m_fontIndex = preparation.FontIndex(*m_font);
    return quint16(m_fontIndex);
}

TQRPageItem TQRPrintable::MakeItem(TQRPreparation &preparation, const QPointF &origin, const QRectF &pixels) const
{
    TQRPageItem item;
    // The origin is already in points and only the rectangle is converted: at 96 dpi, a left edge
    // of 96 pixels in a band placed at 36 points gives 36 + 72 = 108.
    item.Left = float(origin.x() + QRUnits::PixelsToPoints(pixels.left()));
    item.Top = float(origin.y() + QRUnits::PixelsToPoints(pixels.top()));
    item.Width = float(QRUnits::PixelsToPoints(pixels.width()));
    item.Height = float(QRUnits::PixelsToPoints(pixels.height()));
    item.ControlLeft = item.Left;
    if (m_onDetailBand)
        item.Flags |= ifDetail;
    if (!m_transparent && m_color != clNone)
        item.Background = preparation.Rgb(m_color);
    if (m_frame->AnySide()) {
        item.Pen = preparation.PenIndex(m_frame->Color(), m_frame->Width(), m_frame->Style());
        // A clear or empty pen yields NoPen, and the item then carries no side flags, so it never
        // names sides without a pen to draw them.
        if (item.Pen != TQRPageItem::NoPen) {
            item.Flags |= (m_frame->DrawTop() ? ifFrameTop : 0) | (m_frame->DrawBottom() ? ifFrameBottom : 0)
                          | (m_frame->DrawLeft() ? ifFrameLeft : 0) | (m_frame->DrawRight() ? ifFrameRight : 0);
        }
    }
    return item;
}

QString TQRPrintable::DesignText() const
{
    return Name();
}

void TQRPrintable::paintEvent(QPaintEvent *)
{
    // The design surface only: printing never paints widgets.
    QPainter painter(this);
    const QRect r = rect();
    if (!m_transparent && m_color != clNone)
        painter.fillRect(r, Colors::ToQColor(m_color));
    if (m_frame->AnySide()) {
        QPen pen(Colors::ToQColor(m_frame->Color()), m_frame->Width(), TQRFrame::ToQtPenStyle(m_frame->Style()));
        painter.setPen(pen);
        // QRect's right and bottom are the last pixels inside, 99 for a width of 100, so these
        // lines start within the widget's own area.
        if (m_frame->DrawTop())
            painter.drawLine(r.topLeft(), r.topRight());
        if (m_frame->DrawBottom())
            painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (m_frame->DrawLeft())
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (m_frame->DrawRight())
            painter.drawLine(r.topRight(), r.bottomRight());
    }
    const QString text = DesignText();
    if (!text.isEmpty()) {
        painter.setFont(m_font->ToQFont());
        painter.setPen(m_enabled ? Colors::ToQColor(m_font->Color()) : QColor(Qt::gray));
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
    }
}
