#pragma once

#include "moxplatform_export.h"

#include <QString>

// Opening a document or address with the desktop's handler for it, as the
// shell's "Open" verb does.
namespace ShellOpen {

/// Opens an existing file, or an address with a scheme ("https:", "mailto:"),
/// with the desktop's handler. Returns false at once, showing nothing, without
/// a display (no GUI application, or the offscreen/minimal platform used by
/// tests and batch runs), for an unknown file, or when no handler took it.
MOXPLATFORM_EXPORT bool open(const QString &target);

} // namespace ShellOpen
