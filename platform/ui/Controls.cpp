/*
 * Reads and changes a widget's position and size through QWidget, taking a window's position from
 * its frame, so that single-value setters can keep the other coordinate unchanged.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

namespace ControlGeometry {

int Left(const QWidget *w)
{
    return w->isWindow() ? w->frameGeometry().x() : w->x();
}

void SetLeft(QWidget *w, int value)
{
    w->move(value, w->isWindow() ? w->frameGeometry().y() : w->y());
}

int Top(const QWidget *w)
{
    return w->isWindow() ? w->frameGeometry().y() : w->y();
}

void SetTop(QWidget *w, int value)
{
    w->move(w->isWindow() ? w->frameGeometry().x() : w->x(), value);
}

int Width(const QWidget *w)
{
    return w->width();
}

void SetWidth(QWidget *w, int value)
{
    w->resize(std::max(0, value), w->height());
}

int Height(const QWidget *w)
{
    return w->height();
}

void SetHeight(QWidget *w, int value)
{
    w->resize(w->width(), std::max(0, value));
}

void SetBounds(QWidget *w, int left, int top, int width, int height)
{
    // Position is passed on as given, negative values included; only the sizes are raised to zero.
    w->move(left, top);
    w->resize(std::max(0, width), std::max(0, height));
}

} // namespace ControlGeometry
