#pragma once

// Helpers the options window's sources share.

#include "platform/os/Files.h"

#include <QString>

namespace RPBaseOptPrivate {

inline const QString kTab = QStringLiteral("\t");

inline QString PlatformPath(const QString &path)
{
    return Files::toPlatformPath(path);
}

inline bool FileExists(const QString &path)
{
    return Files::fileExists(PlatformPath(path));
}

// A format or added-information file as the folder holds it: style names are
// listed ignoring case, so they are found ignoring case too. Empty when the
// folder holds no such file.
inline QString FindFormatFile(const QString &path)
{
    return Files::findFileIgnoringCase(PlatformPath(path));
}

// The first row of a lookup answer (rows are separated by "\r").
inline QString FirstRow(const QString &answer)
{
    return answer.left(answer.indexOf(u'\r'));
}

// ": " and the reason of a failure, or nothing when none is known.
inline QString BecauseOf(const QString &reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

} // namespace RPBaseOptPrivate
