#pragma once

#include "moxframework_export.h"

#include "controls/urControl.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"

#include <QImage>
#include <QWidget>

/// A check box with three states that draws itself from one picture per state
/// (the built-in "CHECKED", "UNCHECKED" and "GRAYED" unless others are set).
/// A picture may hold two cells side by side: the first for enabled, the
/// second for disabled. A click toggles and raises OnClick; the caption's
/// accelerator toggles without it.
class MOXFRAMEWORK_EXPORT TurCheckBox : public QWidget, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TCheckBoxState State READ State WRITE SetState)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(TLeftRight Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_PROPERTY(QImage CheckedGlyph READ CheckedGlyph WRITE SetCheckedGlyph)
    Q_PROPERTY(QImage UncheckedGlyph READ UncheckedGlyph WRITE SetUncheckedGlyph)
    Q_PROPERTY(QImage GrayedGlyph READ GrayedGlyph WRITE SetGrayedGlyph)
    Q_PROPERTY(int CheckedNumGlyphs READ CheckedNumGlyphs WRITE SetCheckedNumGlyphs)
    Q_PROPERTY(int UncheckedNumGlyphs READ UncheckedNumGlyphs WRITE SetUncheckedNumGlyphs)
    Q_PROPERTY(int GrayedNumGlyphs READ GrayedNumGlyphs WRITE SetGrayedNumGlyphs)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
    Q_ENUM(TCheckBoxState)
    /// taRightJustify: box at the left, caption to its right; taLeftJustify:
    /// caption at the left, box at the right edge.
    enum TLeftRight { taLeftJustify, taRightJustify };
    Q_ENUM(TLeftRight)

    explicit TurCheckBox(TComponent *owner, QWidget *parent = nullptr);
    ~TurCheckBox() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    TCheckBoxState State() const { return m_state; }
    /// Sets the state and repaints; raises no event.
    void SetState(TCheckBoxState state);
    bool Checked() const { return m_state == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool allow) { m_allowGrayed = allow; }
    TLeftRight Alignment() const { return m_alignment; }
    void SetAlignment(TLeftRight alignment);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool ctl3D);

    QImage CheckedGlyph() const { return m_glyphs[cbChecked].picture; }
    /// Copies the picture (a null picture restores the built-in one); a width
    /// that is a whole multiple of the height sets the cell count (1 or 2).
    void SetCheckedGlyph(const QImage &picture) { SetGlyph(cbChecked, picture); }
    QImage UncheckedGlyph() const { return m_glyphs[cbUnchecked].picture; }
    void SetUncheckedGlyph(const QImage &picture) { SetGlyph(cbUnchecked, picture); }
    QImage GrayedGlyph() const { return m_glyphs[cbGrayed].picture; }
    void SetGrayedGlyph(const QImage &picture) { SetGlyph(cbGrayed, picture); }
    int CheckedNumGlyphs() const { return m_glyphs[cbChecked].cells; }
    /// 1 or 2 (other values are clamped).
    void SetCheckedNumGlyphs(int cells) { SetCells(cbChecked, cells); }
    int UncheckedNumGlyphs() const { return m_glyphs[cbUnchecked].cells; }
    void SetUncheckedNumGlyphs(int cells) { SetCells(cbUnchecked, cells); }
    int GrayedNumGlyphs() const { return m_glyphs[cbGrayed].cells; }
    void SetGrayedNumGlyphs(int cells) { SetCells(cbGrayed, cells); }

    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod &handler) { m_onClick = handler; }

    /// The next state: unchecked to grayed (AllowGrayed) or checked; checked
    /// to unchecked; grayed to checked.
    void Toggle();
    /// Toggles, raises OnClick, then takes the focus when it can.
    void Click();

    /// Where the caption is drawn (before the focus rectangle widens it).
    QRect CaptionRect() const;
    /// Where the picture cell is drawn.
    QRect GlyphRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Glyph
    {
        QImage picture;
        int cells = 1;
    };
    void SetGlyph(TCheckBoxState state, const QImage &picture);
    void SetCells(TCheckBoxState state, int cells);
    const Glyph &CurrentGlyph() const { return m_glyphs[m_state]; }
    int CellWidth() const;
    void UpdateShortcut();

    QString m_caption;
    TCheckBoxState m_state = cbUnchecked;
    bool m_allowGrayed = false;
    TLeftRight m_alignment = taRightJustify;
    bool m_ctl3D = true;
    bool m_pressed = false;
    int m_shortcutId = 0;
    Glyph m_glyphs[3];
    TMethod m_onClick;
};
