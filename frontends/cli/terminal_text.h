// Text as the command line prints it: ffmpeg's lines and the log pane's messages made safe
// for a terminal, and the figures of its progress lines.
#pragma once

#include <cstddef>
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
// "time / duration" as the window's status line says it, made safe for the terminal; where
// ffmpeg gave something other than a clock ("N/A, bitrat" for a source without a
// duration) that part is "N/A".
std::wstring TimesText(const Progress& progress);

// How a progress line may be drawn: the widest bar, and whether the time left is shown.
struct ProgressLineStyle {
    std::size_t widestBar = 30;
    bool timeLeft = true;
};
// A conversion's progress in at most `room` characters: "time / duration", the bar, the
// percentage, ffmpeg's speed and the time left. Where they do not all fit the bar goes
// first, then the speed, then the times; the percentage and the time left stay to the last.
std::wstring ProgressLineText(const Progress& progress, std::size_t room,
                              const ProgressLineStyle& style = {});

}  // namespace vexlo
