/*
 * Lets the user edit a live form: while designing is on, events of the root and its controls pass
 * through IsDesignMsg to FilterMessage, which turns them into selecting, dragging, band selecting,
 * key moves and the context menu. TVKCustomDesigner owns the hook object TVKFormDesigner, installs
 * it on the root and switches it on and off. A press chooses the mode, moves only shift outlines
 * or the band, and the release changes the controls or the selection. Mouse positions, outlines
 * and marks are in global coordinates. Results go to the registered listeners as broadcast
 * messages, with selection changes held back until the outermost update bracket closes.
 */
#include "designer/VKDesigner.h"

#include "platform/core/Application.h"
#include "platform/reports/QRBands.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// ---- listeners ---------------------------------------------------------------------

namespace {

// The four arrow codes are consecutive, and KeyDown relies on that for its range test.
constexpr quint16 VK_LEFT = 37;
constexpr quint16 VK_UP = 38;
constexpr quint16 VK_RIGHT = 39;
constexpr quint16 VK_DOWN = 40;
constexpr quint16 VK_DELETE = 46;

// The list is created on first use, so a listener may register while other static objects are
// still being built.
QList<IDesignListener *> &Listeners()
{
    static QList<IDesignListener *> listeners;
    return listeners;
}

QRect GlobalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

// A listener leaves the list as it dies, so no broadcast meets a dangling pointer.
IDesignListener::~IDesignListener()
{
    VKDesigner::UnregisterDesignListener(this);
}

namespace VKDesigner {

// Removing first keeps a listener in the list once. Registering again moves it to the end, and
// since broadcasts run backwards it is then told first.
void RegisterDesignListener(IDesignListener *Listener)
{
    Listeners().removeAll(Listener);
    Listeners().append(Listener);
}

void UnregisterDesignListener(IDesignListener *Listener)
{
    Listeners().removeAll(Listener);
}

void BroadcastDesignMessage(int Msg, const QList<QWidget *> *Selection, TVKFormDesigner *Designer)
{
    QList<IDesignListener *> &listeners = Listeners();
    // Walking from the end lets a listener unregister itself during the call. With three
    // listeners, the one at index 2 leaves two behind, i stays 2, and the next step goes to index
    // 1.
    for (qsizetype i = listeners.size() - 1; i >= 0; --i) {
        TDesignMessage message{Msg, Selection, Designer, 0};
        listeners[i]->DesignMessage(message);
        // A listener may have unregistered itself.
        i = std::min(i, listeners.size());
    }
}

// Step must not be 0. With a step of 8, 12 is one and a half steps and becomes 16, while 20 is two
// and a half steps and becomes 16 too.
int SnapToGrid(int Value, int Step)
{
    // The default rounding mode takes halves to the even neighbour.
    return Step * int(std::nearbyint(double(Value) / Step));
}

QStringList DesignerMenuCaptions()
{
    return {u"對齊格線(&G)"_s,
            u"提至上一層(&F)"_s,
            u"移至下一層(&B)"_s,
            u"-"_s,
            u"元件對齊(&A)..."_s,
            u"大小(&S)..."_s,
            u"-"_s,
            u"編修完成(&C)"_s,
            u"-"_s};
}

} // namespace VKDesigner

// ---- update brackets -------------------------------------------------------------

void TVKFormDesigner::BeginUpdate()
{
    // Only the outermost bracket takes the snapshot, so nested calls are compared with the state
    // before all of them.
    if (FUpdateCount == 0)
        FSelectionSnapshot = Selection();
    ++FUpdateCount;
}

void TVKFormDesigner::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    // Inner brackets just count down, and an inactive designer sends nothing, so switching off
    // does not announce its emptied selection.
    if (--FUpdateCount > 0 || !FActive)
        return;
    const QList<QWidget *> selection = Selection();
    // Equal size plus membership makes this a comparison of sets: the same controls in another
    // order are no change.
    const bool same = selection.size() == FSelectionSnapshot.size()
                      && std::all_of(selection.begin(), selection.end(),
                                     [this](QWidget *w) { return FSelectionSnapshot.contains(w); });
    if (!same)
        VKDesigner::BroadcastDesignMessage(DesignMsgSelectionChanged, &selection, this);
}

// ---- the hook --------------------------------------------------------------------------

TVKFormDesigner::TVKFormDesigner() : FDesignerMenu(std::make_unique<QMenu>())
{
    BuildDesignerMenu();
}

