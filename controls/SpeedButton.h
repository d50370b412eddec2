#pragma once

#include "moxframework_export.h"

#include "controls/urControl.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"

#include <QImage>
#include <QToolButton>

/// A flat command button with a glyph and a caption, as tool bars and edits
/// carry them. Clicking raises OnClick.
class MOXFRAMEWORK_EXPORT TSpeedButton : public QToolButton, public TComponent, public TurControlProps
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    /// Where the glyph sits relative to the caption.
    enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    Q_ENUM(TButtonLayout)

    explicit TSpeedButton(TComponent *owner, QWidget *parent = nullptr);
    ~TSpeedButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    /// Whether the hint shows as a tool tip.
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show) { m_showHint = show; }
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    QImage Glyph() const { return m_glyph; }
    /// Sets the glyph; its transparent colour is left out. A null image clears it.
    void SetGlyph(const QImage &glyph);

    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod &handler) { m_onClick = handler; }

    /// Does what a click does: raises OnClick.
    virtual void Click();

protected:
    bool event(QEvent *event) override;

private:
    bool m_showHint = true;
    TButtonLayout m_layout = blGlyphLeft;
    QImage m_glyph;
    TMethod m_onClick;
};
