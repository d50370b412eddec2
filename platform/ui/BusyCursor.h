#pragma once

#include "moxplatform_export.h"

/// The wait cursor for the lifetime of the object, for work the user waits
/// on without a progress window (a host query, creating a window). Restored
/// on every way out, exceptions included; does nothing in an application
/// without a screen (batch runs, console tests).
class MOXPLATFORM_EXPORT TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    bool m_active = false;
};
