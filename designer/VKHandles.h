#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

class TControlHandles;

/// A rectangle by its four edges, as the designer drags it: Width is
/// Right − Left and may be negative until it is normalised.
struct TEdgeRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static TEdgeRect FromRect(const QRect &rect)
    {
        return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Width() == 0 || Height() == 0; }
    /// Left ≤ Right and Top ≤ Bottom.
    TEdgeRect Normalized() const;
    QRect ToRect() const { return QRect(Left, Top, Width(), Height()); }
    TEdgeRect Translated(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    friend bool operator==(const TEdgeRect &, const TEdgeRect &) = default;
};

/// The looks of the sizing handles.
enum TCHShowMode { smActive, smInActive, smGrayed, smInvisible };

/// Handle positions 1 to 8: the corners and edge middles, row by row from the
/// top-left.
using THandlePosition = int;

/// The geometry of the sizing handles, apart from any window.
namespace VKHandles {

constexpr int HandleSize = 4;
constexpr int FirstPosition = 1;
constexpr int LastPosition = 8;

/// The edges a handle moves.
struct TMovedEdges
{
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
};
TMovedEdges MovedEdges(THandlePosition Position);

/// The handle point relative to the control's top-left, for a control of
/// size w × h whose client area is clientWidth × clientHeight: the right and
/// bottom handles sit 2 pixels inside a bordered control.
MOXFRAMEWORK_EXPORT QPoint HandlePoint(THandlePosition Position, int w, int h, int clientWidth, int clientHeight);

/// The sizing cursor of a position.
MOXFRAMEWORK_EXPORT Qt::CursorShape SizingCursor(THandlePosition Position);

/// The rectangle with the edges the handle moves set to the point.
MOXFRAMEWORK_EXPORT TEdgeRect DraggedRect(TEdgeRect Rect, THandlePosition Position, const QPoint &Point);

/// The visible part of a widget's parent chain: the client rectangles, in
/// global coordinates, of every widget from Widget up to and including its
/// window, intersected.
QRect VisibleClientArea(const QWidget *Widget);

} // namespace VKHandles

/// The layer over a designed form on which the designer draws the grey marks
/// of a multiple selection and what follows the mouse: drag outlines (2-pixel,
/// inverting), the rubber band (1-pixel dotted) and the sizing rectangle. Rectangles are in global coordinates;
/// only the area they cover is repainted when they change. It never takes
/// mouse events.
class MOXFRAMEWORK_EXPORT TDesignOverlay : public QWidget
{
    Q_OBJECT

public:
    enum TLayer { lyMarks, lyOutlines, lyBand, lySizing, LayerCount };

    /// The overlay of a form, made on first use.
    static TDesignOverlay *Of(QWidget *Form);

    /// Replaces the rectangles of a layer; outlines and the sizing rectangle
    /// are clipped to Clip (global coordinates) when it is not empty.
    void SetRects(TLayer Layer, const QList<TEdgeRect> &Rects, const QRect &Clip = QRect());
    void Clear(TLayer Layer) { SetRects(Layer, {}); }
    QList<TEdgeRect> Rects(TLayer Layer) const { return m_layers[Layer].rects; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TDesignOverlay(QWidget *form);
    QRect LocalArea(int layer) const;

    struct TLayerRects
    {
        QList<TEdgeRect> rects;
        QRect clip;
    };
    std::array<TLayerRects, LayerCount> m_layers;
};

/// One sizing handle: a 4 × 4 child window of the control's parent.
class MOXFRAMEWORK_EXPORT TCHandle : public QWidget
{
    Q_OBJECT

public:
    /// A handle over the parent of its control (made when a control is attached).
    TCHandle(TControlHandles *handles, THandlePosition position, QWidget *parent);
    ~TCHandle() override;

    THandlePosition Position() const { return FPosition; }
    QWidget *Control() const { return FControl; }
    TCHShowMode Look() const { return FLook; }
    /// A handle takes button presses only while enabled and not invisible.
    bool HandleEnabled() const { return FEnabled; }
    void SetHandleEnabled(bool enabled);
    bool Capturing() const { return FCapturing; }
    void ForgetCapture() { FCapturing = false; }

    void Attach(QWidget *control);
    void SetLook(TCHShowMode mode);
    void Reposition();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateCursor();
    bool OfferToDesigner(QEvent *event);

