#include "frontends/cli/terminal_text.h"

#include <cstdio>

#include "core/common/messages.h"
#include "core/common/shown_text.h"

namespace vexlo {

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
    lines.erase(0, lines.find_first_not_of(L'\n'));
    return lines;
}

std::wstring SpeedText(double speed) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%gx", speed);
    return text;
}

std::wstring TimeLeftText(const Progress& progress) {
    const std::optional<long> left = progress.SecondsLeft();
    if (!left) return {};
    const long total = *left;
    wchar_t clock[32];
    if (total >= 3600) {
        std::swprintf(clock, 32, L"%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::swprintf(clock, 32, L"%ld:%02ld", total / 60, total % 60);
    }
    return messages::TimeLeft(clock);
}

}  // namespace vexlo
