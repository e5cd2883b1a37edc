// The window's title during a run, as every window shows it.
#pragma once

#include <string>

namespace vexlo {

// The window's title during a run: "42% - Vexlo 1.0.0.1", or with what the run works on
// between the two: "42% - File 3 of 10: clip.mp4 - Vexlo 1.0.0.1".
std::wstring RunCaption(int percent, const std::wstring& subject = {});

}  // namespace vexlo
