// Text as the command line prints it: ffmpeg's lines and the log pane's messages made safe
// for a terminal, and the figures of its progress lines.
#pragma once

#include <string>

#include "core/monitor/progress.h"

namespace vexlo {

// Every CR LF, CR or LF made one line feed, and nothing else changed.
std::wstring NormalizeLineBreaks(const std::wstring& text);
// Text for the terminal: the line breaks normalised, and what else a terminal would act on
// escaped (a converter's line may quote a name of any characters).
std::wstring TerminalText(const std::wstring& text);
// A message of the log pane for the terminal, without the line breaks it starts with.
std::wstring MessageText(const std::wstring& text);

// ffmpeg's speed: "1.52x".
std::wstring SpeedText(double speed);
// "m:ss left" (or "h:mm:ss left") for the media time still to convert at ffmpeg's speed;
// empty when the record says too little for it.
std::wstring TimeLeftText(const Progress& progress);

}  // namespace vexlo