TVKFormDesigner::~TVKFormDesigner()
{
    // The hook is removed only while it is still this object; another designer may have taken the
    // root since.
    if (FRoot && DesignHook::Designer(FRoot) == this)
        DesignHook::SetDesigner(FRoot, nullptr);
}

// The guarded pointer covers a root that is gone, IsDestroying one whose destruction has begun. A
// root that is no component counts as alive while the pointer holds.
bool TVKFormDesigner::RootAlive() const
{
    const TComponent *root = AsComponent(FRoot.data());
    return FRoot && (!root || !root->IsDestroying());
}

TDesignOverlay *TVKFormDesigner::Overlay() const
{
    return TDesignOverlay::Of(FRoot);
}

// Controls destroyed since they were selected are left out here but stay in FSelection until
// PurgeSelection, so code that counts FSelection purges first.
QList<QWidget *> TVKFormDesigner::Selection() const
{
    QList<QWidget *> selection;
    for (const QPointer<QWidget> &w : FSelection) {
        if (w)
            selection.append(w);
    }
    return selection;
}

void TVKFormDesigner::PurgeSelection()
{
    FSelection.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
}

bool TVKFormDesigner::IsSelected(const QWidget *C) const
{
    return C && std::any_of(FSelection.begin(), FSelection.end(), [C](const QPointer<QWidget> &w) { return w == C; });
}

bool TVKFormDesigner::IsOwnedByRoot(const QWidget *C) const
{
    const TComponent *component = AsComponent(C);
    return component && FRoot && component->Owner() == AsComponent(FRoot.data());
}

// The root, controls that belong to another owner and controls already selected are refused. The
// last point makes AddSelection harmless for a repeated control, and is why SelectComponent clears
// before it asks.
bool TVKFormDesigner::IsSelectable(QWidget *C) const
{
    return C && C != FRoot && !IsSelected(C) && IsOwnedByRoot(C);
}

QString TVKFormDesigner::UniqueName(const QString &Base) const
{
    const TComponent *root = AsComponent(FRoot.data());
    // The lowest free number wins: with Base1 and Base3 taken, the result is Base2. Without a root
    // component there is nothing to clash with, and 1 is used.
    for (int number = 1;; ++number) {
        const QString name = Base + QString::number(number);
        if (!root || !root->FindComponent(name))
            return name;
    }
}

// The designer field of this message is null, so a listener must not read it without a check.
void TVKFormDesigner::Modified()
{
    const QList<QWidget *> selection = Selection();
    VKDesigner::BroadcastDesignMessage(DesignMsgModified, &selection, nullptr);
}

// ---- switching ---------------------------------------------------------------------------

void TVKFormDesigner::SetActive(bool Value)
{
    // Switching on without a root is ignored, as is a repeated state. The caller installs the hook
    // beforehand; see TVKCustomDesigner::SetActive.
    if (Value == FActive || (Value && !FRoot))
        return;
    if (Value) {
        {
            TUpdateBracket bracket(this);
            FActive = true;
            FHandles = std::make_unique<TControlHandles>(nullptr);
            FHandles->SetOnValidateRect(TMethod::Bind(this, &TVKFormDesigner::ValidateHandleRect));
            FHandles->SetOnSizeChanged(TMethod::FromCallable<TControlHandles::TSizeChangeProc>(
                this, "sizeChanged", [this](QObject *, int, int) { Modified(); }));
            // In design state a report shows its bands stacked in the order they print.
            if (const TComponent *root = AsComponent(FRoot.data())) {
                for (TComponent *component : root->ComponentList()) {
                    if (auto *report = qobject_cast<TQuickRep *>(component->Self()))
                        report->ArrangeBands();
                }
            }
            FRoot->show();
            FRoot->activateWindow();
            if (OnActiveChanged)
                OnActiveChanged();
        }
        // OnActiveChanged ran just before, and the root may be gone by now.
        if (FRoot)
            FRoot->update();
        return;
    }
    {
        TUpdateBracket bracket(this);
        // These two still use the handles and the overlay, so they come before either is
        // destroyed, and while FActive is still true so that the marks are really cleared.
        ClearSelection();
        AbandonMouseModes();
        FHandles.reset();
        if (FRoot) {
            // A root already in destruction is left to delete its own children.
            if (RootAlive())
                delete FRoot->findChild<TDesignOverlay *>(QString(), Qt::FindDirectChildrenOnly);
            if (DesignHook::Designer(FRoot) == this)
                DesignHook::SetDesigner(FRoot, nullptr);
        }
        FActive = false;
        if (OnActiveChanged)
            OnActiveChanged();
    }
    // The handler may have freed the root.
    if (RootAlive())
        FRoot->update();
    // The root is forgotten, so switching on again needs a new SetRoot.
    FRoot = nullptr;
}

