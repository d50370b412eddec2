#pragma once

#include "moxframework_export.h"

/// Registration of the input controls for creation by class name.
namespace urControls {

/// Registers the edits, the date edit, the data-aware edit and text, the check
/// box, the page control with its pages, the data grid and the speed button.
MOXFRAMEWORK_EXPORT void RegisterClasses();

} // namespace urControls
