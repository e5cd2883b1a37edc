// The system's headers for the Windows front end. <windows.h> defines IDOK and IDCANCEL as
// macros with the values of the dialog's own ids (resource_ids_check.cpp makes sure); they
// are dropped here so that the dialog's names, vexlo::IDOK and vexlo::IDCANCEL, can be used.
#pragma once

#include <windows.h>
// The control headers need the types windows.h declares.
#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>

#undef IDOK
#undef IDCANCEL
