// The base window's window menu, system commands and help-video button. The
// window manager owns the title bar, so what the system puts on the window's
// system menu and caption sits at the form's top right instead.
#include "base/Radical.h"

#include "host/urDecoder.h"
#include "platform/os/Files.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCaptionButtonSize = 18;
constexpr int kCaptionButtonMargin = 2;

QToolButton *NewCaptionButton(QWidget *window, const QString &toolTip)
{
    auto *button = new QToolButton(window);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kCaptionButtonSize, kCaptionButtonSize);
    button->setIconSize(QSize(kCaptionButtonSize - 4, kCaptionButtonSize - 4));
    button->setToolTip(toolTip);
    return button;
}

// Three bars: the usual sign of a window's menu.
QIcon WindowMenuIcon(const QColor &color)
{
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int y : {3, 6, 9})
        painter.fillRect(2, y, 10, 2, color);
    return QIcon(picture);
}

// The windows Ctrl+F6 goes through: the application's visible windows.
QList<QWidget *> SwitchableWindows()
{
    QList<QWidget *> windows;
    const QList<QWidget *> all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && !w->isMinimized() && (type == Qt::Window || type == Qt::Dialog))
            windows.append(w);
    }
    return windows;
}

} // namespace

void TfrmRadical::CreateWindowMenu()
{
    FWindowMenu = new QMenu(this);
    QAction *next = FWindowMenu->addAction(u"下一個(&T)\tCtrl+F6"_s);
    connect(next, &QAction::triggered, this, [this] { SysCommand(SC_NEXTWINDOW); });
    FWindowMenu->addSeparator();
    QAction *version = FWindowMenu->addAction(u"程式版號(&V)\tCtrl+Alt+V"_s);
    connect(version, &QAction::triggered, this, [this] { SysCommand(SC_VERSION); });
    // Their keys are the window's: Ctrl+F6 (PreviewKey) and Ctrl+Alt+V (FormKeyDown).

    FWindowMenuButton = NewCaptionButton(this, u"視窗選單"_s);
    FWindowMenuButton->setIcon(WindowMenuIcon(palette().color(QPalette::WindowText)));
    FWindowMenuButton->setPopupMode(QToolButton::InstantPopup);
    FWindowMenuButton->setMenu(FWindowMenu);

    FStudyButton = NewCaptionButton(this, u"教學影片 (F10)"_s);
    FStudyButton->hide();
    connect(FStudyButton, &QToolButton::clicked, this, [this] {
        quint16 key = Keys::VK_F10;
        FormKeyDown(this, key, TShiftState());
    });
    PlaceCaptionButtons();
}

void TfrmRadical::PlaceCaptionButtons()
{
    int right = width() - kCaptionButtonMargin;
    for (QToolButton *button : {FWindowMenuButton, FStudyButton}) {
        if (!button || button->isHidden())
            continue;
        right -= button->width();
        button->move(right, kCaptionButtonMargin);
        button->raise();
        right -= kCaptionButtonMargin;
    }
}

void TfrmRadical::UpdateStudyButton()
{
    // The button acts as F10, which needs the player.
    const QString picture = InstallFile(u"Cdrom.bmp"_s);
    const bool shown = !FStudyFiles.isEmpty() && FDecoder && Files::fileExists(Files::toPlatformPath(picture))
                       && Files::fileExists(Files::toPlatformPath(InstallFile(u"Lumivue.exe"_s)));
    if (shown && FStudyBitmap.isNull())
        FStudyBitmap.load(Files::toPlatformPath(picture));
    FStudyButton->setIcon(QIcon(FStudyBitmap));
    FStudyButton->setVisible(shown && !FStudyBitmap.isNull());
    PlaceCaptionButtons();
}

void TfrmRadical::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    PlaceCaptionButtons();
}

void TfrmRadical::contextMenuEvent(QContextMenuEvent *event)
{
    // Controls with a menu of their own take their events; the rest is the form's.
    FWindowMenu->exec(event->globalPos());
    event->accept();
}

void TfrmRadical::SysCommand(int command)
{
    switch (command) {
    case SC_VERSION: {
        QString text;
        FDecoder->RequestVersionText(ContextValue(TurDecoder::AppInfo, u"Name"_s), text);
        Dialogs::ShowMessage(text + u"HelpContextID="_s + ContextValue(TurDecoder::AppInfo, u"HelpContext"_s));
        break;
    }
    case SC_NEXTWINDOW: {
        const QList<QWidget *> windows = SwitchableWindows();
        const qsizetype at = windows.indexOf(window());
        if (windows.size() < 2)
            break;
        QWidget *next = windows.at((at + 1) % windows.size());
        next->raise();
        next->activateWindow();
        break;
    }
    default:
        break;
    }
}
