// The progress as the front ends show it outside the bar: a percentage in the window's
// title during a run, and the speed and time left on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vexlo {

// The bar's position as a whole percentage of its range, 0 to 100; 0 for an empty range.
int ProgressPercent(std::int32_t lower, std::int32_t upper, std::int32_t position);

// The window's title during a run: "42% - Vexlo 1.0.0.1".
std::wstring RunCaption(int percent);

// ffmpeg's speed text ("1.52x", "N/A") as a factor; empty when it says none.
std::optional<double> SpeedFactor(const std::wstring& speed);

// "m:ss left" (or "h:mm:ss left") for the media seconds still to convert at that speed;
// empty when the speed says nothing.
std::wstring TimeLeftText(std::int32_t remainingMediaSeconds, const std::wstring& speed);

}  // namespace vexlo
