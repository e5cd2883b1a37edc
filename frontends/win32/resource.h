// Resource ids for the resource script, as plain #defines that the resource compiler reads.
// The control ids repeat the dialog's own (core/dialog/control_ids.h) and are seen only by the
// resource compiler and by resource_ids_check.cpp, which fails the build when the two
// disagree; C++ code uses the dialog's. IDOK and IDCANCEL come from the system's headers.
#pragma once

#define IDD_VEXLO_DIALOG 102
#define IDR_MAINFRAME 127

#if defined(RC_INVOKED) || defined(VEXLO_RESOURCE_SCRIPT_IDS)
#define IDC_EDIT_SOURCE 1000
#define IDC_EDIT_DEST 1001
#define IDC_BROWSE_SOURCE 1002
#define IDC_BROWSE_DEST 1003
#define IDC_STATIC_SOURCE 1005
#define IDC_STATIC_DEST 1006
#define IDC_LOG 1010
#define IDC_PROGRESS 1011
#define IDC_STATUS 1012
#define IDC_BITRATE 1013
#define IDC_QUEUE_FILES 1014
#define IDC_QUEUE_REMOVE 1015
#define IDC_OPEN_FOLDER 1016
#define IDC_BROWSE_FOLDER 1017
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#endif
