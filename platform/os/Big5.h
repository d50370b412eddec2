#pragma once

#include "moxplatform_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The system's code page 950 (Big5) boundary. Every file the system writes and
// every 8-bit text exchanged with the host crosses here, and nowhere else.
namespace Big5 {

/// Encodes to code page 950. Characters the code page cannot hold become '?'.
MOXPLATFORM_EXPORT QByteArray encode(QStringView text);

/// Decodes code page 950 bytes. Invalid sequences become U+FFFD; never fails.
MOXPLATFORM_EXPORT QString decode(QByteArrayView bytes);

/// True when every character of the text exists in code page 950.
MOXPLATFORM_EXPORT bool canEncode(QStringView text);

} // namespace Big5
