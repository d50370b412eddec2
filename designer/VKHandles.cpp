/*
 * Draws the sizing handles around one control and turns a handle drag into new bounds for it. A
 * handle passes its mouse events to TControlHandles, which keeps the dragged rectangle in global
 * coordinates, lets a callback adjust it and shows it as an outline on the form's overlay. The
 * control itself changes only on release. A sizing runs from HandleMouseDown through
 * HandleMouseMove to HandleMouseUp or CancelSizing, with FSizing telling whether one is under way.
 */
#include "designer/VKHandles.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DesignHook.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// ---- geometry --------------------------------------------------------------------------

TEdgeRect TEdgeRect::Normalized() const
{
    // An edge dragged past its opposite leaves Left above Right; Left 50 and Right 20 come back as
    // 20 and 50.
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
}

namespace VKHandles {

// Positions run row by row: 1 to 3 along the top, 4 and 5 at the left and right middle, 6 to 8
// along the bottom. A corner moves two edges, a middle handle one; position 6 moves Left and
// Bottom.
TMovedEdges MovedEdges(THandlePosition Position)
{
    TMovedEdges edges;
    edges.Left = Position == 1 || Position == 4 || Position == 6;
    edges.Top = Position >= 1 && Position <= 3;
    edges.Right = Position == 3 || Position == 5 || Position == 8;
    edges.Bottom = Position >= 6 && Position <= 8;
    return edges;
}

QPoint HandlePoint(THandlePosition Position, int w, int h, int clientWidth, int clientHeight)
{
    // A control whose client area is smaller than its full size has its far handles pulled in by 2
    // pixels. For a width of 100 the right-hand x is 100 without a frame and 98 with one.
    const int dx = clientWidth == w ? 0 : 2;
    const int dy = clientHeight == h ? 0 : 2;
    const int xs[] = {0, w / 2, w - dx};
    const int ys[] = {0, h / 2, h - dy};
    switch (Position) {
    case 1:
        return {xs[0], ys[0]};
    case 2:
        return {xs[1], ys[0]};
    case 3:
        return {xs[2], ys[0]};
    case 4:
        return {xs[0], ys[1]};
    case 5:
        return {xs[2], ys[1]};
    case 6:
        return {xs[0], ys[2]};
    case 7:
        return {xs[1], ys[2]};
    case 8:
        return {xs[2], ys[2]};
    default:
        return {};
    }
}

// Opposite handles share a cursor, since they stretch along the same axis.
Qt::CursorShape SizingCursor(THandlePosition Position)
{
    switch (Position) {
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 2:
    case 7:
        return Qt::SizeVerCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Only the edges belonging to the handle follow the point, and nothing stops them crossing. With
// Left 10 and Right 50, dragging position 4 to x = 60 gives Left 60 and Right 50, which Normalized
// sorts out later.
TEdgeRect DraggedRect(TEdgeRect Rect, THandlePosition Position, const QPoint &Point)
{
    const TMovedEdges edges = MovedEdges(Position);
    if (edges.Left)
        Rect.Left = Point.x();
    if (edges.Right)
        Rect.Right = Point.x();
    if (edges.Top)
        Rect.Top = Point.y();
    if (edges.Bottom)
        Rect.Bottom = Point.y();
    return Rect;
}

QRect VisibleClientArea(const QWidget *Widget)
{
    QRect area(0, 0, 10000, 10000);
    bool first = true;
    // Each ancestor up to and including the window can clip the widget, so their client rectangles
    // are intersected in global coordinates. The result is empty when the widget is scrolled or
    // placed wholly out of sight.
    for (const QWidget *w = Widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QRect client = w->contentsRect();
        const QRect global(w->mapToGlobal(client.topLeft()), client.size());
        // The first rectangle is in the widget's own global place, whatever the screen's origin.
        area = first ? global : area.intersected(global);
        first = false;
    }
    return area;
}

} // namespace VKHandles

// ---- TDesignOverlay -----------------------------------------------------------------

TDesignOverlay::TDesignOverlay(QWidget *form) : QWidget(form)
{
    setObjectName(u"_designOverlay"_s);
    // The overlay covers the whole form, so without this it would take every click meant for the
    // controls and handles below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    DesignHook::SetSelfRouted(this);
    setGeometry(form->rect());
    // Lets eventFilter keep the overlay as large as the form and above children added later.
    form->installEventFilter(this);
    raise();
    show();
}

// One overlay serves a form: it is created on first use and raised on each call, as controls may
// have been raised above it since. Only direct children are searched, so an overlay deeper in the
// form is not picked up.
TDesignOverlay *TDesignOverlay::Of(QWidget *Form)
{
    auto *overlay = Form->findChild<TDesignOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    if (!overlay)
        overlay = new TDesignOverlay(Form);
    overlay->raise();
    return overlay;
}

QRect TDesignOverlay::LocalArea(int layer) const
{
    QRect area;
    for (const TEdgeRect &rect : m_layers[layer].rects) {
        const TEdgeRect r = rect.Normalized();
        // The margin of 2 pixels takes in the width of the pen, so no trace of an outline is left
        // behind.
        area |= QRect(mapFromGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height())).adjusted(-2, -2, 2, 2);
    }
    return area;
}

void TDesignOverlay::SetRects(TLayer Layer, const QList<TEdgeRect> &Rects, const QRect &Clip)
{
    // The old area must be invalidated before the rectangles are replaced, the new one afterwards;
    // otherwise the previous outline would stay on the screen.
    update(LocalArea(Layer));
    m_layers[Layer].rects = Rects;
    m_layers[Layer].clip = Clip;
    update(LocalArea(Layer));
}

void TDesignOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int layer = 0; layer < LayerCount; ++layer) {
        const TLayerRects &rects = m_layers[layer];
        if (rects.rects.isEmpty())
            continue;
        painter.save();
        if (layer == lyMarks) {
            for (const TEdgeRect &rect : rects.rects)
                painter.fillRect(QRect(mapFromGlobal(QPoint(rect.Left, rect.Top)), QSize(rect.Width(), rect.Height())),
                                 Qt::gray);
            painter.restore();
            continue;
        }
        if (layer == lyBand) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        } else {
            // Inverting, so that an outline shows on any background.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setPen(QPen(Qt::white, 2));
            if (!rects.clip.isEmpty())
                painter.setClipRect(QRect(mapFromGlobal(rects.clip.topLeft()), rects.clip.size()));
        }
        for (const TEdgeRect &rect : rects.rects) {
            const TEdgeRect r = rect.Normalized();
            if (r.IsEmpty())
                continue;
            const QRect local(mapFromGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height()));
            // Keeps the strokes inside the rectangle. A 1 pixel pen draws one pixel beyond the
            // given width and height, hence the -1; the 2 pixel pen is centred on its line and
            // needs an inset of 1 on each side.
            painter.drawRect(layer == lyBand ? local.adjusted(0, 0, -1, -1) : local.adjusted(1, 1, -1, -1));
        }
        painter.restore();
    }
}

