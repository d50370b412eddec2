#pragma once

#include "moxplatform_export.h"

#include <QString>

// The per-user folder that stands in for a protected installation folder, as
// Windows redirects writes into a user's VirtualStore folder.
namespace VirtualStore {

/// The per-user base folder:
///  - with USERPROFILE set: USERPROFILE + "/AppData/Local/VirtualStore", used
///    when that folder exists, as on Windows;
///  - otherwise $XDG_DATA_HOME/orvanta-mox/VirtualStore (XDG_DATA_HOME
///    defaults to ~/.local/share), created when missing, as Windows keeps
///    its VirtualStore folder in every profile.
/// tempFolder() when that folder is not there.
MOXPLATFORM_EXPORT QString baseFolder();

/// TEMP from the environment, else the platform's temporary folder.
MOXPLATFORM_EXPORT QString tempFolder();

/// Path moved below base: a drive part ("C:\MOX\x.ini") or the root of an
/// absolute platform path ("/opt/mox/x.ini") is replaced by base. A relative
/// path stays where it is. The result is a platform path.
MOXPLATFORM_EXPORT QString redirect(const QString &path, const QString &base);

} // namespace VirtualStore
