#include "core/monitor/progress.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace vexlo {

namespace {

// 2.90 of 10.00 is 0.29, which times 100 gives 28.999999999999996 in binary floating
// point: a margin far below one step keeps such a figure from losing a whole step.
int StepsOf(double fraction, int steps) {
    return static_cast<int>(std::floor(fraction * steps + 1e-9));
}

}  // namespace

double Progress::Fraction() const {
    if (!timeSeconds || !durationSeconds || !(*durationSeconds > 0)) return 0;
    return std::clamp(*timeSeconds / *durationSeconds, 0.0, 1.0);
}

int Progress::Percent() const { return StepsOf(Fraction(), 100); }

int Progress::Steps() const { return StepsOf(Fraction(), kProgressSteps); }

std::optional<long> Progress::SecondsLeft() const {
    if (!speed || !(*speed > 0) || !timeSeconds || !durationSeconds) return std::nullopt;
    const double remaining = *durationSeconds - *timeSeconds;
    if (remaining < 0) return std::nullopt;
    const double seconds = std::ceil(remaining / *speed);
    if (seconds > 100.0 * 3600) return std::nullopt;
    return static_cast<long>(seconds);
}

std::optional<double> SpeedFactor(const std::wstring& speed) {
    const wchar_t* begin = speed.c_str();
    wchar_t* end = nullptr;
    const double factor = std::wcstod(begin, &end);
    if (end == begin || !std::isfinite(factor) || factor < 0) return std::nullopt;
    return factor;
}

}  // namespace vexlo