bool TDesignOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        raise();
    // The form must still handle the event itself.
    return false;
}

// ---- TCHandle --------------------------------------------------------------------------

TCHandle::TCHandle(TControlHandles *handles, THandlePosition position, QWidget *parent)
    : QWidget(parent), FHandles(handles), FPosition(position)
{
    setObjectName(u"_handle%1"_s.arg(position));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    DesignHook::SetSelfRouted(this);
    setGeometry(0, 0, 1, 1);
    hide();
}

TCHandle::~TCHandle() = default;

void TCHandle::SetHandleEnabled(bool enabled)
{
    FEnabled = enabled;
    UpdateCursor();
}

// The handle is a sibling of its control, so it moves to the control's parent when that differs.
// Changing the parent hides a widget in Qt; Reposition shows it again.
void TCHandle::Attach(QWidget *control)
{
    if (control == FControl)
        return;
    FControl = control;
    if (!control) {
        hide();
        return;
    }
    FParentControl = control->parentWidget();
    if (FParentControl && parentWidget() != FParentControl)
        setParent(FParentControl);
    Reposition();
}

void TCHandle::SetLook(TCHShowMode mode)
{
    if (!FControl || !FControl->parentWidget() || mode == FLook)
        return;
    FLook = mode;
    // Only active and grayed handles can be dragged. This overrides an earlier SetHandleEnabled,
    // whose setting lasts until the look next changes.
    FEnabled = mode == smActive || mode == smGrayed;
    UpdateCursor();
    update();
}

void TCHandle::UpdateCursor()
{
    if (FEnabled && FLook != smInvisible)
        setCursor(VKHandles::SizingCursor(FPosition));
    else
        unsetCursor();
}

