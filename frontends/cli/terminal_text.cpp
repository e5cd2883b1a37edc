/*
 * Turns converter text and progress figures into what a terminal may print. Each piece of text
 * passes through NormalizeLineBreaks and then EscapeControls, and MessageText also drops the line
 * breaks a message starts with. ProgressLineText builds its parts (times, percentage, speed, time
 * left) and joins them once without the bar to measure them. It then either fits a bar into the
 * room left or drops parts until the line fits.
 */
#include "frontends/cli/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include "core/common/messages.h"
#include "core/common/shown_text.h"

namespace vexlo {

// For example "a\r\nb\rc" becomes "a\nb\nc": a CR takes the LF after it along, so CR LF gives one
// break and not two.
std::wstring NormalizeLineBreaks(const std::wstring& text) {
    std::wstring lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            lines += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

std::wstring TerminalText(const std::wstring& text) {
    return EscapeControls(NormalizeLineBreaks(text));
}

std::wstring MessageText(const std::wstring& text) {
    std::wstring lines = TerminalText(text);
    // When the text is only line feeds, find_first_not_of gives npos and the whole text is erased,
    // leaving it empty.
    lines.erase(0, lines.find_first_not_of(L'\n'));
    return lines;
}

std::wstring SpeedText(double speed) {
    wchar_t text[32];
    // %g drops trailing zeros: 1.52 gives "1.52x", 2.0 gives "2x".
    std::swprintf(text, 32, L"%gx", speed);
    return text;
}

std::wstring TimeLeftText(const Progress& progress) {
    const std::optional<long> left = progress.SecondsLeft();
    if (!left) return {};
    const long total = *left;
    wchar_t clock[32];
    // For example 3725 seconds gives "1:02:05", while 125 seconds gives "2:05".
    if (total >= 3600) {
        std::swprintf(clock, 32, L"%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::swprintf(clock, 32, L"%ld:%02ld", total / 60, total % 60);
    }
    return messages::TimeLeft(clock);
}

namespace {

// ffmpeg's clock text, or "N/A" where it gave something else; empty while there is none.
std::wstring ClockShown(const std::wstring& text, const std::optional<double>& seconds) {
    // With seconds parsed, the text is shown as given; without them, empty text stays empty and
    // anything else becomes "N/A".
    return seconds || text.empty() ? text : std::wstring(L"N/A");
}

// The parts of a progress line; an empty part is not shown.
struct LineParts {
    std::wstring times;
    std::wstring bar;
    std::wstring percent;
    std::wstring speed;
    std::wstring left;

    std::wstring Joined() const {
        std::wstring line;
        const auto add = [&line](const std::wstring& part, const wchar_t* gap) {
            if (part.empty()) return;
            if (!line.empty()) line += gap;
            line += part;
        };
        add(times, L"");
        add(bar, L" ");
        add(percent, L" ");
        add(speed, L"  ");
        // Without a speed, the time left follows the percentage with two blanks instead of ", ".
        add(left, speed.empty() ? L"  " : L", ");
        return line;
    }
};

// "[#####-----]", `width` characters between the brackets.
std::wstring BarText(const Progress& progress, std::size_t width) {
    // For example 45% of a 30-wide bar fills 13 characters.
    const std::size_t filled = static_cast<std::size_t>(progress.Percent()) * width / 100;
    return L"[" + std::wstring(filled, L'#') + std::wstring(width - filled, L'-') + L"]";
}

}  // namespace

std::wstring TimesText(const Progress& progress) {
    return TerminalText(ClockShown(progress.time, progress.timeSeconds) + L" / " +
                        ClockShown(progress.duration, progress.durationSeconds));
}

std::wstring ProgressLineText(const Progress& progress, std::size_t room,
                              const ProgressLineStyle& style) {
    constexpr std::size_t kNarrowestBar = 10;
    LineParts parts;
    parts.times = TimesText(progress);
    parts.percent = std::to_wstring(progress.Percent());
    // Pads the percentage to three characters: "7" becomes "  7", and "100" is left as it is.
    parts.percent.insert(0, 3 - std::min<std::size_t>(parts.percent.size(), 3), L' ');
    parts.percent += L"%";
    if (progress.speed && *progress.speed > 0) {
        parts.speed = SpeedText(*progress.speed);
        if (style.timeLeft) parts.left = TimeLeftText(progress);
    }
    // The bar takes what room the rest leaves, up to its widest, or goes.
    const std::size_t rest = parts.Joined().size() + 1;
    if (room >= rest + kNarrowestBar + 2) {
        parts.bar = BarText(progress, std::min(style.widestBar, room - rest - 2));
        return parts.Joined();
    }
    // The speed is dropped before the times, and each only while the line is still too long.
    // Whatever still overflows is then cut at the end.
    for (std::wstring* dropped : {&parts.speed, &parts.times}) {
        if (parts.Joined().size() <= room) break;
        dropped->clear();
    }
    return parts.Joined().substr(0, room);
}

}  // namespace vexlo