void TVKFormDesigner::CloseRequest()
{
    if (OnCloseRequest)
        OnCloseRequest();
}

// ---- selection ---------------------------------------------------------------------------

void TVKFormDesigner::DetachHandles()
{
    if (!FHandles)
        return;
    FHandles->SetVisible(false);
    FHandles->SetControl(nullptr);
}

void TVKFormDesigner::AttachHandles(QWidget *C)
{
    if (!FHandles)
        return;
    FHandles->SetControl(C);
    FHandles->SetVisible(true);
    FHandles->SetShowMode(smActive);
    FHandles->SetHandlesEnabled(true);
    FHandlesShown = true;
}

void TVKFormDesigner::UpdateMarks()
{
    // The overlay belongs to a living root, so nothing is drawn for an inactive designer or a
    // dying window.
    if (!FActive || !RootAlive())
        return;
    QList<TEdgeRect> marks;
    const QList<QWidget *> selection = Selection();
    // Marks are for two or more controls, as a single one has the sizing handles. With fewer, the
    // empty list below wipes marks left from before.
    if (selection.size() > 1) {
        for (const QWidget *control : selection) {
            if (!control->isVisible())
                continue;
            const QRect r = GlobalRect(control);
            const int w = r.width();
            const int h = r.height();
            // Eight squares of 4 by 4 pixels at the corners and edge middles. A control of 100 by
            // 20 gets them at x 0, 48 and 96 and at y 0, 8 and 16.
            const QPoint offsets[] = {
                {0, 0},     {(w - 4) / 2, 0},     {w - 4, 0},    {0, (h - 4) / 2}, {w - 4, (h - 4) / 2},
                {0, h - 4}, {(w - 4) / 2, h - 4}, {w - 4, h - 4}};
            for (const QPoint &offset : offsets)
                marks.append(TEdgeRect::FromRect(QRect(r.topLeft() + offset, QSize(4, 4))));
        }
    }
    Overlay()->SetRects(TDesignOverlay::lyMarks, marks);
}

void TVKFormDesigner::ShowSelection()
{
    const QList<QWidget *> selection = Selection();
    if (selection.size() == 1)
        AttachHandles(selection.first());
    UpdateMarks();
}

void TVKFormDesigner::HideSelection()
{
    if (FHandles)
        FHandles->SetVisible(false);
    if (FActive && RootAlive())
        Overlay()->Clear(TDesignOverlay::lyMarks);
}

void TVKFormDesigner::ClearSelection()
{
    TUpdateBracket bracket(this);
    DetachHandles();
    FSelection.clear();
    FHandlesShown = false;
    FNewlySelected = false;
    UpdateMarks();
}

// The old selection goes in any case, so passing null, the root or a foreign control just clears
// it. The bracket merges clearing and selecting into at most one message.
void TVKFormDesigner::SelectComponent(QWidget *C)
{
    TUpdateBracket bracket(this);
    ClearSelection();
    if (!IsSelectable(C))
        return;
    C->setVisible(true);
    FSelection.append(C);
    ShowSelection();
}

// The first control gets the handles. From the second on they are detached, because they hold one
// control, and the marks take over.
void TVKFormDesigner::AddSelection(QWidget *C)
{
    if (!IsSelectable(C))
        return;
    TUpdateBracket bracket(this);
    PurgeSelection();
    if (FSelection.isEmpty()) {
        FSelection.append(C);
        AttachHandles(C);
        return;
    }
    DetachHandles();
    FSelection.append(C);
    UpdateMarks();
}

void TVKFormDesigner::RemoveSelection(QWidget *C)
{
    if (!IsSelected(C))
        return;
    TUpdateBracket bracket(this);
    DetachHandles();
    FSelection.removeIf([C](const QPointer<QWidget> &w) { return w == C || w.isNull(); });
    // Back at one control, the handles return and UpdateMarks below removes the marks.
    if (FSelection.size() == 1)
        AttachHandles(FSelection.first());
    UpdateMarks();
}

