// The window's title during a run, the same in every window.
#pragma once

#include <string>

#include "core/dialog/dialog_window.h"

namespace vexlo {

// "42% - Vexlo 1.0.0.1", or with what the run works on between the two:
// "42% - File 3 of 10: clip.mp4 - Vexlo 1.0.0.1".
std::wstring RunCaption(int percent, const std::wstring& subject = {});

// The window's title while a queue runs: "42% - File 3 of 10: clip.mp4 - Vexlo 1.0.0.1".
std::wstring QueueCaption(const QueuePosition& position, int percent);

}  // namespace vexlo
