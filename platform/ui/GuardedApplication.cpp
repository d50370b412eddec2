/*
 * Installs a dialog-based message display for the application object's lifetime here, and turns an
 * exception thrown while an event is delivered into a reported error.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/core/Application.h"
#include "platform/ui/Dialogs.h"

TGuardedApplication::TGuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    Application()->SetMessageDisplay(
        [](const QString &text, const QString &title) { Dialogs::MessageBox(text, title, MB_OK | MB_ICONSTOP); });
}

TGuardedApplication::~TGuardedApplication()
{
    Application()->SetMessageDisplay({});
}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application()->HandleException(receiver);
        // The event counts as not handled, and the event loop carries on.
        return false;
    }
}
