#pragma once

class QAction;
class QMenu;
class QToolBar;
class QWidget;

/// What the report's output windows (preview, data view) share on their
/// tool bars.
namespace RPWindowBar {

/// The window's tool bar "ToolBar1": fixed, small pictures above their
/// captions, in the tool bar colour (LibColor "tbColor").
QToolBar *CreateToolBar(QWidget *Window);

/// The send menu "PopupMenuSendOut" with "mnuEMail" and "mnuFax", which
/// trigger the e-mail and fax actions.
QMenu *CreateSendOutMenu(QWidget *Window, QAction *SendEMail, QAction *SendFax, QAction *&mnuEMail, QAction *&mnuFax);

} // namespace RPWindowBar
