#pragma once

#include "moxframework_export.h"

#include "designer/VKHandles.h"
#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/DesignHook.h"
#include "platform/ui/Keys.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QPaintEvent;
class TVKFormDesigner;

/// The designer's broadcasts to its listeners (the open property editors).
enum TDesignMessageId : int {
    DesignMsgDelete = 2025,           ///< the Delete key: delete the selection
    DesignMsgModified = 2026,         ///< a control was moved or resized
    DesignMsgSelectionChanged = 2036, ///< the selection changed, or the root got the focus
    DesignMsgEditSQL = 1123,          ///< Alt+Space: edit the format's SQL
};

/// One broadcast: the selection (WParam) and the designer (LParam) where the
/// message carries them, nullptr otherwise.
struct TDesignMessage
{
    int Msg = 0;
    const QList<QWidget *> *Selection = nullptr;
    TVKFormDesigner *Designer = nullptr;
    int Result = 0;
};

/// A window that hears the designer's broadcasts while it is registered.
/// It leaves the registry when it is destroyed.
class MOXFRAMEWORK_EXPORT IDesignListener
{
public:
    virtual ~IDesignListener();
    virtual void DesignMessage(TDesignMessage &Message) = 0;
};

namespace VKDesigner {

/// Appends the listener (a listener is registered at most once: the last registered is last).
MOXFRAMEWORK_EXPORT void RegisterDesignListener(IDesignListener *Listener);
void UnregisterDesignListener(IDesignListener *Listener);
/// Delivers the message to every listener, from the last registered to the
/// first; a listener may unregister itself while it is called.
void BroadcastDesignMessage(int Msg, const QList<QWidget *> *Selection, TVKFormDesigner *Designer);

/// The grid step of the designer in pixels.
constexpr int GridStep = 8;
/// A value snapped to the grid step: the nearest multiple, halves to the even one.
MOXFRAMEWORK_EXPORT int SnapToGrid(int Value, int Step = GridStep);

/// The captions of the designer's own context menu items, in order ("-" separators).
MOXFRAMEWORK_EXPORT QStringList DesignerMenuCaptions();

} // namespace VKDesigner

/// The shift state of a double click, beside the keys and buttons of TShiftState.
constexpr TShiftStateFlag ssDouble = TShiftStateFlag(0x40);

/// The hook object of the runtime designer: root, selection, mouse and
/// keyboard editing, grid, context menu and broadcasts. While it is active
/// every event of the designed window passes through IsDesignMsg first: no
/// click reaches a control, key strokes reach the focused control after the
/// designer acted on them, and closing the window ends designing instead.
///
/// Positions X, Y of the mouse operations are global (screen) coordinates.
class MOXFRAMEWORK_EXPORT TVKFormDesigner : public QObject, public IDesignerHook
{
    Q_OBJECT

public:
    TVKFormDesigner();
    ~TVKFormDesigner() override;

    // ---- what the component and the property editor use

    QWidget *GetRoot() const { return FRoot; }
    void SetRoot(QWidget *Root) { FRoot = Root; }
    bool Active() const { return FActive; }
    /// True for a control owned by the root that is not selected yet.
    bool IsSelectable(QWidget *C) const;
    void ClearSelection();
    /// The control alone, made visible, when it is selectable; else nothing.
    void SelectComponent(QWidget *C);
    void AddSelection(QWidget *C);
    /// Broadcasts DesignMsgModified.
    void Modified();
    /// Base followed by the lowest number from 1 that no component of the root has.
    QString UniqueName(const QString &Base) const;
    /// The selected controls in order; the first is the reference for alignment.
    QList<QWidget *> Selection() const;
    TControlHandles *Handles() const { return FHandles.get(); }
    QMenu *DesignerMenu() const { return FDesignerMenu.get(); }
    /// The application's own context menu items, shown before the designer's.
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *Menu) { FPopupMenu = Menu; }
    /// Where the left or right button went down last (global coordinates).
    QPoint LastMousePos() const { return FLastMousePos; }
    bool Dragging() const { return FDragging; }
    bool Banding() const { return FBanding; }

    /// Called when the root asks to close; the component switches off.
    std::function<void()> OnCloseRequest;
    /// Called after every change of Active.
    std::function<void()> OnActiveChanged;

    // ---- overridable operations

    virtual void SetActive(bool Value);
    virtual void CloseRequest();
    virtual void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void KeyDown(quint16 &Key, TShiftState Shift);
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // ---- the context menu's actions

    void AlignToGrid();
    void BringToFront();
    void SendToBack();
    void AlignSelection();
    void SizeSelection();
    /// "編修完成(&C)": a close request to the root, which ends designing.
    void FinishEditing();

    bool IsDesignMsg(QWidget *Sender, QEvent *Event) override;

