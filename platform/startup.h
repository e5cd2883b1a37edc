// What the program learns of its surroundings as it starts. One implementation per
// platform (startup_posix.cpp, startup_win32.cpp).
#pragma once

#include <string>

namespace vexlo {

// The directory that is current now, as the system reports it, with no length limit.
std::wstring CurrentDirectory();

// The directory of the running program's own file, or empty when the system cannot say.
std::wstring ProgramDirectory();

// Whether there is a desktop session to open a window on.
bool HasDisplay();

}  // namespace vexlo
