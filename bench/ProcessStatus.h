#pragma once

// Memory figures of the benchmark's process (or another), read from /proc.

class QString;

namespace ProcessStatus {

/// A figure of /proc/self/status in kB, by its key ("VmHWM:", "VmRSS:");
/// 0 when it cannot be read.
long Kb(const char *key);
/// The same from another process's status file ("/proc/PID/status").
long Kb(const QString &statusFile, const char *key);

/// The resident peak (VmHWM) in MB.
long PeakMb();

/// Resets VmHWM to the current resident set (Linux 4.0 and later).
void ResetPeak();

} // namespace ProcessStatus
