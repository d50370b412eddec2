#pragma once

#include "moxplatform_export.h"

#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Font.h"
#include "platform/reports/QRSize.h"
#include "platform/reports/QRStyles.h"

#include <QWidget>

class TQRCustomBand;
class TQRPreparation;
class TQuickRep;
struct TQRPageItem;

/// Base of the report's components: the report, its bands and its printable
/// controls. They are widgets with the design geometry (pixels at 96 dpi,
/// relative to the visual parent: bands in the report, controls in their
/// band) and published properties; the engine reads them and never paints
/// them. Their owner is the layout form.
///
/// With ParentFont the component's font follows its visual parent's; any
/// change of the component's own font turns ParentFont off.
class MOXPLATFORM_EXPORT TQRPrintable : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(TQRFrame *Frame READ Frame WRITE SetFrame)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize STORED false)
    Q_PROPERTY(TQRSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TQRPrintable(TComponent *owner, QWidget *parent = nullptr);
    ~TQRPrintable() override;

    int Left() const;
    void SetLeft(int value);
    int Top() const;
    void SetTop(int value);
    int Width() const;
    void SetWidth(int value);
    int Height() const;
    void SetHeight(int value);
    void SetBounds(int left, int top, int width, int height);

    /// Printed at all (the engine's switch; the widget stays enabled).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    TColor Color() const { return m_color; }
    void SetColor(int color);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    TQRFrame *Frame() const { return m_frame; }
    void SetFrame(TQRFrame *frame);
    TFont *Font() const { return m_font; }
    void SetFont(TFont *font);
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);
    /// The font size in points (Font.Size).
    int FontSize() const;
    void SetFontSize(int points);
    TQRSize *Size() const { return m_size; }
    void SetSize(TQRSize *size);

    /// The report the component belongs to (itself for the report), or nullptr.
    TQuickRep *ParentReport() const;
    /// The band the control stands on, or nullptr (bands and the report).
    TQRCustomBand *ParentBandOf() const;

    /// Brings a size that follows the content (AutoSize) up to date.
    virtual void UpdateBounds() const {}

protected:
    friend class TQRPreparation;

    /// Called once before a preparation pass: resolve fields, compile
    /// expressions, reset caches. Throws EQRError for a layout that cannot
    /// print.
    virtual void BeginPrint(TQRPreparation &preparation);
    /// Called once after a preparation pass, also when it failed.
    virtual void EndPrint();
    /// Controls: computes what the control prints this time (before the band
    /// is placed; OnPrint runs here).
    virtual void PrepareValue(TQRPreparation &preparation);
    /// Controls: true when the control may grow its band (AutoStretch).
    virtual bool Stretches() const { return false; }
    /// Controls: the height the control needs in pixels (after PrepareValue).
    virtual int StretchedHeight(TQRPreparation &preparation) const;
    /// Controls: adds the control's items for a band placed at `origin`
    /// (points, paper coordinates) that is `bandWidth` pixels wide.
    virtual void EmitItems(TQRPreparation &preparation, const QPointF &origin, int bandWidth);
    /// Controls: the band the control stands on has printed.
    virtual void AfterBandPrint(TQRPreparation &preparation);

    /// An item over the rectangle (pixels relative to origin) with the
    /// component's fill and frame.
    TQRPageItem MakeItem(TQRPreparation &preparation, const QPointF &origin, const QRectF &pixels) const;
    /// The font index of the component's font in the document being prepared.
    quint16 FontIndex(TQRPreparation &preparation) const;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// The text shown on the design surface.
    virtual QString DesignText() const;

private:
    void FontChanged();
    void SyncParentFont();
    void SyncChildFonts();

    bool m_enabled = true;
    TColor m_color = clWhite;
    bool m_transparent = false;
    bool m_parentFont = true;
    bool m_syncingFont = false;
    TQRFrame *m_frame;
    TFont *m_font;
    TQRSize *m_size;
    mutable int m_fontIndex = -1;
    bool m_onDetailBand = false; // during a preparation
};
