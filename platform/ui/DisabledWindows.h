#pragma once

#include "moxplatform_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

/// Disables, for its lifetime, every enabled top-level window of the
/// application but the kept ones and popups (menus close by themselves),
/// so that the user waits for a task or works in one window only. On every
/// way out the windows are enabled again and the window that was active is
/// activated again before the caller goes on.
class MOXPLATFORM_EXPORT TDisabledWindows
{
public:
    /// `keep` may hold null pointers.
    explicit TDisabledWindows(std::initializer_list<const QWidget *> keep);
    ~TDisabledWindows();
    TDisabledWindows(const TDisabledWindows &) = delete;
    TDisabledWindows &operator=(const TDisabledWindows &) = delete;

private:
    QPointer<QWidget> m_active;
    QList<QPointer<QWidget>> m_windows;
};
