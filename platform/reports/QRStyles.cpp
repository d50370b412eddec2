/*
 * Property objects for the frame, pen and brush of report components. Their setters pass the new
 * value through Update and emit Changed only when it differs from the stored one, so assigning the
 * same value again causes no signal.
 */
#include "platform/reports/QRStyles.h"

#include <algorithm>

namespace {

// Assigns and reports a change only when the value differs.
template <class T>
bool Update(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

TQRFrame::TQRFrame(QObject *parent) : TPersistent(parent) {}

TQRFrame::~TQRFrame() = default;

void TQRFrame::SetColor(int color)
{
    if (Update(m_color, TColor(color)))
        Q_EMIT Changed();
}

void TQRFrame::SetDrawTop(bool value)
{
    if (Update(m_top, value))
        Q_EMIT Changed();
}

void TQRFrame::SetDrawBottom(bool value)
{
    if (Update(m_bottom, value))
        Q_EMIT Changed();
}

void TQRFrame::SetDrawLeft(bool value)
{
    if (Update(m_left, value))
        Q_EMIT Changed();
}

void TQRFrame::SetDrawRight(bool value)
{
    if (Update(m_right, value))
        Q_EMIT Changed();
}

void TQRFrame::SetStyle(TPenStyle style)
{
    if (Update(m_style, style))
        Q_EMIT Changed();
}

void TQRFrame::SetWidth(int width)
{
    // The value is limited before it is compared, so setting -3 on a width of 0 emits nothing. A
    // width of 0 makes AnySide() false.
    if (Update(m_width, std::max(0, width)))
        Q_EMIT Changed();
}

Qt::PenStyle TQRFrame::ToQtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    case psSolid:
    case psInsideFrame:
        // psInsideFrame has no Qt counterpart and is drawn solid, as is a value outside the
        // enumeration.
        break;
    }
    return Qt::SolidLine;
}

TQRPen::TQRPen(QObject *parent) : TPersistent(parent) {}

TQRPen::~TQRPen() = default;

void TQRPen::SetColor(int color)
{
    if (Update(m_color, TColor(color)))
        Q_EMIT Changed();
}

void TQRPen::SetStyle(TQRFrame::TPenStyle style)
{
    if (Update(m_style, style))
        Q_EMIT Changed();
}

void TQRPen::SetWidth(int width)
{
    // As with the frame, a negative width is stored as 0.
    if (Update(m_width, std::max(0, width)))
        Q_EMIT Changed();
}

TQRBrush::TQRBrush(QObject *parent) : TPersistent(parent) {}

TQRBrush::~TQRBrush() = default;

void TQRBrush::SetColor(int color)
{
    if (Update(m_color, TColor(color)))
        Q_EMIT Changed();
}

void TQRBrush::SetStyle(TBrushStyle style)
{
    if (Update(m_style, style))
        Q_EMIT Changed();
}
