// The dialog's controls as a terminal shows them: the status line and the progress bar
// become one line that updates in place on a terminal, or plain lines for a log file.
#pragma once

#include <cstdio>
#include <string>

#include "core/dialog/memory_window.h"

namespace vexlo {

class TerminalWindow : public MemoryWindow {
public:
    TerminalWindow(TimerQueue& timers, std::FILE* out, bool interactive, bool verbose);

    void ReplaceSelection(int id, const std::wstring& text) override;
    // Ends the progress line before other output follows it.
    void EndProgressLine();
    void ResetProgress();

protected:
    void OnProgressChanged() override;

private:
    std::FILE* out_;
    bool interactive_;
    bool verbose_;
    bool lineOpen_ = false;
    int lastPercent_ = -1;
};

// Text for the terminal: every CR LF, CR or LF one line break.
std::wstring TerminalText(const std::wstring& text);

}  // namespace vexlo
