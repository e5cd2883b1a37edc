// The engine's timers, armed through its host. The ids are the dialog's, which runs them
// on its window beside its own.
#pragma once

namespace vexlo {

inline constexpr unsigned TIMER_WAIT_LOG = 1;
inline constexpr unsigned TIMER_READ_LOG = 2;

// The engine's cadence, in milliseconds.
inline constexpr unsigned kFirstWaitLogMs = 200;  // from the launch to the first look for the log
inline constexpr unsigned kSoonestMs = 1;         // the next tick as soon as the timers allow
inline constexpr unsigned kSlowWaitLogMs = 250;   // looking for a log that is slow to appear
inline constexpr unsigned kReadLogMs = 250;       // following the log

}  // namespace vexlo
