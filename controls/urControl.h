#pragma once

#include "moxframework_export.h"

#include "platform/core/Colors.h"
#include "platform/core/Font.h"

#include <QPalette>

class QWidget;

/// The colour and font every control of the family publishes (besides the
/// geometry and state of MOX_CONTROL_PROPERTIES). A control derives from its
/// widget class, TComponent and this class, and declares the Color and Font
/// properties on these accessors.
///
/// Colour and font follow the parent until they are set: the colour is applied
/// once it is written, and of the font only the attributes that differ from
/// the font at creation are applied, so an untouched control keeps the font of
/// its window.
class MOXFRAMEWORK_EXPORT TurControlProps
{
public:
    /// control is the widget itself; colorRole the palette role Color paints.
    TurControlProps(QWidget *control, QPalette::ColorRole colorRole, TColor defaultColor);
    ~TurControlProps();

    TurControlProps(const TurControlProps &) = delete;
    TurControlProps &operator=(const TurControlProps &) = delete;

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    /// True once Color was written; until then the parent's background shows.
    bool ColorSet() const { return m_colorSet; }
    /// The font; owned by the control.
    TFont *Font() const { return m_font; }

private:
    void ApplyFont();

    QWidget *m_control;
    QPalette::ColorRole m_colorRole;
    TColor m_color;
    bool m_colorSet = false;
    TFont *m_font;
    // The font's attributes at creation: only those changed since are applied.
    QString m_baseName;
    int m_baseHeight;
    int m_baseStyle;
    TColor m_baseFontColor;
};