QWidget *TVKFormDesigner::SelectionContainerOf(const QWidget *C) const
{
    QWidget *parent = C ? C->parentWidget() : nullptr;
    return parent ? parent : FRoot.data();
}

// Keeps the selected controls that have the same parent as C, and drops dead entries on the way.
void TVKFormDesigner::ReduceToContainerOf(const QWidget *C)
{
    const QWidget *container = SelectionContainerOf(C);
    TUpdateBracket bracket(this);
    FSelection.removeIf([&](const QPointer<QWidget> &w) { return w.isNull() || SelectionContainerOf(w) != container; });
}

// Finds the nearest band, report or the root, starting with Sender itself, so a band is its own
// container. The walk stops at a window border and then falls back to the root.
QWidget *TVKFormDesigner::ContainerOf(QWidget *Sender) const
{
    for (QWidget *w = Sender; w; w = w->parentWidget()) {
        if (w == FRoot || qobject_cast<TQRCustomBand *>(w) || qobject_cast<TQuickRep *>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return FRoot;
}

// ---- mouse --------------------------------------------------------------------------------

QPoint TVKFormDesigner::Confined(int X, int Y) const
{
    // An empty rectangle means no limit, which is the state outside a drag or band.
    if (FClipRect.isEmpty())
        return {X, Y};
    return {std::clamp(X, FClipRect.left(), FClipRect.right()), std::clamp(Y, FClipRect.top(), FClipRect.bottom())};
}

TEdgeRect TVKFormDesigner::SnapRect(const TEdgeRect &Rect, const VKHandles::TMovedEdges &Edges) const
{
    // Snapped in the root's client coordinates.
    const QPoint origin = FRoot ? FRoot->mapToGlobal(QPoint(0, 0)) : QPoint();
    // The grid starts at the root's corner, not the screen's. With a step of 8 and the root at x
    // 103, a left edge at 120 is 17 inside, snaps to 16 and returns as 119.
    TEdgeRect local = Rect.Translated(-origin.x(), -origin.y());
    using VKDesigner::SnapToGrid;
    if (Edges.Left)
        local.Left = SnapToGrid(local.Left);
    if (Edges.Top)
        local.Top = SnapToGrid(local.Top);
    if (Edges.Right)
        local.Right = SnapToGrid(local.Right);
    if (Edges.Bottom)
        local.Bottom = SnapToGrid(local.Bottom);
    return local.Translated(origin.x(), origin.y());
}

void TVKFormDesigner::ValidateHandleRect(QObject *, TEdgeRect &Rect)
{
    // Only the edges the dragged handle moves snap to the grid.
    if (FHandles && FHandles->Sizing())
        Rect = SnapRect(Rect, VKHandles::MovedEdges(FHandles->SizingHandle()));
}

void TVKFormDesigner::AbandonMouseModes()
{
    // Controls move in MouseUp alone, so dropping the outlines here cancels the drag without
    // anything to undo.
    if (FDragging) {
        FDragging = false;
        FDragRects.clear();
        if (RootAlive())
            Overlay()->Clear(TDesignOverlay::lyOutlines);
        if (FHandles && FHandles->Control())
            FHandles->SetShowMode(smActive);
        UpdateMarks();
    }
    if (FBanding) {
        FBanding = false;
        if (RootAlive())
            Overlay()->Clear(TDesignOverlay::lyBand);
    }
    FClipRect = QRect();
}

void TVKFormDesigner::StartBand(int X, int Y)
{
    // The clip must be set first, because Confined uses it for the start point.
    FClipRect = VKHandles::VisibleClientArea(FDragContainer);
    const QPoint start = Confined(X, Y);
    FBandRect = {start.x(), start.y(), start.x(), start.y()};
    FBanding = true;
}

// Records where each selected control stands on screen. MouseMove shifts these copies, and MouseUp
// compares them with the controls.
void TVKFormDesigner::StartDrag(int X, int Y)
{
    FDragging = true;
    FClipRect = VKHandles::VisibleClientArea(FDragContainer);
    FDragRects.clear();
    for (QWidget *control : Selection())
        FDragRects.append({TEdgeRect::FromRect(GlobalRect(control)), control});
    FFirstMovePending = true;
    FDragOrigin = QPoint(X, Y);
}

void TVKFormDesigner::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // FilterMessage stores the receiving control just before it calls this.
    QWidget *sender = FCurrentSender;
    FLastMousePos = QPoint(X, Y);
    TUpdateBracket bracket(this);
    PurgeSelection();
    if (Button == Qt::RightButton) {
        AbandonMouseModes();
        // A right click moves a single selection to the clicked control, so that the menu applies
        // to it; on the root it clears the selection. A multiple selection shrinks to the controls
        // beside the clicked one. An empty selection stays empty.
        if (FSelection.size() == 1) {
            SelectComponent(sender);
        } else if (FSelection.size() >= 2) {
            ReduceToContainerOf(sender);
            DetachHandles();
            if (FSelection.size() == 1)
                AttachHandles(FSelection.first());
            UpdateMarks();
        }
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    // With nothing selected there is nothing to extend or remove, so Shift counts as a plain
    // click.
    if (FSelection.isEmpty())
        Shift &= ~TShiftState(ssShift);
    FDragContainer = sender ? ContainerOf(sender) : FRoot.data();
    const bool shift = Shift.testFlag(ssShift);
    const bool ctrl = Shift.testFlag(ssCtrl);
    const bool plainDouble = Shift.testFlag(ssDouble) && !shift;
    // A plain click on a selected control keeps the whole selection, so a group can be dragged by
    // any member. A click elsewhere starts afresh, and Ctrl clears in either case.
    if ((!plainDouble && !shift && !IsSelected(sender)) || ctrl)
        ClearSelection();
    if (plainDouble)
        return;
    // Ctrl allows a band to start on top of a control. Shift on the root gets here without
    // clearing, so that band adds to the selection.
    if (!sender || ctrl || sender == FRoot) {
        StartBand(X, Y);
        return;
    }
    if (IsSelected(sender) && shift) {
        // Without Shift a nonempty selection at this point already contains the sender, so
        // AddSelection does nothing and the group is ready to drag. With Shift it adds the sender.
        RemoveSelection(sender);
    } else if (!FSelection.isEmpty()) {
        AddSelection(sender);
        FNewlySelected = false;
        ShowSelection();
        // A single selected control is being dragged: its handles stay out of the way.
        if (FSelection.size() == 1 && FHandles)
            FHandles->SetShowMode(smInvisible);
    } else if (IsSelectable(sender)) {
        // Handles are not attached yet, as they would be in the way of the drag; FNewlySelected
        // tells MouseUp to attach them.
        FSelection.append(sender);
        FNewlySelected = true;
    }
    // ContainerOf gives a band or report itself. When that is what is dragged, it must be confined
    // to its parent, not to its own area.
    if (sender == FDragContainer && sender != FRoot)
        FDragContainer = sender->parentWidget() ? sender->parentWidget() : FRoot.data();
    // A Shift click changes the selection and never drags. The selection is empty when the sender
    // cannot be selected.
    if (shift || FSelection.isEmpty())
        return;
    StartDrag(X, Y);
}

void TVKFormDesigner::MouseMove(TShiftState, int X, int Y)
{
    if (FBanding) {
        const QPoint to = Confined(X, Y);
        // Left and Top hold the start corner, Right and Bottom the pointer. Dragging up or left
        // leaves the rectangle inverted until MouseUp normalizes it.
        const TEdgeRect band = SnapRect({FBandRect.Left, FBandRect.Top, to.x(), to.y()}, {true, true, true, true});
        if (band != FBandRect) {
            FBandRect = band;
            Overlay()->SetRects(TDesignOverlay::lyBand, {FBandRect});
        }
        return;
    }
    if (!FDragging)
        return;
    const QPoint to = Confined(X, Y);
    // The distance is snapped, not the position, so controls off the grid keep their offset and a
    // group keeps its spacing.
    const int dx = VKDesigner::SnapToGrid(to.x() - FDragOrigin.x());
    const int dy = VKDesigner::SnapToGrid(to.y() - FDragOrigin.y());
    if (dx == 0 && dy == 0)
        return;
    FFirstMovePending = false;
    QList<TEdgeRect> outlines;
    for (auto &[outline, control] : FDragRects) {
        outline = outline.Translated(dx, dy);
        outlines.append(outline);
    }
    Overlay()->SetRects(TDesignOverlay::lyOutlines, outlines, FClipRect);
    // The origin advances by the snapped distance, which carries the remainder over. With a step
    // of 8, a move from 100 to 107 shifts by 8 and sets the origin to 108; a pointer at 110 then
    // shifts nothing.
    FDragOrigin += QPoint(dx, dy);
}

void TVKFormDesigner::MouseUp(Qt::MouseButton Button, TShiftState, int X, int Y)
{
    TUpdateBracket bracket(this);
    const QPoint snapped(VKDesigner::SnapToGrid(X), VKDesigner::SnapToGrid(Y));
    if (FBanding) {
        FBanding = false;
        Overlay()->Clear(TDesignOverlay::lyBand);
        FClipRect = QRect();
        const QRect band = FBandRect.Normalized().ToRect();
        DetachHandles();
        if (FDragContainer) {
            const QList<QWidget *> children =
                FDragContainer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            // Touching the band is enough; a control need not lie inside it. Only direct children
            // of the container are taken, and those already selected are skipped by IsSelectable.
            for (QWidget *child : children) {
                if (!child->isHidden() && GlobalRect(child).intersects(band) && IsSelectable(child))
                    FSelection.append(child);
            }
        }
        ShowSelection();
    } else if (FDragging) {
        FDragging = false;
        FClipRect = QRect();
        Overlay()->Clear(TDesignOverlay::lyOutlines);
        bool moved = false;
        for (const auto &[outline, control] : std::as_const(FDragRects)) {
            if (!control)
                continue;
            // The difference of two screen positions is also the distance in the parent's
            // coordinates, so it can be added to pos().
            const QPoint delta = QPoint(outline.Left, outline.Top) - GlobalRect(control).topLeft();
            if (delta.isNull())
                continue;
            control->move(control->pos() + delta);
            moved = true;
        }
        FDragRects.clear();
        PurgeSelection();
        if (FSelection.size() == 1) {
            // This is the attachment MouseDown put off. A control that was selected before just
            // gets its handles back in active mode.
            if (FNewlySelected) {
                AttachHandles(FSelection.first());
                FNewlySelected = false;
            }
            if (FHandles) {
                FHandles->SetShowMode(smActive);
                FHandles->UpdatePositions();
            }
        }
        UpdateMarks();
        // A click without movement reports no change.
        if (moved)
            Modified();
    }
    if (Button == Qt::RightButton)
        ShowContextMenu(snapped);
}

// ---- keyboard --------------------------------------------------------------------------------

void TVKFormDesigner::MoveSelection(int dx, int dy)
{
    for (QWidget *control : Selection())
        ControlGeometry::SetBounds(control, control->x() + dx, control->y() + dy, control->width(), control->height());
}

void TVKFormDesigner::ResizeSelection(int dw, int dh)
{
    // A control never shrinks below one pixel in either direction.
    for (QWidget *control : Selection())
        control->resize(std::max(1, control->width() + dw), std::max(1, control->height() + dh));
}

void TVKFormDesigner::KeyDown(quint16 &Key, TShiftState Shift)
{
    // Keys are ignored while a bracket is open or the mouse is dragging, banding or sizing, as
    // they would change controls whose outlines are already recorded.
    if (FUpdateCount > 0 || FDragging || FBanding || (FHandles && FHandles->Sizing()))
        return;
    const TShiftState keys = Shift & (TShiftState(ssShift) | ssCtrl | ssAlt);
    if (Key == VK_DELETE) {
        const QList<QWidget *> selection = Selection();
        // The designer deletes nothing itself; the listeners decide what happens to the selection.
        VKDesigner::BroadcastDesignMessage(DesignMsgDelete, &selection, this);
        return;
    }
    if (Key == Keys::VK_SPACE && keys == TShiftState(ssAlt)) {
        // Taken by the designer: a dialog opened from a key must not see the key again.
        Key = 0;
        VKDesigner::BroadcastDesignMessage(DesignMsgEditSQL, nullptr, nullptr);
        return;
    }
    if (Key < VK_LEFT || Key > VK_DOWN)
        return;
    const int dx = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : 0;
    const int dy = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : 0;
    const bool shift = keys.testFlag(ssShift);
    const bool ctrl = keys.testFlag(ssCtrl);
    // Ctrl moves by one pixel, Ctrl with Shift by one grid step, and Shift alone resizes by one
    // pixel. A plain arrow leaves without a change and without a message.
    if (ctrl && shift)
        MoveSelection(dx * VKDesigner::GridStep, dy * VKDesigner::GridStep);
    else if (ctrl)
        MoveSelection(dx, dy);
    else if (shift)
        ResizeSelection(dx, dy);
    else
        return;
    if (FHandles)
        FHandles->UpdatePositions();
    UpdateMarks();
    Modified();
}

// ---- the message filter -----------------------------------------------------------------------

void TVKFormDesigner::PaintGrid(QPaintEvent *Event)
{
    // One strip of the grid, repeated across the area keeping its phase.
    const int height = std::max(1, FRoot->height());
    QPixmap strip(VKDesigner::GridStep, height);
    strip.fill(FRoot->palette().color(FRoot->backgroundRole()));
    {
        QPainter stripPainter(&strip);
        stripPainter.setPen(Qt::black);
        for (int y = 0; y < height; y += VKDesigner::GridStep)
            stripPainter.drawPoint(0, y);
    }
    QPainter painter(FRoot);
    // The third argument is the offset into the pattern. Starting it at the painted area's corner
    // keeps the dots in place when just a part is repainted.
    painter.drawTiledPixmap(Event->rect(), strip, Event->rect().topLeft());
}

// True means the event ends here; on false FilterMessage goes on to its general handling of the
// same event.
bool TVKFormDesigner::FilterRootMessage(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::FocusIn:
    case QEvent::WindowActivate: {
        // Sent even without a change, so that listeners serving several designers learn which one
        // is now in use.
        const QList<QWidget *> selection = Selection();
        VKDesigner::BroadcastDesignMessage(DesignMsgSelectionChanged, &selection, this);
        return Event->type() == QEvent::FocusIn;
    }
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        AbandonMouseModes();
        return Event->type() == QEvent::FocusOut;
    case QEvent::Paint:
        PaintGrid(static_cast<QPaintEvent *>(Event));
        return true;
    case QEvent::Close:
        // Closing ends designing and the window stays open. The switch-off
        // runs from the event loop, so that its handler may free the window.
        Event->ignore();
        // Further close events before the queued call has run add no second request. With this
        // object as the context, the call is dropped if the designer is destroyed first.
        if (!FCloseQueued) {
            FCloseQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FCloseQueued = false;
                    CloseRequest();
                },
                Qt::QueuedConnection);
        }
        return true;
    case QEvent::KeyPress:
        // Returning true keeps this key from KeyDown, which would broadcast the deletion a second
        // time.
        if (IsKeyTarget(FRoot) && Keys::VirtualKey(*static_cast<QKeyEvent *>(Event)) == VK_DELETE) {
            const QList<QWidget *> selection = Selection();
            VKDesigner::BroadcastDesignMessage(DesignMsgDelete, &selection, this);
            return true;
        }
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        // The user moved or sized the designed window.
        if (Event->spontaneous())
            Modified();
        // The handles and marks use screen positions, so they must follow whenever the root moves,
        // also when code moved it.
        if (FHandles)
            FHandles->UpdatePositions();
        UpdateMarks();
        return false;
    default:
        return false;
    }
}