void TCHandle::Reposition()
{
    if (!FControl || !FParentControl)
        return;
    if (!FControl->isVisible()) {
        hide();
        return;
    }
    const QRect client = FControl->contentsRect();
    QPoint point =
        VKHandles::HandlePoint(FPosition, FControl->width(), FControl->height(), client.width(), client.height());
    // The extra pixel matters at the right and bottom, where HandlePoint returns the full width or
    // height, one past the last pixel. Without it a control flush with its parent's edge would
    // lose those handles.
    const QRect visible = VKHandles::VisibleClientArea(FParentControl).adjusted(-1, -1, 1, 1);
    // A handle whose point is clipped away goes out of sight instead of over another area.
    if (!visible.contains(FControl->mapToGlobal(point)))
        point = QPoint(-10000, -10000);
    // Shifts the handle so that it straddles the point. An unframed control of 100 by 40 at (20,
    // 30) gets handle 8 at (118, 68).
    const QPoint local = FControl->mapTo(FParentControl, point) - QPoint(2, 2);
    setGeometry(local.x(), local.y(), VKHandles::HandleSize, VKHandles::HandleSize);
    show();
    raise();
}

// Needs a non-null FControl, which event() checks before calling. A true result means the designer
// has consumed the event.
bool TCHandle::OfferToDesigner(QEvent *event)
{
    IDesignerHook *hook = DesignHook::Designer(FControl->window());
    return hook && hook->IsDesignMsg(FControl, event);
}

bool TCHandle::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool leftPress =
        type == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    // What is not a handle drag goes to the designer as if aimed at the
    // control: a right click on a handle opens the control's context menu.
    if (FControl && !FCapturing && !leftPress && type != QEvent::Move && type != QEvent::Resize
        && OfferToDesigner(event))
        return true;
    switch (type) {
    case QEvent::MouseMove:
        if (FCapturing)
            FHandles->HandleMouseMove(this, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (FEnabled && FLook != smInvisible && FControl) {
            FCapturing = true;
            FHandles->HandleMouseDown(this);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (FCapturing) {
            FCapturing = false;
            FHandles->HandleMouseUp(this);
        }
        return true;
    default:
        return QWidget::event(event);
    }
}

void TCHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area(0, 0, VKHandles::HandleSize, VKHandles::HandleSize);
    switch (FLook) {
    case smActive:
        painter.fillRect(area, Qt::black);
        break;
    case smInActive:
        painter.fillRect(area, Qt::gray);
        painter.setPen(Qt::black);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        break;
    case smGrayed:
        painter.fillRect(area, Qt::gray);
        break;
    // The handle paints nothing but stays a shown widget, so it goes on receiving the mouse events
    // of the drag that made it invisible.
    case smInvisible:
        break;
    }
}

// ---- TControlHandles ---------------------------------------------------------------

TControlHandles::TControlHandles(TComponent *owner) : QObject(nullptr), TComponent(this, owner) {}

TControlHandles::~TControlHandles()
{
    // Handles are children of the control's parent, not of this object, so they must be deleted
    // here. The QPointer is null if that parent has already destroyed them, and deleting null does
    // nothing.
    for (const QPointer<TCHandle> &handle : FHandles)
        delete handle.data();
}

void TControlHandles::SetControl(QWidget *control)
{
    if (control == FControl)
        return;
    FControl = control;
    for (int position = VKHandles::FirstPosition; position <= VKHandles::LastPosition; ++position) {
        QPointer<TCHandle> &handle = FHandles[position - 1];
        // Handles are created when first needed and then reused for later controls; Attach moves
        // them to the new parent.
        if (!handle && control && control->parentWidget())
            handle = new TCHandle(this, position, control->parentWidget());
        if (!handle)
            continue;
        handle->Attach(control);
        handle->SetLook(smActive);
        handle->setVisible(control && FVisible);
    }
    if (control)
        FShowMode = smActive;
}

void TControlHandles::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    // The flag is stored even without a control, and SetControl applies it to the next one.
    FVisible = visible;
    if (!FControl)
        return;
    for (const QPointer<TCHandle> &handle : FHandles) {
        if (handle)
            handle->setVisible(visible);
    }
    if (visible)
        UpdatePositions();
}

void TControlHandles::SetShowMode(TCHShowMode mode)
{
    if (!FControl)
        return;
    FShowMode = mode;
    for (const QPointer<TCHandle> &handle : FHandles) {
        if (handle)
            handle->SetLook(mode);
    }
    RepaintControl();
}