    TControlHandles *FHandles;
    THandlePosition FPosition;
    QPointer<QWidget> FControl;
    QPointer<QWidget> FParentControl;
    TCHShowMode FLook = smInvisible;
    bool FEnabled = true;
    bool FCapturing = false;
};

/// The eight sizing handles around the one selected control of the runtime
/// designer. Dragging a handle shows the sizing rectangle and resizes the
/// control once, when the button is released; Escape (CancelSizing) leaves it.
class MOXFRAMEWORK_EXPORT TControlHandles : public QObject, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TCHShowMode ShowMode READ ShowMode WRITE SetShowMode)
    Q_PROPERTY(TMethod OnStartSizeChanging READ OnStartSizeChanging WRITE SetOnStartSizeChanging)
    Q_PROPERTY(TMethod OnSizeChanging READ OnSizeChanging WRITE SetOnSizeChanging)
    Q_PROPERTY(TMethod OnSizeChanged READ OnSizeChanged WRITE SetOnSizeChanged)
    Q_PROPERTY(TMethod OnValidateRect READ OnValidateRect WRITE SetOnValidateRect)
    Q_PROPERTY(TMethod OnMouseDown READ OnMouseDown WRITE SetOnMouseDown)

public:
    Q_ENUM(TCHShowMode)

    using TStartSizeChangeProc = void(QObject *Sender);
    /// The rectangle (global coordinates) about to be shown; the handler may change it.
    using TValidateRectProc = void(QObject *Sender, TEdgeRect &Rect);
    using TSizeChangeProc = void(QObject *Sender, int NewWidth, int NewHeight);
    using TCHMouseDown = void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                              THandlePosition CHandle);

    explicit TControlHandles(TComponent *owner);
    ~TControlHandles() override;

    QWidget *Control() const { return FControl; }
    /// Attaches every handle to the control (nullptr detaches) in the active look.
    void SetControl(QWidget *control);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    TCHShowMode ShowMode() const { return FShowMode; }
    void SetShowMode(TCHShowMode mode);
    void SetHandlesEnabled(bool enabled);
    /// Places every handle around the control again.
    void UpdatePositions();
    /// Ends a handle drag without applying it.
    void CancelSizing();
    bool Sizing() const { return FSizing; }
    /// The position of the handle being dragged while Sizing.
    THandlePosition SizingHandle() const { return FSizingHandle; }
    /// The sizing rectangle in global coordinates while Sizing.
    TEdgeRect SizingRect() const { return FSizingRect; }
    /// The handle of a position; nullptr before a control was first attached.
    TCHandle *Handle(THandlePosition position) const { return FHandles[position - 1]; }

    TMethod OnStartSizeChanging() const { return FOnStartSizeChanging; }
    void SetOnStartSizeChanging(const TMethod &m) { FOnStartSizeChanging = m; }
    TMethod OnSizeChanging() const { return FOnSizeChanging; }
    void SetOnSizeChanging(const TMethod &m) { FOnSizeChanging = m; }
    TMethod OnSizeChanged() const { return FOnSizeChanged; }
    void SetOnSizeChanged(const TMethod &m) { FOnSizeChanged = m; }
    TMethod OnValidateRect() const { return FOnValidateRect; }
    void SetOnValidateRect(const TMethod &m) { FOnValidateRect = m; }
    TMethod OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const TMethod &m) { FOnMouseDown = m; }

private:
    friend class TCHandle;
    void HandleMouseDown(TCHandle *handle);
    void HandleMouseMove(TCHandle *handle, const QPoint &globalPos);
    void HandleMouseUp(TCHandle *handle);
    void ShowSizingRect();
    void RepaintControl();

    // Child windows of the control's parent: they die with it.
    std::array<QPointer<TCHandle>, 8> FHandles;
    QPointer<QWidget> FControl;
    bool FVisible = false;
    TCHShowMode FShowMode = smActive;
    TCHShowMode FSavedShowMode = smActive;
    bool FSizing = false;
    THandlePosition FSizingHandle = 0;
    TEdgeRect FSizingRect;
    QRect FClipRect;
    TMethod FOnStartSizeChanging;
    TMethod FOnSizeChanging;
    TMethod FOnSizeChanged;
    TMethod FOnValidateRect;
    TMethod FOnMouseDown;
};
