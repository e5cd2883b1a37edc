// The dialog's control ids and timers. Windows' own <windows.h> defines IDOK and IDCANCEL
// as macros with the same values, so either header may come first.
#pragma once

#include "core/engine/engine_timers.h"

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
inline constexpr int IDC_QUEUE_FILES = 1014;
inline constexpr int IDC_QUEUE_REMOVE = 1015;
inline constexpr int IDC_OPEN_FOLDER = 1016;
inline constexpr int IDC_BROWSE_FOLDER = 1017;
inline constexpr int IDC_STATIC = -1;

// The conversion engine's TIMER_WAIT_LOG (1) and TIMER_READ_LOG (2) run on the dialog too.
inline constexpr unsigned TIMER_WATCH = 0;
// Until it fires, clicks on CONVERT are ignored: the button has just changed its meaning.
inline constexpr unsigned TIMER_CLICK_GUARD = 3;

// The input watch's cadence, in milliseconds.
inline constexpr unsigned kFirstWatchMs = 100;  // from the dialog's start to the first input watch
inline constexpr unsigned kWatchMs = 250;       // the input watch
// A double click's second click, or one made just before the button changed, lands here.
inline constexpr unsigned kClickGuardMs = 500;

}  // namespace vexlo
