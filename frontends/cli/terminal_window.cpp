#include "frontends/cli/terminal_window.h"

#include <algorithm>

#include "core/dialog/control_ids.h"
#include "platform/native.h"

namespace vexlo {

std::string TerminalText(const std::wstring& text) {
    std::wstring lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            lines += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            lines += text[i];
        }
    }
    return NativeCodec().ToEightBit(lines).value_or("?");
}

TerminalWindow::TerminalWindow(TimerQueue& timers, std::FILE* out, bool interactive, bool verbose)
    : MemoryWindow(timers), out_(out), interactive_(interactive), verbose_(verbose) {}

// The pane's text is not kept: a failure's message carries ffmpeg's last lines, and a
// log of any length costs no memory here.
void TerminalWindow::ReplaceSelection(int, const std::wstring& text) {
    if (verbose_ && !text.empty()) {
        EndProgressLine();
        std::fputs(TerminalText(text).c_str(), stderr);
    }
}

void TerminalWindow::EndProgressLine() {
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

void TerminalWindow::ResetProgress() {
    lastPercent_ = -1;
    lineOpen_ = false;
}

void TerminalWindow::ShowProgress() {
    const std::wstring status = GetItemText(IDC_STATUS);
    if (status.empty()) return;
    const long long span = static_cast<long long>(ProgressUpper()) - ProgressLower();
    const long long done = static_cast<long long>(ProgressPos()) - ProgressLower();
    const int percent = span > 0 ? static_cast<int>(std::clamp(done * 100 / span, 0LL, 100LL)) : 0;
    if (interactive_) {
        constexpr int kBarWidth = 30;
        const int filled = percent * kBarWidth / 100;
        const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                                std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
        std::fprintf(out_, "\r%s [%s] %3d%%", TerminalText(status).c_str(), bar.c_str(), percent);
        lineOpen_ = true;
        std::fflush(out_);
    } else if (percent / 10 != lastPercent_ / 10 || lastPercent_ < 0) {
        // A log file keeps a line for each tenth of the way, not one per report.
        std::fprintf(out_, "%s %d%%\n", TerminalText(status).c_str(), percent);
        std::fflush(out_);
    }
    lastPercent_ = percent;
}

}  // namespace vexlo
