#pragma once

#include <string>

namespace vexlo {

// The directory that is current now, as the system reports it, with no length limit.
std::wstring CurrentDirectory();

}  // namespace vexlo
