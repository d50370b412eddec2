/*
 * Applies a control's colour and font to its widget, limited to what was really set. The
 * constructor records the new font's attributes as a baseline; each later Changed signal runs
 * ApplyFont, which compares with that baseline and builds the widget's font from the differences.
 * SetColor goes straight to the palette.
 */
#include "controls/urControl.h"

#include "platform/core/Font.h"

#include <QFont>
#include <QObject>
#include <QWidget>

TurControlProps::TurControlProps(QWidget *control, QPalette::ColorRole colorRole, TColor defaultColor)
    : m_control(control),
      m_colorRole(colorRole),
      m_color(defaultColor),
      m_font(new TFont(control)),
      m_baseName(m_font->Name()),
      m_baseHeight(m_font->Height()),
      m_baseStyle(int(m_font->Style())),
      m_baseFontColor(m_font->Color())
{
    QObject::connect(m_font, &TFont::Changed, control, [this] { ApplyFont(); });
}

TurControlProps::~TurControlProps() = default;

void TurControlProps::SetColor(TColor color)
{
    m_color = color;
    // Writing the default colour counts as setting it too.
    m_colorSet = true;
    QPalette palette = m_control->palette();
    palette.setColor(m_colorRole, Colors::ToQColor(color));
    m_control->setPalette(palette);
    // Qt paints a child's Window background when auto-fill is on; clNone turns it off, letting the
    // parent show through.
    if (m_colorRole == QPalette::Window)
        m_control->setAutoFillBackground(color != clNone);
    m_control->update();
}

void TurControlProps::ApplyFont()
{
    // Start from an empty font so that attributes not set keep following the parent.
    QFont font;
    font.setResolveMask(0);
    const QFont full = m_font->ToQFont();
    if (m_font->Name() != m_baseName)
        font.setFamily(full.family());
    if (m_font->Height() != m_baseHeight)
        font.setPixelSize(full.pixelSize());
    // The style is applied as a whole: setting bold also fixes italic, underline and strike-out at
    // their current values.
    if (int(m_font->Style()) != m_baseStyle) {
        font.setBold(full.bold());
        font.setItalic(full.italic());
        font.setUnderline(full.underline());
        font.setStrikeOut(full.strikeOut());
    }
    m_control->setFont(font);
    if (m_font->Color() != m_baseFontColor) {
        QPalette palette = m_control->palette();
        const QColor color = Colors::ToQColor(m_font->Color());
        // Disabled text keeps the style's gray.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
                palette.setColor(group, role, color);
        }
        m_control->setPalette(palette);
    }
}
