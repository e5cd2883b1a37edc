#include "frontends/cli/terminal_window.h"

#include "core/dialog/progress.h"
#include "platform/terminal.h"

namespace vexlo {

std::wstring TerminalText(const std::wstring& text) {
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

TerminalWindow::TerminalWindow(TimerQueue& timers, std::FILE* out, bool interactive, bool verbose)
    : MemoryWindow(timers), out_(out), interactive_(interactive), verbose_(verbose) {}

// The pane's text is not kept: a failure's message carries ffmpeg's last lines, and a
// log of any length costs no memory here.
void TerminalWindow::ReplaceSelection(int, const std::wstring& text) {
    if (verbose_ && !text.empty()) {
        EndProgressLine();
        WriteText(stderr, TerminalText(text));
    }
}

void TerminalWindow::EndProgressLine() {
    if (lineOpen_) WriteText(out_, L"\n");
    lineOpen_ = false;
}

void TerminalWindow::ResetProgress() {
    lastPercent_ = -1;
    lineOpen_ = false;
}

void TerminalWindow::OnProgressChanged() {
    const Progress& progress = ShownProgress();
    if (progress.Empty()) return;
    const std::wstring status = progress.time + L" / " + progress.duration;
    const int percent = progress.Percent();
    if (interactive_) {
        constexpr int kBarWidth = 30;
        const int filled = percent * kBarWidth / 100;
        const std::wstring bar = std::wstring(static_cast<std::size_t>(filled), L'#') +
                                 std::wstring(static_cast<std::size_t>(kBarWidth - filled), L'-');
        std::wstring shown = std::to_wstring(percent);
        shown.insert(0, 3 - std::min<std::size_t>(shown.size(), 3), L' ');
        std::wstring pace;
        if (progress.speed && *progress.speed > 0) {
            pace = L"  " + SpeedText(*progress.speed);
            const std::wstring left = TimeLeftText(progress);
            if (!left.empty()) pace += L", " + left;
        }
        // The line is rewritten in place; blanks at its end cover a longer line before it.
        WriteText(out_, L"\r" + TerminalText(status) + L" [" + bar + L"] " + shown + L"%" + pace +
                            L"   ");
        lineOpen_ = true;
    } else if (percent / 10 != lastPercent_ / 10 || lastPercent_ < 0) {
        // A log file keeps a line for each tenth of the way, not one per report.
        WriteText(out_, TerminalText(status) + L" " + std::to_wstring(percent) + L"%\n");
    }
    lastPercent_ = percent;
}

}  // namespace vexlo
