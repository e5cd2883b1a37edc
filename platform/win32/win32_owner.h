// Who owns a file on Windows and who else may write it, shared by the Windows ports
// (owner_win32.cpp): what the Linux side learns from a file's user id and mode, learned
// from its security descriptor.
#pragma once

#include <windows.h>

#include "platform/converter_search.h"

namespace vexlo::win32 {

// Whether the file `file` is open on (with READ_CONTROL) belongs to the user running the
// program: its owner is the user's account, or the owner this program's own new files are
// given (an elevated administrator's are owned by the Administrators group). False when
// the owner cannot be learned. True on a volume whose owners cannot be compared with this
// machine's accounts (FAT, exFAT, a network share).
bool OwnedByUser(HANDLE file);

// The same, or owned by the system itself (LocalSystem, the Administrators group,
// TrustedInstaller), as a link the system made is: for links, which the Linux side likewise
// takes from the user or root.
bool OwnedByUserOrSystem(HANDLE file);

// Who may change the file: its owner (the user, the system, or another), and whether its access
// list lets anyone else write it (Everyone, Authenticated Users, Users or any other account or
// group). An owner or an access list that cannot be learned counts as another user's; a volume
// whose owners cannot be compared, as above, as the user's alone.
WhoMayWrite WhoMayWriteFile(HANDLE file);

}  // namespace vexlo::win32
