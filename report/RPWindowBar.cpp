/*
 * Builds the tool bar and send menu and hands them back as plain pointers. Both are children of
 * the window, which deletes them with itself.
 */
#include "report/RPWindowBar.h"

#include "base/LibColor.h"

#include "platform/core/Colors.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace RPWindowBar {

QToolBar *CreateToolBar(QWidget *Window)
{
    auto *bar = new QToolBar(Window);
    bar->setObjectName(u"ToolBar1"_s);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Colors::ToQColor(LibColor::Color(LibColor::Setting::tbColor)));
    // The button role reuses the window role just set, so bar and buttons share one colour.
    palette.setColor(QPalette::Button, palette.color(QPalette::Window));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    return bar;
}

QMenu *CreateSendOutMenu(QWidget *Window, QAction *SendEMail, QAction *SendFax, QAction *&mnuEMail, QAction *&mnuFax)
{
    auto *menu = new QMenu(Window);
    menu->setObjectName(u"PopupMenuSendOut"_s);
    // The caption is copied once, here; a later change of the action's text does not reach the
    // menu. Clicks are forwarded to the action, so its own handlers do the sending.
    mnuEMail = menu->addAction(SendEMail->text());
    mnuEMail->setObjectName(u"mnuEMail"_s);
    QObject::connect(mnuEMail, &QAction::triggered, SendEMail, &QAction::trigger);
    mnuFax = menu->addAction(SendFax->text());
    mnuFax->setObjectName(u"mnuFax"_s);
    QObject::connect(mnuFax, &QAction::triggered, SendFax, &QAction::trigger);
    return menu;
}

} // namespace RPWindowBar
