/*
 * Defines, as compile-time constants, the identifiers under which the dialog code and each front
 * end address the dialog's controls.
 */
#pragma once

namespace vexlo {

inline constexpr int IDOK = 1;      // CONVERT
inline constexpr int IDCANCEL = 2;  // QUIT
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

// Timer identifiers, numbered from zero separately from the control IDs and passed to the dialog's
// OnTimer.
inline constexpr unsigned TIMER_WATCH = 0;
inline constexpr unsigned TIMER_WAIT_LOG = 1;
inline constexpr unsigned TIMER_READ_LOG = 2;

}  // namespace vexlo
