// The converters this program has started and not yet collected, for the command line's
// stop: a signal handler kills them at once, before the program may be killed in turn.
#pragma once

#include <sys/types.h>

namespace vexlo::posix {

void TrackConverter(pid_t shell);
void UntrackConverter(pid_t shell);
// Async-signal-safe: sends `signal` to the process group of every tracked converter.
void SignalConvertersNow(int signal) noexcept;

}  // namespace vexlo::posix
