#pragma once

// The process's memory figures, as the daily income benchmarks report them.

namespace ProcessStatus {

/// A figure of /proc/self/status in kB, by its key ("VmHWM:", "VmRSS:");
/// 0 when it cannot be read.
long Kb(const char *key);

/// The resident peak (VmHWM) in MB.
long PeakMb();

/// Resets VmHWM to the current resident set (Linux 4.0 and later).
void ResetPeak();

} // namespace ProcessStatus
