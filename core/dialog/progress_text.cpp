/*
 * Turns the bar's range and position, and ffmpeg's speed text, into a percentage, the run's title
 * and a time-left text.
 */
#include "core/dialog/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "core/dialog/dialog_template.h"

namespace vexlo {

// Widened to long long so that upper - lower cannot overflow; e.g. range 0..200 at 84 gives 8400 /
// 200 = 42.
int ProgressPercent(std::int32_t lower, std::int32_t upper, std::int32_t position) {
    const long long span = static_cast<long long>(upper) - lower;
    if (span <= 0) return 0;
    const long long done = static_cast<long long>(position) - lower;
    return static_cast<int>(std::clamp(done * 100 / span, 0LL, 100LL));
}

std::wstring RunCaption(int percent) {
    return std::to_wstring(percent) + L"% - " + DialogCaption();
}

// No digits (as in "N/A"), an infinite or NaN value, or a factor of zero or less all give none.
std::optional<double> SpeedFactor(const std::wstring& speed) {
    const wchar_t* begin = speed.c_str();
    wchar_t* end = nullptr;
    const double factor = std::wcstod(begin, &end);
    if (end == begin || !std::isfinite(factor) || factor <= 0) return std::nullopt;
    return factor;
}

// E.g. 300 media seconds at "1.5x": ceil(300 / 1.5) = 200, so "3:20 left"; more than 100 hours
// gives empty.
std::wstring TimeLeftText(std::int32_t remainingMediaSeconds, const std::wstring& speed) {
    const auto factor = SpeedFactor(speed);
    if (!factor || remainingMediaSeconds < 0) return {};
    const double seconds = std::ceil(remainingMediaSeconds / *factor);
    if (seconds > 100.0 * 3600) return {};
    const long total = static_cast<long>(seconds);
    wchar_t text[32];
    // E.g. 3725 seconds: "1:02:05 left".
    if (total >= 3600) {
        std::swprintf(text, 32, L"%ld:%02ld:%02ld left", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::swprintf(text, 32, L"%ld:%02ld left", total / 60, total % 60);
    }
    return text;
}

}  // namespace vexlo
