#pragma once

#include "moxplatform_export.h"

#include "platform/core/Colors.h"
#include "platform/core/Persistent.h"

#include <Qt>

/// The drawing styles of report components: the frame of a printable, and the
/// pen and brush of a shape. Widths are pixels at 96 dpi.
class MOXPLATFORM_EXPORT TQRFrame : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(bool DrawTop READ DrawTop WRITE SetDrawTop)
    Q_PROPERTY(bool DrawBottom READ DrawBottom WRITE SetDrawBottom)
    Q_PROPERTY(bool DrawLeft READ DrawLeft WRITE SetDrawLeft)
    Q_PROPERTY(bool DrawRight READ DrawRight WRITE SetDrawRight)
    Q_PROPERTY(TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)

public:
    /// Line styles, in the order the designer lists them.
    enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
    Q_ENUM(TPenStyle)

    explicit TQRFrame(QObject *parent = nullptr);
    ~TQRFrame() override;

    TColor Color() const { return m_color; }
    void SetColor(int color);
    bool DrawTop() const { return m_top; }
    void SetDrawTop(bool value);
    bool DrawBottom() const { return m_bottom; }
    void SetDrawBottom(bool value);
    bool DrawLeft() const { return m_left; }
    void SetDrawLeft(bool value);
    bool DrawRight() const { return m_right; }
    void SetDrawRight(bool value);
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style);
    int Width() const { return m_width; }
    void SetWidth(int width);

    /// True when at least one side is drawn with a visible pen.
    bool AnySide() const { return (m_top || m_bottom || m_left || m_right) && m_style != psClear && m_width > 0; }

    /// The Qt pen style of a system pen style (psClear: Qt::NoPen).
    static Qt::PenStyle ToQtPenStyle(TPenStyle style);

private:
    TColor m_color = clBlack;
    bool m_top = false;
    bool m_bottom = false;
    bool m_left = false;
    bool m_right = false;
    TPenStyle m_style = psSolid;
    int m_width = 1;
};

/// The pen a shape draws its outline with.
class MOXPLATFORM_EXPORT TQRPen : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TQRFrame::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)

public:
    explicit TQRPen(QObject *parent = nullptr);
    ~TQRPen() override;

    TColor Color() const { return m_color; }
    void SetColor(int color);
    TQRFrame::TPenStyle Style() const { return m_style; }
    void SetStyle(TQRFrame::TPenStyle style);
    int Width() const { return m_width; }
    void SetWidth(int width);

private:
    TColor m_color = clBlack;
    TQRFrame::TPenStyle m_style = TQRFrame::psSolid;
    int m_width = 1;
};

/// The brush a shape fills its inside with.
class MOXPLATFORM_EXPORT TQRBrush : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TBrushStyle Style READ Style WRITE SetStyle)

public:
    enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
    Q_ENUM(TBrushStyle)

    explicit TQRBrush(QObject *parent = nullptr);
    ~TQRBrush() override;

    TColor Color() const { return m_color; }
    void SetColor(int color);
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style);

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
};