void TControlHandles::SetHandlesEnabled(bool enabled)
{
    for (const QPointer<TCHandle> &handle : FHandles) {
        if (handle)
            handle->SetHandleEnabled(enabled);
    }
}

void TControlHandles::UpdatePositions()
{
    if (!FControl || !FVisible)
        return;
    const TComponent *component = AsComponent(FControl.data());
    // A control in the middle of its destruction must not be asked for its geometry.
    if (component && component->IsDestroying())
        return;
    for (const QPointer<TCHandle> &handle : FHandles) {
        if (handle)
            handle->Reposition();
    }
}

void TControlHandles::RepaintControl()
{
    if (FControl && FControl->parentWidget())
        FControl->parentWidget()->update();
}

void TControlHandles::ShowSizingRect()
{
    if (FControl)
        TDesignOverlay::Of(FControl->window())->SetRects(TDesignOverlay::lySizing, {FSizingRect}, FClipRect);
}

void TControlHandles::HandleMouseDown(TCHandle *handle)
{
    if (!FControl || !FControl->parentWidget())
        return;
    FSizingHandle = handle->Position();
    // Saved before the handles turn invisible, so that the end or cancelling of the sizing can
    // bring the former look back.
    FSavedShowMode = FShowMode;
    SetShowMode(smInvisible);
    FClipRect = VKHandles::VisibleClientArea(FControl->parentWidget());
    FSizingRect = TEdgeRect::FromRect(QRect(FControl->mapToGlobal(QPoint(0, 0)), FControl->size()));
    FSizing = true;
    ShowSizingRect();
    FOnStartSizeChanging.Call<TStartSizeChangeProc>(this);
}

void TControlHandles::HandleMouseMove(TCHandle *, const QPoint &globalPos)
{
    if (!FSizing || !FControl)
        return;
    // The cursor cannot leave the visible client area of the control's parent.
    const QPoint point(std::clamp(globalPos.x(), FClipRect.left(), FClipRect.right()),
                       std::clamp(globalPos.y(), FClipRect.top(), FClipRect.bottom()));
    TEdgeRect rect = VKHandles::DraggedRect(FSizingRect, FSizingHandle, point);
    // The callback may change the rectangle, for example to snap it. The comparison comes after
    // it, so mouse movement that leaves the adjusted rectangle the same causes no redraw and no
    // size notification.
    FOnValidateRect.Call<TValidateRectProc>(this, rect);
    if (rect == FSizingRect)
        return;
    FSizingRect = rect;
    ShowSizingRect();
    FOnSizeChanging.Call<TSizeChangeProc>(this, rect.Width(), rect.Height());
}

void TControlHandles::HandleMouseUp(TCHandle *)
{
    if (!FSizing)
        return;
    // Reset first, so the sizing is over even when the control was destroyed during the drag.
    FSizing = false;
    if (!FControl)
        return;
    TDesignOverlay::Of(FControl->window())->Clear(TDesignOverlay::lySizing);
    // A left edge dragged from 100 to 180 past a right edge at 150 becomes the span 150 to 180, so
    // the control lands on the other side of its fixed edge.
    const TEdgeRect rect = FSizingRect.Normalized();
    const QPoint topLeft = FControl->parentWidget()->mapFromGlobal(QPoint(rect.Left, rect.Top));
    // A control never ends up without width or height.
    const int width = std::max(1, rect.Width());
    const int height = std::max(1, rect.Height());
    ControlGeometry::SetBounds(FControl, topLeft.x(), topLeft.y(), width, height);
    // The handles are moved to the new bounds before they become visible again, and the callback
    // runs last, when control and handles agree.
    UpdatePositions();
    SetShowMode(FSavedShowMode);
    FOnSizeChanged.Call<TSizeChangeProc>(this, width, height);
}

// The control needs no restoring, as its bounds change only in HandleMouseUp. The handles forget
// their capture so that the button release still to come does not count as the end of a drag.
void TControlHandles::CancelSizing()
{
    if (!FSizing)
        return;
    FSizing = false;
    for (const QPointer<TCHandle> &handle : FHandles) {
        if (handle)
            handle->ForgetCapture();
    }
    if (FControl)
        TDesignOverlay::Of(FControl->window())->Clear(TDesignOverlay::lySizing);
    SetShowMode(FSavedShowMode);
}
