/*
 * Drains deferred deletions, routes test keys by focus and reads the CI flag from the environment.
 */
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace TestSupport {

bool InContinuousIntegration()
{
    // TRUE counts as well; unset or CI=1 gives false.
    return qEnvironmentVariable("CI").compare(u"true", Qt::CaseInsensitive) == 0;
}

void ProcessDeferredDeletes()
{
    // Handling one round can queue further deletions; a chain deeper than three rounds stays
    // pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void PressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    // Focus may be in another window, such as a dialog.
    if (!target || target->window() != window)
        target = window;
    QTest::keyClick(target, key, modifiers);
}

} // namespace TestSupport