private:
    // Opens an update bracket and closes it on every path.
    class TUpdateBracket
    {
    public:
        explicit TUpdateBracket(TVKFormDesigner *designer) : m_designer(designer) { designer->BeginUpdate(); }
        ~TUpdateBracket()
        {
            if (m_designer)
                m_designer->EndUpdate();
        }
        TUpdateBracket(const TUpdateBracket &) = delete;
        TUpdateBracket &operator=(const TUpdateBracket &) = delete;

    private:
        QPointer<TVKFormDesigner> m_designer;
    };

    bool FilterMessage(QWidget *Sender, QEvent *Event);
    bool FilterRootMessage(QEvent *Event);
    bool IsKeyTarget(const QWidget *Sender) const;
    void BuildDesignerMenu();
    void ShowContextMenu(const QPoint &Global);
    void PaintGrid(QPaintEvent *Event);

    bool IsSelected(const QWidget *C) const;
    bool IsOwnedByRoot(const QWidget *C) const;
    QWidget *ContainerOf(QWidget *Sender) const;
    QWidget *SelectionContainerOf(const QWidget *C) const;
    void RemoveSelection(QWidget *C);
    void ReduceToContainerOf(const QWidget *C);
    void PurgeSelection();

    void ShowSelection();
    void HideSelection();
    void UpdateMarks();
    void DetachHandles();
    void AttachHandles(QWidget *C);

    void AbandonMouseModes();
    void StartBand(int X, int Y);
    void StartDrag(int X, int Y);
    void MoveSelection(int dx, int dy);
    void ResizeSelection(int dw, int dh);
    QPoint Confined(int X, int Y) const;
    TEdgeRect SnapRect(const TEdgeRect &Rect, const VKHandles::TMovedEdges &Edges) const;
    void ValidateHandleRect(QObject *Sender, TEdgeRect &Rect);
    /// The root exists and is not being destroyed.
    bool RootAlive() const;
    /// The root's overlay (made on first use); only while RootAlive.
    TDesignOverlay *Overlay() const;

    QPointer<QWidget> FRoot;
    bool FActive = false;
    QList<QPointer<QWidget>> FSelection;
    QList<QWidget *> FSelectionSnapshot;
    int FUpdateCount = 0;
    std::unique_ptr<TControlHandles> FHandles;
    bool FHandlesShown = false;
    bool FNewlySelected = false;
    bool FDragging = false;
    bool FFirstMovePending = false;
    QPoint FDragOrigin;
    QPoint FLastMousePos;
    QList<std::pair<TEdgeRect, QPointer<QWidget>>> FDragRects;
    QPointer<QWidget> FDragContainer;
    QRect FClipRect;
    bool FBanding = false;
    TEdgeRect FBandRect;
    QPointer<QWidget> FCurrentSender;
    QPointer<QMenu> FPopupMenu;
    std::unique_ptr<QMenu> FDesignerMenu;
    bool FCloseQueued = false;
};

/// The designer component: owns one hook object for its whole life and forwards to it.
class MOXFRAMEWORK_EXPORT TVKCustomDesigner : public QObject, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TVKCustomDesigner(TComponent *owner);
    /// Switches the designer off, then drops its reference to the hook.
    ~TVKCustomDesigner() override;

    /// The designed window; the options window sets it before switching on.
    void SetDesignRoot(QWidget *Form);
    bool Active() const;
    /// True: the root (the owner when none was set) gets the hook as its
    /// designer and designing starts; when the root refuses the hook nothing
    /// happens. False: designing ends. OnActiveChanged follows every change.
    void SetActive(bool Value);
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *Menu);
    TVKFormDesigner *Designer() const { return FDesigner.get(); }

protected:
    virtual void ActiveChanged() {}

private:
    std::shared_ptr<TVKFormDesigner> FDesigner;
};

/// The designer as the options window places it: publishes Active and
/// OnActiveChanged (TNotifyEvent).
class MOXFRAMEWORK_EXPORT TVKDesigner : public TVKCustomDesigner
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TMethod OnActiveChanged READ OnActiveChanged WRITE SetOnActiveChanged)

public:
    explicit TVKDesigner(TComponent *owner);
    ~TVKDesigner() override;

    TMethod OnActiveChanged() const { return FOnActiveChanged; }
    void SetOnActiveChanged(const TMethod &m) { FOnActiveChanged = m; }

protected:
    void ActiveChanged() override;

private:
    TMethod FOnActiveChanged;
};
