#pragma once

#include "moxframework_export.h"

#include <QString>

// Terminal-services session queries: who the user of this session is and
// from which terminal they are connected. This platform has no terminal
// services, so every query fails and callers fall back to the local computer.
class MOXFRAMEWORK_EXPORT TWTSInfo
{
public:
    TWTSInfo() = default;

    /// True when terminal-services queries can be made here (never on this platform).
    bool IsAvailable() const { return false; }

    /// Describes the caller's own terminal-services connection: the client's
    /// address ("%d.%d.%d.%d", or the client name when it has none), the client
    /// computer's name, the user name and the session id. False, the texts
    /// untouched, when any of them cannot be had.
    bool QueryClient(QString &address, QString &clientName, QString &userName, QString &sessionId) const;
};
