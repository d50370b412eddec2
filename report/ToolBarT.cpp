/*
 * Keeps the rights, state and layout value of a tool bar and passes its actions and keys on to
 * handlers the owner sets. Changing the rights or the layout value ends in the virtual SetState,
 * so a derived class can react to them in one place. Actions leave through DoAction, keys through
 * KeyDown.
 */
#include "report/ToolBarT.h"

#include <QKeyEvent>

TfraToolbar::TfraToolbar(TComponent *owner, QWidget *parent) : QFrame(parent), TComponent(this, owner) {}

TfraToolbar::~TfraToolbar() = default;

void TfraToolbar::SetFlag(quint8 flag)
{
    FFlag = flag;
}

void TfraToolbar::SetState(quint8 state)
{
    if (state != ReapplyState)
        FToolbarState = state;
}

void TfraToolbar::SetRights(quint16 rights)
{
    FRights = rights;
    // Comes after the assignment so that an override of SetState already sees the new rights.
    SetState(ReapplyState);
}

void TfraToolbar::SetLayoutValue(qint32 value)
{
    FLayoutValue = value;
    SetState(ReapplyState);
}

void TfraToolbar::DoAction(QObject *sender, int code)
{
    if (FOnAction.IsEmpty())
        return;
    // The action may free this tool bar (closing the window): keep what is needed locally.
    const TMethod action = FOnAction;
    // Becomes null when the action deletes the tool bar, so the destructor below then leaves it
    // alone.
    QPointer<TfraToolbar> toolbar = qobject_cast<TfraToolbar *>(sender);
    struct Reenable
    {
        QPointer<TfraToolbar> &toolbar;
        ~Reenable()
        {
            if (toolbar)
                toolbar->setEnabled(true);
        }
    } reenable{toolbar};
    if (toolbar)
        toolbar->setEnabled(false);
    action.Call<TToolbarActionEvent>(sender, code);
}

void TfraToolbar::Refresh()
{
    SetState(FToolbarState);
    ArrangeLists();
}

void TfraToolbar::ArrangeLists()
{
    // Runs on across both lists: widths 20 and 30 on the left put the first right control at 50.
    int left = 0;
    for (const QList<TToolbarItem> *list : {&FLeftItems, &FRightItems}) {
        for (const TToolbarItem &item : *list) {
            // The pointer is null once its control has been deleted.
            if (!item.Control || item.Control->isHidden())
                continue;
            item.Control->move(left, item.Control->y());
            left += item.Control->width();
        }
    }
}

void TfraToolbar::KeyDown(quint16 &key, TShiftState shift)
{
    FOnKeyDown.Call<TKeyEvent>(this, key, shift);
}

void TfraToolbar::keyPressEvent(QKeyEvent *event)
{
    // A local copy the handler may set to 0; an unconsumed key goes to QFrame, which lets it
    // travel on to the parent.
    quint16 key = Keys::VirtualKey(*event);
    KeyDown(key, Keys::ShiftState(*event));
    if (key == 0)
        event->accept();
    else
        QFrame::keyPressEvent(event);
}
