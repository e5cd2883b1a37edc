// The dialog's control ids and timers. Windows' own <windows.h> defines IDOK and IDCANCEL
// as macros with the same values, so either header may come first.
#pragma once

namespace vexlo {

#ifndef IDOK
inline constexpr int IDOK = 1;  // CONVERT
#endif
#ifndef IDCANCEL
inline constexpr int IDCANCEL = 2;  // QUIT
#endif
inline constexpr int IDC_EDIT_SOURCE = 1000;
inline constexpr int IDC_EDIT_DEST = 1001;
inline constexpr int IDC_BROWSE_SOURCE = 1002;
inline constexpr int IDC_BROWSE_DEST = 1003;
inline constexpr int IDC_STATIC_SOURCE = 1005;
inline constexpr int IDC_STATIC_DEST = 1006;
inline constexpr int IDC_LOG = 1010;
inline constexpr int IDC_PROGRESS = 1011;
inline constexpr int IDC_STATUS = 1012;
inline constexpr int IDC_BITRATE = 1013;
inline constexpr int IDC_STATIC = -1;

inline constexpr unsigned TIMER_WATCH = 0;
inline constexpr unsigned TIMER_WAIT_LOG = 1;
inline constexpr unsigned TIMER_READ_LOG = 2;
// Until it fires, clicks on CONVERT are ignored: the button has just changed its meaning.
inline constexpr unsigned TIMER_CLICK_GUARD = 3;

// The monitor's cadence, in milliseconds.
inline constexpr unsigned kFirstWatchMs = 100;  // from the dialog's start to the first input watch
inline constexpr unsigned kWatchMs = 250;       // the input watch
inline constexpr unsigned kFirstWaitLogMs = 200;  // from CONVERT to the first look for the log
inline constexpr unsigned kSoonestMs = 1;         // the next tick as soon as the timers allow
inline constexpr unsigned kSlowWaitLogMs = 250;   // looking for a log that is slow to appear
inline constexpr unsigned kReadLogMs = 250;       // following the log
// A double click's second click, or one made just before the button changed, lands here.
inline constexpr unsigned kClickGuardMs = 500;

}  // namespace vexlo