bool TVKFormDesigner::IsKeyTarget(const QWidget *Sender) const
{
    // A key the focused control leaves travels on to its parents: the
    // designer acts on it once, where it was first delivered.
    const QWidget *focus = QApplication::focusWidget();
    // With the focus inside the root, only the focused control counts. Otherwise the root itself
    // takes the key.
    return focus && FRoot->isAncestorOf(focus) ? Sender == focus : Sender == FRoot;
}

bool TVKFormDesigner::FilterMessage(QWidget *Sender, QEvent *Event)
{
    // MouseDown reads this, so it must be set before the dispatch below.
    FCurrentSender = Sender;
    const TComponent *component = AsComponent(Sender);
    // A control in destruction handles its own last events.
    if (!FActive || (component && component->IsDestroying()))
        return false;
    const QEvent::Type type = Event->type();
    if (Sender != FRoot
        && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
        // The control already has its new geometry: the handles follow it.
        if (FHandles && FHandles->Control() == Sender)
            FHandles->UpdatePositions();
        // The control needs these events itself, so they are observed and not consumed.
        return false;
    }
    if (Sender == FRoot && FilterRootMessage(Event))
        return true;
    switch (type) {
    case QEvent::KeyPress: {
        if (!IsKeyTarget(Sender))
            return false;
        const auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Escape && FHandles && FHandles->Sizing()) {
            FHandles->CancelSizing();
            return true;
        }
        // KeyDown takes the code by reference and sets it to 0 to claim the key, which the
        // comparison below detects.
        quint16 vk = Keys::VirtualKey(*key);
        KeyDown(vk, Keys::ShiftState(*key));
        // The key still reaches the focused control unless KeyDown cleared it.
        if (vk == 0 && Keys::VirtualKey(*key) != 0) {
            Event->accept();
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent *>(Event)->globalPosition().toPoint();
        MouseMove({}, at.x(), at.y());
        Event->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        const QPoint at = mouse->globalPosition().toPoint();
        TShiftState shift;
        if (mouse->modifiers().testFlag(Qt::ShiftModifier))
            shift |= ssShift;
        if (mouse->modifiers().testFlag(Qt::ControlModifier))
            shift |= ssCtrl;
        if (mouse->modifiers().testFlag(Qt::AltModifier))
            shift |= ssAlt;
        Event->accept();
        const Qt::MouseButton button = mouse->button();
        // Other buttons are swallowed, so the designed control does not react to them.
        if (button != Qt::LeftButton && button != Qt::RightButton)
            return true;
        // Qt sends a double click in place of the second press, so it is passed on as a press with
        // ssDouble. A right double click does nothing until its release.
        if (type == QEvent::MouseButtonRelease)
            MouseUp(button, shift, at.x(), at.y());
        else if (type == QEvent::MouseButtonPress)
            MouseDown(button, shift, at.x(), at.y());
        else if (button == Qt::LeftButton)
            MouseDown(button, shift | ssDouble, at.x(), at.y());
        return true;
    }
    case QEvent::ContextMenu:
        // The designer's own menu opens at the right button's release.
        return true;
    default:
        return false;
    }
}

