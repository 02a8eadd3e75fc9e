#pragma once

// The memory a piece of work needs at its peak, read from /proc/self/status.
// Run such a benchmark in a process of its own: the peak counter covers the
// whole process, and only start() makes it this benchmark's.
namespace PeakMemory {

// "VmRSS:" (resident now) or "VmHWM:" (the peak since the last reset), in MB.
double statusMb(const char *key);

// Hands freed heap back to the system and resets the peak counter to the
// resident size now, so that what an earlier step freed cannot hide what
// the measured work adds. Returns that resident size.
double start();

} // namespace PeakMemory
