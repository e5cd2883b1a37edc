#pragma once

#include <string>

namespace vexlo {

// The directory that is current now, as the system reports it, with no length limit.
std::wstring CurrentDirectory();

// The directory of the running program's own file, or empty when the system cannot say.
std::wstring ProgramDirectory();

}  // namespace vexlo
