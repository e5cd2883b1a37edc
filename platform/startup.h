// What the program learns of its surroundings as it starts. One implementation per
// platform (startup_posix.cpp, startup_win32.cpp).
#pragma once

#include <string>
#include <vector>

namespace vexlo {

// Opens each of the standard streams that is closed (descriptors 0, 1 and 2 on Linux, the
// standard handles on Windows) on the null device. Called before anything else: a file
// the program opens would otherwise take a closed stream's place, and the program's lines,
// or ffmpeg's, would be written into it. False when that could not be done; the program
// must then end.
bool OpenClosedStandardStreams();

// The directory that is current now, as the system reports it, with no length limit.
std::wstring CurrentDirectory();

// The files a file operand of the command line names. Windows' command interpreters hand a
// pattern such as "*.mp4" on as it was typed, and Windows programs expand it themselves:
// there the files whose names match the * and ? of its last part (in any case), in the
// folder it names, in the order of their names; the operand itself when none does, or when
// it holds no pattern. Elsewhere the shell has expanded patterns already, and a * is a
// character of a name: the operand itself.
std::vector<std::wstring> ExpandWildcards(const std::wstring& operand);

// The directory of the running program's own file, or empty when the system cannot say.
std::wstring ProgramDirectory();

// Whether there is a desktop session to open a window on.
bool HasDisplay();

}  // namespace vexlo
