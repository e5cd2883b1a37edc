/*
 * Pulls ffmpeg's clock and speed texts out of one report by searching for fixed labels, and turns
 * a clock text into seconds. FieldsOf only cuts substrings; the checking is left to ClockSeconds,
 * so a field that FieldsOf returns may still give no seconds.
 */
#include "core/monitor/log_fields.h"

#include <charconv>

#include "core/common/text.h"

namespace vexlo {
namespace {

constexpr std::wstring_view kDuration = L"Duration:";
constexpr std::wstring_view kTime = L"time=";
constexpr std::wstring_view kSpeed = L"speed=";
constexpr std::size_t kClockLength = 11;

}  // namespace

LogFields FieldsOf(std::wstring_view report) {
    LogFields fields;
    if (const auto p = report.find(kDuration); p != std::wstring_view::npos) {
        // The +1 skips the character after the label; kClockLength is the length of hh:mm:ss.cc,
        // as in "00:00:00.00".
        fields.duration = Mid(report, p + kDuration.size() + 1, kClockLength);
    }
    if (const auto q = report.find(kTime); q != std::wstring_view::npos) {
        fields.time = Mid(report, q + kTime.size(), kClockLength);
    }
    if (const auto s = report.find(kSpeed); s != std::wstring_view::npos) {
        // ffmpeg pads the figure on the left: "speed= 1.5x".
        const auto begin = report.find_first_not_of(L' ', s + kSpeed.size());
        if (begin != std::wstring_view::npos) {
            // The figure ends at its x or at a blank; with neither, it runs to the end of the
            // report, so "N/A" comes through whole.
            const auto end = report.find_first_of(L"x ", begin);
            fields.speed = std::wstring(
                report.substr(begin, end == std::wstring_view::npos ? end : end - begin));
        }
    }
    return fields;
}

std::optional<double> ClockSeconds(std::wstring_view text) {
    double total = 0;
    std::size_t begin = 0;
    for (int part = 0; part < 3; ++part) {
        // Hours and minutes end at a colon and the seconds at the end of the text; an empty part
        // fails.
        const std::size_t end = part < 2 ? text.find(L':', begin) : text.size();
        if (end == std::wstring_view::npos || end == begin) return std::nullopt;
        const std::wstring field(text.substr(begin, end - begin));
        // Only the seconds may carry a dot, so a minus sign or "N/A" fails here.
        if (field.find_first_not_of(part < 2 ? L"0123456789" : L"0123456789.") !=
            std::wstring::npos) {
            return std::nullopt;
        }
        // Digits and dots only, so the narrowing keeps every character. from_chars reads
        // the dot whatever the locale (a window's locale may use a decimal comma).
        const std::string digits(field.begin(), field.end());
        double value = 0;
        const auto [last, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || last != digits.data() + digits.size()) return std::nullopt;
        // Each later part scales the total by 60: "01:02:03.50" gives 1, then 62, then 3723.5.
        total = total * (part > 0 ? 60 : 1) + value;
        begin = end + 1;
    }
    return total;
}

}  // namespace vexlo
