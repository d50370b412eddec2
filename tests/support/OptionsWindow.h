#pragma once

// The daily income report's options window as a host session shows it.

#include "report/RPBaseOptF.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

/// The visible options window of the daily income report, or nullptr.
inline TRPBaseOpt *FindOptionsWindow()
{
    return VisibleWindow<TRPBaseOpt>(u"optkqdrp11");
}

} // namespace TestSupport
