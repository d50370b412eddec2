#pragma once

#include "moxframework_export.h"

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Keys.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

/// The shared tool bar frame of the windows: holds the user's rights and a
/// state, hands every action request to OnAction (disabled meanwhile, so a
/// second click cannot start a second action), passes the keys its owner
/// gives it to OnKeyDown, and lays out controls in a row.
class MOXFRAMEWORK_EXPORT TfraToolbar : public QFrame, public TComponent
{
    Q_OBJECT
    MOX_CONTROL_PROPERTIES
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(TMethod OnAction READ OnAction WRITE SetOnAction)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)

public:
    /// OnAction: an action request with its code.
    using TToolbarActionEvent = void(QObject *Sender, int Code);

    /// The state value that re-applies the current state; never stored.
    static constexpr quint8 ReapplyState = 3;

    /// A control of a row arranged by ArrangeLists.
    struct TToolbarItem
    {
        QString Name;
        QPointer<QWidget> Control;
    };

    explicit TfraToolbar(TComponent *owner, QWidget *parent = nullptr);
    ~TfraToolbar() override;

    quint8 ToolbarState() const { return FToolbarState; }
    quint16 Rights() const { return FRights; }
    qint32 LayoutValue() const { return FLayoutValue; }
    quint8 Flag() const { return FFlag; }

    /// Stores the flag.
    virtual void SetFlag(quint8 flag);
    /// Stores the state unless it is ReapplyState.
    virtual void SetState(quint8 state);
    /// Stores the rights (the rights word of the user), then re-applies the state.
    virtual void SetRights(quint16 rights);
    /// Stores the value, then re-applies the state.
    virtual void SetLayoutValue(qint32 value);
    /// Calls OnAction with the sender and the code, when it is set. A sender
    /// that is a tool bar is disabled meanwhile and enabled again afterwards,
    /// also when the action raises.
    virtual void DoAction(QObject *sender, int code);

    /// Re-applies the current state, then arranges the item lists.
    void Refresh();
    /// Places the visible controls of the left list and then the right list
    /// side by side from left 0: each at the sum of the widths before it.
    void ArrangeLists();
    /// The key entry: fires OnKeyDown. The owner passes every key it receives;
    /// a handler sets key to 0 when it consumed it.
    void KeyDown(quint16 &key, TShiftState shift);

    QList<TToolbarItem> &LeftItems() { return FLeftItems; }
    QList<TToolbarItem> &RightItems() { return FRightItems; }

    TMethod OnAction() const { return FOnAction; }
    void SetOnAction(const TMethod &handler) { FOnAction = handler; }
    /// TKeyEvent: void(QObject *Sender, quint16 &Key, TShiftState Shift).
    TMethod OnKeyDown() const { return FOnKeyDown; }
    void SetOnKeyDown(const TMethod &handler) { FOnKeyDown = handler; }

protected:
    /// Keys pressed while the frame itself has the focus go through KeyDown.
    void keyPressEvent(QKeyEvent *event) override;

    quint8 FToolbarState = 0;
    quint16 FRights = 511;
    qint32 FLayoutValue = 0;
    quint8 FFlag = 0;
    QList<TToolbarItem> FLeftItems;
    QList<TToolbarItem> FRightItems;
    TMethod FOnAction;
    TMethod FOnKeyDown;
};
