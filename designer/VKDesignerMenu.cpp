/*
 * Builds the designer's context menu afresh for each popup and carries out its commands on the
 * current selection. The move and size commands hide the selection display first, change the
 * controls, show it again and then report through Modified. The two stacking commands leave it
 * shown and refresh the marks instead. A cancelled dialog leaves everything as it was.
 */
#include "designer/VKDesigner.h"

#include "designer/AlignF.h"
#include "designer/SizeF.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

// The designer's context menu and the actions behind its items.

// ---- context menu ---------------------------------------------------------------------------

void TVKFormDesigner::BuildDesignerMenu()
{
    const QStringList captions = VKDesigner::DesignerMenuCaptions();
    using TAction = void (TVKFormDesigner::*)();
    // Runs parallel to the captions by index, with nullptr where a caption is "-". A caption
    // added, removed or moved needs the same change here, or items call the wrong action.
    const TAction actions[] = {&TVKFormDesigner::AlignToGrid,
                               &TVKFormDesigner::BringToFront,
                               &TVKFormDesigner::SendToBack,
                               nullptr,
                               &TVKFormDesigner::AlignSelection,
                               &TVKFormDesigner::SizeSelection,
                               nullptr,
                               &TVKFormDesigner::FinishEditing,
                               nullptr};
    // Clearing deletes only actions the menu itself owns, so those borrowed from FPopupMenu
    // survive each rebuild.
    FDesignerMenu->clear();
    // The application's own items come first and keep their handlers.
    if (FPopupMenu)
        FDesignerMenu->addActions(FPopupMenu->actions());
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (captions[i] == u"-"_s)
            FDesignerMenu->addSeparator();
        else
            connect(FDesignerMenu->addAction(captions[i]), &QAction::triggered, this, actions[i]);
    }
}

void TVKFormDesigner::ShowContextMenu(const QPoint &Global)
{
    BuildDesignerMenu();
    // No nested event loop inside the event filter: the actions run from the event loop.
    FDesignerMenu->popup(Global);
}

void TVKFormDesigner::FinishEditing()
{
    // Queued, so the menu's handler has returned before the close event arrives.
    if (FRoot)
        QMetaObject::invokeMethod(FRoot, &QWidget::close, Qt::QueuedConnection);
}

void TVKFormDesigner::AlignToGrid()
{
    HideSelection();
    // Snaps the position within the parent and leaves the size alone: x = 13 becomes 16, and the
    // halfway value 20 becomes 16 (2.5 steps go to the even 2).
    for (QWidget *control : Selection())
        control->move(VKDesigner::SnapToGrid(control->x()), VKDesigner::SnapToGrid(control->y()));
    ShowSelection();
    if (!Selection().isEmpty())
        Modified();
}

void TVKFormDesigner::BringToFront()
{
    for (QWidget *control : Selection())
        control->raise();
    // The raised controls now cover their sibling handles; repositioning raises each visible
    // handle again.
    if (FHandles)
        FHandles->UpdatePositions();
    UpdateMarks();
    Modified();
}

void TVKFormDesigner::SendToBack()
{
    for (QWidget *control : Selection())
        control->lower();
    UpdateMarks();
    Modified();
}

void TVKFormDesigner::AlignSelection()
{
    int horizontal = 0;
    int vertical = 0;
    if (!AlignF::AskAlignment(horizontal, vertical))
        return;
    TUpdateBracket bracket(this);
    HideSelection();
    PurgeSelection();
    // Tested after the purge, because first() needs a non-empty list.
    if (!FSelection.isEmpty()) {
        ReduceToContainerOf(FSelection.first());
        DetachHandles();
    }
    AlignF::AlignControls(Selection(), horizontal, vertical);
    ShowSelection();
    Modified();
}

void TVKFormDesigner::SizeSelection()
{
    int width = SizeF::scNone;
    int height = SizeF::scNone;
    if (!SizeF::AskSize(width, height))
        return;
    HideSelection();
    SizeF::SizeControls(Selection(), width, height);
    ShowSelection();
    Modified();
}
