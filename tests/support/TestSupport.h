#pragma once

// Helpers the widget tests share.

#include "platform/core/Component.h"
#include "platform/ui/GuardedApplication.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTest>
#include <QWidget>
#include <Qt>

#include <functional>

struct TQRItemText;

class QTemporaryDir;
class QTimer;
class TScriptedDialogService;

namespace TestSupport {

/// Delivers deleteLater() requests and the events they leave behind.
void ProcessDeferredDeletes();

/// Sends a key to the window as the user would: to its focused control, or
/// to the window when the focus is elsewhere.
void PressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

/// Runs `work` with the next modal window once it shows (not the one active
/// when the watch starts); the window stays
/// open unless `work` closes it. The watch (owned by the application) ends
/// then; delete it to end it before.
QTimer *OnModal(std::function<void(QWidget *)> work);

/// The build folder the tests run from (MOX_BUILD_DIR, set by CTest).
QString BuildDir();

/// Where the tests keep what they wrote for a person to look at (created).
QString ArtefactDir();
/// A file of that name in ArtefactDir.
QString Artefact(const QString &name);

/// The bytes of a file; empty when it cannot be read.
QByteArray ReadAll(const QString &fileName);
/// Writes the file (and the folders to it) with the bytes; false when it
/// cannot.
bool WriteFile(const QString &fileName, const QByteArray &data);

/// Keeps the settings store (user and machine) of this test run in the
/// folder, away from the user's own.
void UsePrivateRegistry(const QTemporaryDir &dir);

/// Makes a scripted dialog service the system's dialog service; the service
/// stays owned by the system.
TScriptedDialogService *UseScriptedDialogs();

/// True when the tests run in continuous integration (CI=true), where a
/// missing reader or server is a fault of the set-up, not a reason to skip.
bool InContinuousIntegration();

/// The content of a hand-made page item (TQRPageItem::Content): the text and
/// number are kept for the whole run, whichever document the item joins.
const TQRItemText *ItemText(const QString &text, double number = 0);

/// The component of that name in the owner's scope as T, or nullptr.
template <class T>
T *Control(const TComponent *owner, QStringView name)
{
    TComponent *component = owner ? owner->FindComponent(name) : nullptr;
    return component ? qobject_cast<T *>(component->Self()) : nullptr;
}

/// The visible top-level window of that object name as T, or nullptr.
template <class T>
T *VisibleWindow(QStringView objectName)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == objectName && window->isVisible())
            return qobject_cast<T *>(window);
    }
    return nullptr;
}

} // namespace TestSupport

/// A test main that runs the test object inside the guarded application, so
/// that exceptions reach the application object and its messages go through
/// the dialog service, as in the product.
#define MOX_GUARDED_TEST_MAIN(TestObject)                                                                              \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TGuardedApplication app(argc, argv);                                                                           \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

/// Skips the test for a missing tool or server, or fails it under CI.
#define MOX_SKIP_OR_FAIL(reason)                                                                                       \
    do {                                                                                                               \
        if (TestSupport::InContinuousIntegration())                                                                    \
            QFAIL(reason);                                                                                             \
        QSKIP(reason);                                                                                                 \
    } while (false)
