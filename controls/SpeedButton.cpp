/*
 * Adapts QToolButton to a flat button with a caption, glyph, layout and click handler. Qt's
 * clicked signal leads to Click, which calls the stored handler with the button as sender.
 */
#include "controls/SpeedButton.h"

#include "controls/urPictureStore.h"
#include "platform/core/Font.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>

TSpeedButton::TSpeedButton(TComponent *owner, QWidget *parent)
    : QToolButton(parent), TComponent(this, owner), TurControlProps(this, QPalette::Button, clBtnFace)
{
    setAutoRaise(true);
    // Clicking leaves the keyboard focus in the control that had it.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &TSpeedButton::Click);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetCaption(const QString &caption)
{
    setText(caption);
}

void TSpeedButton::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    // Qt places the icon before the text; below and beside are the nearest forms.
    setToolButtonStyle(layout == blGlyphTop || layout == blGlyphBottom ? Qt::ToolButtonTextUnderIcon
                                                                       : Qt::ToolButtonTextBesideIcon);
    // Mirroring the direction puts the icon to the right of the text, so other layouts must reset
    // it.
    if (layout == blGlyphRight)
        setLayoutDirection(Qt::RightToLeft);
    else
        setLayoutDirection(Qt::LeftToRight);
}

void TSpeedButton::SetGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    setIcon(QIcon(QPixmap::fromImage(urPictureStore::Transparent(glyph))));
    // The icon size follows the glyph, so Qt does not shrink it to the style's default size.
    setIconSize(glyph.size());
}

void TSpeedButton::Click()
{
    m_onClick.Call<TNotifyEvent>(this);
}

bool TSpeedButton::event(QEvent *event)
{
    // Returning true consumes the event, so the hint stays hidden while its text is kept.
    if (event->type() == QEvent::ToolTip && !m_showHint)
        return true;
    return QToolButton::event(event);
}
