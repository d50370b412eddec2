#pragma once

#include "moxplatform_export.h"

#include <QString>

// The name of the computer the program runs on.
namespace ComputerName {

/// The local host name; empty when the platform gives none.
MOXPLATFORM_EXPORT QString localName();

} // namespace ComputerName
