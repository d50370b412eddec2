/*
 * Gives widget classes common properties for position, size, visibility, enabled state and hint by
 * pasting accessors into the class body. The geometry accessors pass this to the ControlGeometry
 * functions, while the others go straight to QWidget. Visible reads !isHidden() rather than
 * isVisible(), so a control placed on a window not yet shown reads true unless it was hidden
 * itself. Enabled reads isEnabled(), which is also false under a disabled ancestor, so
 * SetEnabled(true) there still reads false. The namespace can follow the macro because its names
 * are looked up where the macro is expanded.
 */
#pragma once

#include "moxplatform_export.h"

#include <QWidget>

/// Publishes the geometry and state properties every visual component has
/// (Left, Top, Width, Height in pixels relative to the visual parent; Visible;
/// Enabled; Hint). Put it right after Q_OBJECT in a class derived from a Qt
/// widget and TComponent; it ends in the private section.
#define MOX_CONTROL_PROPERTIES                                                                                         \
    Q_PROPERTY(int Left READ Left WRITE SetLeft)                                                                       \
    Q_PROPERTY(int Top READ Top WRITE SetTop)                                                                          \
    Q_PROPERTY(int Width READ Width WRITE SetWidth)                                                                    \
    Q_PROPERTY(int Height READ Height WRITE SetHeight)                                                                 \
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                                                             \
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)                                                             \
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)                                                                   \
public:                                                                                                                \
    int Left() const                                                                                                   \
    {                                                                                                                  \
        return ControlGeometry::Left(this);                                                                            \
    }                                                                                                                  \
    void SetLeft(int value)                                                                                            \
    {                                                                                                                  \
        ControlGeometry::SetLeft(this, value);                                                                         \
    }                                                                                                                  \
    int Top() const                                                                                                    \
    {                                                                                                                  \
        return ControlGeometry::Top(this);                                                                             \
    }                                                                                                                  \
    void SetTop(int value)                                                                                             \
    {                                                                                                                  \
        ControlGeometry::SetTop(this, value);                                                                          \
    }                                                                                                                  \
    int Width() const                                                                                                  \
    {                                                                                                                  \
        return ControlGeometry::Width(this);                                                                           \
    }                                                                                                                  \
    void SetWidth(int value)                                                                                           \
    {                                                                                                                  \
        ControlGeometry::SetWidth(this, value);                                                                        \
    }                                                                                                                  \
    int Height() const                                                                                                 \
    {                                                                                                                  \
        return ControlGeometry::Height(this);                                                                          \
    }                                                                                                                  \
    void SetHeight(int value)                                                                                          \
    {                                                                                                                  \
        ControlGeometry::SetHeight(this, value);                                                                       \
    }                                                                                                                  \
    bool Visible() const                                                                                               \
    {                                                                                                                  \
        return !isHidden();                                                                                            \
    }                                                                                                                  \
    void SetVisible(bool value)                                                                                        \
    {                                                                                                                  \
        setVisible(value);                                                                                             \
    }                                                                                                                  \
    bool Enabled() const                                                                                               \
    {                                                                                                                  \
        return isEnabled();                                                                                            \
    }                                                                                                                  \
    void SetEnabled(bool value)                                                                                        \
    {                                                                                                                  \
        setEnabled(value);                                                                                             \
    }                                                                                                                  \
    QString Hint() const                                                                                               \
    {                                                                                                                  \
        return toolTip();                                                                                              \
    }                                                                                                                  \
    void SetHint(const QString &value)                                                                                 \
    {                                                                                                                  \
        setToolTip(value);                                                                                             \
    }                                                                                                                  \
                                                                                                                       \
private:

/// Geometry of a visual component as the system reads it: pixels at 96 dpi
/// relative to the visual parent. Sizes below zero are taken as zero.
namespace ControlGeometry {

// Takes a const widget so that the macro's const Left() can pass its own this. The macro has to
// write ControlGeometry::Left in full, since inside the class the plain name Left finds the
// member, which takes no argument.
MOXPLATFORM_EXPORT int Left(const QWidget *w);
// The zero floor in the rule above covers sizes, not positions: -5 here is a place five pixels to
// the left of the parent's edge. A value read on one parent means a different place on another.
MOXPLATFORM_EXPORT void SetLeft(QWidget *w, int value);
// Counts from the visual parent, so equal results line up only for widgets that share that parent.
// With two sibling parents at 10 and 50, a Top of 5 in each lies at 15 and 55 in the coordinates
// around them.
MOXPLATFORM_EXPORT int Top(const QWidget *w);
// Pass layout figures unscaled, because the unit is a pixel at 96 dpi: half an inch is 48 whatever
// the density of the screen. A figure already multiplied by a scale of 2 would ask for 96, twice
// as far down.
MOXPLATFORM_EXPORT void SetTop(QWidget *w, int value);
// Shares its unit with Left, so the two can be added without conversion: Left 20 and Width 100 put
// the first pixel past the control at 120.
MOXPLATFORM_EXPORT int Width(const QWidget *w);
// A caller may pass a computed difference without checking its sign: with 30 pixels available and
// 40 taken, -10 counts as 0. Reading the width back therefore need not give the number that was
// passed in.
MOXPLATFORM_EXPORT void SetWidth(QWidget *w, int value);
// Works on a plain QWidget pointer, so code that does not know the concrete class can still read
// the size. The Height() member exists only in classes that expand the macro, and QWidget itself
// has no such member to call.
MOXPLATFORM_EXPORT int Height(const QWidget *w);
// Takes one value per call. A control that is moved and resized together is better served by
// SetBounds, because between single setters other code can read a mix of old and new values.
MOXPLATFORM_EXPORT void SetHeight(QWidget *w, int value);
/// Sets all four at once.
MOXPLATFORM_EXPORT void SetBounds(QWidget *w, int left, int top, int width, int height);

} // namespace ControlGeometry
