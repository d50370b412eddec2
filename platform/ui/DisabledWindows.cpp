/*
 * Blocks the application's other windows by disabling them on construction and undoes just that on
 * destruction, so a window that was already disabled stays so.
 */
#include "platform/ui/DisabledWindows.h"

#include <QApplication>

TDisabledWindows::TDisabledWindows(std::initializer_list<const QWidget *> keep) : m_active(QApplication::activeWindow())
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isEnabled() || window->windowType() == Qt::Popup
            || std::find(keep.begin(), keep.end(), window) != keep.end())
            continue;
        window->setEnabled(false);
        // Only windows disabled here are listed, as guarded pointers: one deleted meanwhile reads
        // null and is skipped on the way out.
        m_windows.append(window);
    }
}

TDisabledWindows::~TDisabledWindows()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window)
            window->setEnabled(true);
    }
    if (m_active && QApplication::activeWindow() != m_active) {
        m_active->activateWindow();
        // The platform activates later: let it do so now, before the caller goes on.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
