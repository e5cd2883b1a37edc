// Helpers shared by the Windows ports.
#pragma once

#include <string>

namespace vexlo::win32 {

// The system's words for an error code.
std::wstring ErrorText(unsigned long error);

}  // namespace vexlo::win32
