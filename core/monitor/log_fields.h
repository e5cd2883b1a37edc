// The three fields of ffmpeg's messages that the progress display reads: the source's
// duration ("Duration: hh:mm:ss.cc"), the media time reached ("time=hh:mm:ss.cc") and
// the speed ("speed=1.52x").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexlo {

struct LogFields {
    std::optional<std::wstring> duration;  // at most 11 characters, as they stand
    std::optional<std::wstring> time;      // at most 11 characters, as they stand
    std::optional<std::wstring> speed;     // "1.52x" without the x, or "N/A"
};

// The first "Duration:", "time=" and "speed=" of one progress report. The character after
// "Duration:" (a blank in ffmpeg's output) is skipped whatever it is; nothing is trimmed
// or checked.
LogFields FieldsOf(std::wstring_view report);

// Seconds of ffmpeg's clock text hh:mm:ss.cc with the fraction, for the progress: none for
// anything else, "N/A" or a negative time (ffmpeg's before the first frame) included.
std::optional<double> ClockSeconds(std::wstring_view text);

}  // namespace vexlo