// Exceptions are reported here because they must not travel through Qt's event dispatch. The
// control then gets the event as if it had not been filtered.
bool TVKFormDesigner::IsDesignMsg(QWidget *Sender, QEvent *Event)
{
    try {
        return FilterMessage(Sender, Event);
    } catch (...) {
        Application()->HandleException(this);
        return false;
    }
}

// ---- the component -----------------------------------------------------------------------------

TVKCustomDesigner::TVKCustomDesigner(TComponent *owner)
    : QObject(nullptr), TComponent(this, owner), FDesigner(std::make_shared<TVKFormDesigner>())
{
    // Both callbacks capture this object, while the hook is shared and may outlive it for a
    // moment; the destructor therefore clears them.
    FDesigner->OnCloseRequest = [this] { SetActive(false); };
    FDesigner->OnActiveChanged = [this] { ActiveChanged(); };
}

TVKCustomDesigner::~TVKCustomDesigner()
{
    // Switching off comes first, while the callbacks are still set. When a derived destructor has
    // already done it, this call returns at once.
    SetActive(false);
    FDesigner->OnCloseRequest = nullptr;
    FDesigner->OnActiveChanged = nullptr;
}

void TVKCustomDesigner::SetDesignRoot(QWidget *Form)
{
    FDesigner->SetRoot(Form);
}

