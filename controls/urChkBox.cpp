/*
 * Paints a check box from one of three pictures and a caption, and turns input into state changes.
 * A left click released inside the box and the space key both go through Click, which toggles,
 * calls the handler and then takes the focus; the accelerator arrives in event() and calls Toggle
 * alone. State changes end in update(), and paintEvent works out the layout anew from the current
 * picture, the font and the widget size, so no geometry is stored.
 */
#include "controls/urChkBox.h"

#include "controls/urPictureStore.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>

using namespace Qt::StringLiterals;

namespace {

QString DefaultPictureName(TurCheckBox::TCheckBoxState state)
{
    switch (state) {
    case TurCheckBox::cbChecked:
        return u"CHECKED"_s;
    case TurCheckBox::cbGrayed:
        return u"GRAYED"_s;
    case TurCheckBox::cbUnchecked:
        break;
    }
    return u"UNCHECKED"_s;
}

} // namespace

TurCheckBox::TurCheckBox(TComponent *owner, QWidget *parent)
    : QWidget(parent), TComponent(this, owner), TurControlProps(this, QPalette::Window, clBtnFace)
{
    for (TCheckBoxState state : {cbUnchecked, cbChecked, cbGrayed})
        SetGlyph(state, QImage());
    setFocusPolicy(Qt::StrongFocus);
    resize(97, 17);
}

TurCheckBox::~TurCheckBox() = default;

void TurCheckBox::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    UpdateShortcut();
    update();
}

void TurCheckBox::SetState(TCheckBoxState state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void TurCheckBox::SetAlignment(TLeftRight alignment)
{
    m_alignment = alignment;
    update();
}

void TurCheckBox::SetCtl3D(bool ctl3D)
{
    m_ctl3D = ctl3D;
    update();
}

void TurCheckBox::SetGlyph(TCheckBoxState state, const QImage &picture)
{
    Glyph &glyph = m_glyphs[state];
    glyph.picture = picture.isNull() ? urPictureStore::BuiltinPicture(DefaultPictureName(state)) : picture;
    // A 26x13 picture gives 2 cells; a 39x13 one gives 3 and is clamped to 2. A 20x13 picture
    // keeps the count set before, unless it is the built-in one, which then falls back to 1. A
    // count set by hand must therefore follow the picture, or a whole multiple overwrites it.
    const int w = glyph.picture.width();
    const int h = glyph.picture.height();
    if (h > 0 && w % h == 0)
        glyph.cells = std::clamp(w / h, 1, 2);
    else if (picture.isNull())
        glyph.cells = 1;
    update();
}

void TurCheckBox::SetCells(TCheckBoxState state, int cells)
{
    // CellWidth divides by this count, so it must not drop to 0.
    m_glyphs[state].cells = std::clamp(cells, 1, 2);
    update();
}

void TurCheckBox::Toggle()
{
    switch (m_state) {
    case cbUnchecked:
        SetState(m_allowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TurCheckBox::Click()
{
    Toggle();
    const QPointer<TurCheckBox> self(this); // the handler may free the box
    m_onClick.Call<TNotifyEvent>(this);
    // The handler may also have hidden or disabled the box, so these are tested after the call.
    if (self && isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
}

int TurCheckBox::CellWidth() const
{
    const Glyph &glyph = CurrentGlyph();
    return glyph.picture.width() / glyph.cells;
}

QRect TurCheckBox::CaptionRect() const
{
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    int textWidth = metrics.horizontalAdvance(m_caption);
    // The accelerator mark is measured but not drawn, so its width comes off once.
    if (m_caption.contains(u'&'))
        textWidth -= metrics.horizontalAdvance(u'&');
    const int left = m_alignment == taRightJustify ? CellWidth() + 4 : 1;
    const int top = (height() - textHeight) / 2 - 2;
    // Both corners are inclusive: with a height of 17 and a text height of 13, top is 0 and bottom
    // 16, which fills the box. Larger fonts are cut to the widget.
    const QRect r(QPoint(left, top), QPoint(left + textWidth, top + textHeight + 3));
    return r.intersected(rect());
}

QRect TurCheckBox::GlyphRect() const
{
    const int cell = CellWidth();
    const int pictureHeight = CurrentGlyph().picture.height();
    const int left = m_alignment == taRightJustify ? 0 : width() - cell;
    return QRect(left, (height() - pictureHeight) / 2, cell, pictureHeight);
}

QSize TurCheckBox::sizeHint() const
{
    return QSize(97, 17);
}

void TurCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (ColorSet())
        p.fillRect(rect(), Colors::ToQColor(Color()));

    const QRect captionRect = CaptionRect();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (isEnabled()) {
        p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        p.drawText(captionRect, flags, m_caption);
    } else {
        if (m_ctl3D) {
            // The light copy goes down first, one pixel right and down, so that the disabled text
            // on top looks engraved.
            p.setPen(palette().color(QPalette::Light));
            p.drawText(captionRect.translated(1, 1), flags, m_caption);
        }
        p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(captionRect, flags, m_caption);
    }
    if (hasFocus()) {
        // Widening by one pixel can put the frame outside the widget: a caption from 0 to 16 in a
        // box of height 17 becomes -1 to 17 and is brought back to 0 to 16.
        QRect focusRect = captionRect.adjusted(-1, -1, 1, 1);
        focusRect.setLeft(std::max(0, focusRect.left()));
        focusRect.setTop(std::max(0, focusRect.top()));
        focusRect.setBottom(std::min(height() - 1, focusRect.bottom()));
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = focusRect;
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }

    const Glyph &glyph = CurrentGlyph();
    const int cell = CellWidth();
    // A picture with one cell looks the same enabled and disabled; with two cells of 13 pixels the
    // disabled one is read from x = 13.
    const int cellIndex = !isEnabled() && glyph.cells == 2 ? 1 : 0;
    const QImage picture = urPictureStore::Transparent(glyph.picture);
    p.drawImage(GlyphRect().topLeft(), picture, QRect(cellIndex * cell, 0, cell, picture.height()));
}

void TurCheckBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TurCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        // Cleared before Click, because the handler may free the box and no member may be touched
        // afterwards.
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            Click();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TurCheckBox::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is ignored, or holding the key down would keep toggling.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        Click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TurCheckBox::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TurCheckBox::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TurCheckBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        update();
        break;
    default:
        break;
    }
}

bool TurCheckBox::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        if (shortcut->shortcutId() == m_shortcutId && isEnabled() && focusPolicy() != Qt::NoFocus) {
            setFocus(Qt::ShortcutFocusReason);
            // If the focus did not arrive, the state stays as it is, yet the event still counts as
            // handled.
            if (hasFocus())
                Toggle();
            return true;
        }
    }
    return QWidget::event(event);
}

void TurCheckBox::UpdateShortcut()
{
    // The old grab is released first, or the previous accelerator would stay registered. "&Open"
    // yields Alt+O; a caption without a mnemonic leaves the id at 0, meaning none.
    if (m_shortcutId != 0)
        releaseShortcut(m_shortcutId);
    m_shortcutId = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
    if (!mnemonic.isEmpty())
        m_shortcutId = grabShortcut(mnemonic);
}