bool TVKCustomDesigner::Active() const
{
    return FDesigner->Active();
}

void TVKCustomDesigner::SetActive(bool Value)
{
    if (Value == FDesigner->Active())
        return;
    // The hook stays alive while it switches, whatever the handlers free.
    const std::shared_ptr<TVKFormDesigner> designer = FDesigner;
    if (Value) {
        // Without an explicit root the owner's widget is designed. An owner that is no widget
        // gives null, and the designer stays off.
        if (!designer->GetRoot() && Owner())
            designer->SetRoot(qobject_cast<QWidget *>(Owner()->Self()));
        QWidget *root = designer->GetRoot();
        // The hook must be in place before designing starts; if it is refused, nothing is switched
        // on.
        if (!root || !DesignHook::SetDesigner(root, designer.get()))
            return;
        designer->SetActive(true);
        return;
    }
    // The hook is taken off first, so the events caused by the switch-off no longer pass through
    // the designer.
    if (QWidget *root = designer->GetRoot())
        DesignHook::SetDesigner(root, nullptr);
    designer->SetActive(false);
}

QMenu *TVKCustomDesigner::PopupMenu() const
{
    return FDesigner->PopupMenu();
}

void TVKCustomDesigner::SetPopupMenu(QMenu *Menu)
{
    FDesigner->SetPopupMenu(Menu);
}

TVKDesigner::TVKDesigner(TComponent *owner) : TVKCustomDesigner(owner) {}

TVKDesigner::~TVKDesigner()
{
    // Switched off here, so that OnActiveChanged still hears of it.
    SetActive(false);
}

void TVKDesigner::ActiveChanged()
{
    FOnActiveChanged.Call<TNotifyEvent>(this);
}
