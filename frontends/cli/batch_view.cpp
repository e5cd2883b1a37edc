#include "frontends/cli/batch_view.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/monitor/progress.h"
#include "frontends/cli/terminal_text.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// After a batch of more than one file: "N of M files converted." (", K skipped.") and a line
// for each file that was not converted, with its reason on that line: the runner's, ffmpeg's
// last line for that file, else the first line of what the outcome says.
void PrintSummary(const Tally& tally) {
    const std::vector<std::wstring> lines = SummaryLines(tally, ReasonLine);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WriteText(stdout, (i == 0 ? L"\n" : L"") + lines[i] + L"\n");
    }
}

// The columns a line rewritten in place may take: one short of the terminal's width (80 when
// it is not known), since a line that reaches the last column wraps on some terminals, and
// a wrapped line is no longer rewritten but scrolls. Counted in characters: a name's wide
// characters may still take more.
std::size_t LineRoom() {
    const int columns = TerminalColumns(stdout);
    return static_cast<std::size_t>(columns > 1 ? columns : 80) - 1;
}

// A shown name shortened in the middle to `room` characters, keeping its start and its end
// (the extension) in view: "long-name-of...part-2.mp4".
std::wstring ShortenMiddle(const std::wstring& text, std::size_t room) {
    if (text.size() <= room) return text;
    if (room <= 3) return text.substr(0, room);
    const std::size_t kept = room - 3;
    return text.substr(0, (kept + 1) / 2) + L"..." + text.substr(text.size() - kept / 2);
}

// Lines for a pipe or a log file, and the base of the terminal's view: every line that
// stays is written through Print, so that a view that redraws can clear its block first.
class LinesView : public BatchView {
public:
    LinesView(std::size_t slots, bool labelled) : slots_(slots), labelled_(labelled) {}

    void Started(std::size_t, const Job& job) override {
        if (quiet_) return;
        Print(stdout, Label(job) + DisplayName(job.source) + L" -> " +
                          DisplayName(job.destination) + L"\n");
    }

    void Progressed(std::size_t slot, const Job& job, const Progress& progress) override {
        if (quiet_) return;
        // A log keeps a line for each tenth of the way, not one per report.
        const int percent = progress.Percent();
        const auto [last, first] = lastTenth_.try_emplace(slot, percent / 10);
        if (!first && percent / 10 == last->second) return;
        last->second = percent / 10;
        Print(stdout, Label(job) + TimesText(progress) + L" " + std::to_wstring(percent) + L"%\n");
    }

    void ConverterText(std::size_t slot, const Job& job, const std::wstring& text) override {
        std::wstring& open = partial_[slot];
        open += TerminalText(text);
        for (auto end = open.find(L'\n'); end != std::wstring::npos; end = open.find(L'\n')) {
            Print(stderr, Label(job) + open.substr(0, end + 1));
            open.erase(0, end + 1);
        }
    }

    void Finished(std::size_t slot, const Job& job, const RunOutcome& outcome) override {
        if (!partial_[slot].empty()) ConverterText(slot, job, L"\n");
        lastTenth_.erase(slot);
        if (outcome.kind == RunOutcome::Kind::Converted) {
            if (!quiet_) PrintLabelled(stdout, job, outcome.message);
            return;
        }
        // ffmpeg's last line says what went wrong, without the banner before it: the verbose
        // mode showed all of ffmpeg's lines already.
        const bool said = !verbose_ && outcome.kind == RunOutcome::Kind::Failed;
        const std::wstring reason = said ? ReasonLine(outcome) : std::wstring();
        PrintLabelled(
            stderr, job,
            reason.empty() ? outcome.message : reason + L"\n" + MessageText(outcome.message));
    }

    void Skipped(const Job& job) override {
        if (quiet_) return;
        Print(stdout,
              messages::Skipped(DisplayName(job.source), DisplayName(job.destination)) + L"\n");
    }

    void Interrupted(std::size_t) override { Print(stderr, messages::Interrupted(slots_) + L"\n"); }

    void Summary(const Tally& tally) override {
        Clear();
        // Each file not converted was said as it ended; the status tells the rest.
        if (!quiet_) PrintSummary(tally);
    }

    void Watching(const std::wstring& folder, const std::wstring& out) override {
        if (!quiet_)
            Print(stdout, messages::Watching(DisplayName(folder), DisplayName(out)) + L"\n");
    }

    void PassedOver(const std::wstring& path, const char*, const std::wstring& words) override {
        if (!quiet_) Print(stdout, messages::PassedOver(DisplayName(path), words) + L"\n");
    }

    void Said(const char*, const std::wstring&, const std::wstring& text, bool problem) override {
        if (problem || !quiet_) Print(problem ? stderr : stdout, text + L"\n");
    }

    void WatchSummary(const Tally& tally) override {
        Clear();
        if (quiet_) return;
        WriteText(stdout, L"\n" + messages::WatchEnded(tally.Converted(), tally.total) + L"\n");
        // The lines after the count name each file not converted.
        const std::vector<std::wstring> lines = SummaryLines(tally, ReasonLine);
        for (std::size_t i = 1; i < lines.size(); ++i) WriteText(stdout, lines[i] + L"\n");
    }

    void SetVerbose(bool verbose) { verbose_ = verbose; }
    void SetQuiet(bool quiet) { quiet_ = quiet; }

protected:
    virtual void Print(std::FILE* stream, const std::wstring& text) { WriteText(stream, text); }
    virtual void Clear() {}

    // Every line of `text` with the file's label, so that each line printed belongs to the
    // file it is about, whatever the names in it.
    void PrintLabelled(std::FILE* stream, const Job& job, const std::wstring& message) {
        std::wstring text = MessageText(message);
        if (!text.ends_with(L'\n')) text += L'\n';
        std::wstring labelled;
        for (std::size_t begin = 0; begin < text.size();) {
            const std::size_t end = text.find(L'\n', begin);
            labelled += Label(job) + text.substr(begin, end + 1 - begin);
            begin = end + 1;
        }
        Print(stream, labelled);
    }

    std::wstring Label(const Job& job) const {
        return labelled_ ? L"[" + DisplayName(job.source) + L"] " : std::wstring();
    }

private:
    std::size_t slots_;
    bool labelled_;
    bool verbose_ = true;
    bool quiet_ = false;
    std::map<std::size_t, int> lastTenth_;
    std::map<std::size_t, std::wstring> partial_;
};

// On a terminal: the lines that stay scroll above a block with one line per running
// conversion, which is rewritten in place.
class BlockView : public LinesView {
    static constexpr std::size_t kShortestName = 12;

public:
    explicit BlockView(std::size_t slots) : LinesView(slots, true), lines_(slots) {}

    void Started(std::size_t slot, const Job& job) override {
        LinesView::Started(slot, job);
        lines_[slot] =
            Fitted(DisplayName(job.source), L"  " + std::wstring(messages::kStarting), LineRoom());
        Redraw();
    }

    void Progressed(std::size_t slot, const Job& job, const Progress& progress) override {
        // The name is shortened down to its least before the figures give way.
        const std::size_t room = LineRoom();
        const std::size_t figuresRoom = room > kShortestName + 2 ? room - kShortestName - 2 : 0;
        const std::wstring rest =
            L"  " + ProgressLineText(progress, figuresRoom, {.widestBar = 20, .timeLeft = false});
        lines_[slot] = Fitted(DisplayName(job.source), rest, room);
        Redraw();
    }

    void ConverterText(std::size_t slot, const Job& job, const std::wstring& text) override {
        LinesView::ConverterText(slot, job, text);
        Redraw();
    }

    void Finished(std::size_t slot, const Job& job, const RunOutcome& outcome) override {
        lines_[slot].clear();
        LinesView::Finished(slot, job, outcome);
        Redraw();
    }

protected:
    void Print(std::FILE* stream, const std::wstring& text) override {
        Clear();
        WriteText(stream, text);
    }

    // Takes the block away: the cursor goes back to its first line, which is cleared to
    // the end of the screen.
    void Clear() override {
        if (drawn_ > 0) WriteText(stdout, L"\x1b[" + std::to_wstring(drawn_) + L"A\r\x1b[J");
        drawn_ = 0;
    }

private:
    // The name shortened in the middle so that the line fits in `room` columns, down to a
    // dozen characters; past that the line's end is cut.
    static std::wstring Fitted(const std::wstring& name, const std::wstring& rest,
                               std::size_t room) {
        const std::size_t nameRoom =
            std::max(kShortestName, room > rest.size() ? room - rest.size() : 0);
        return (ShortenMiddle(name, nameRoom) + rest).substr(0, room);
    }

    void Redraw() {
        Clear();
        std::wstring block;
        for (const auto& line : lines_) {
            if (line.empty()) continue;
            block += line + L"\x1b[K\n";
            ++drawn_;
        }
        WriteText(stdout, block);
    }

    std::vector<std::wstring> lines_;
    int drawn_ = 0;
};

// On a terminal, one conversion at a time: its progress line is rewritten in place, with
// ffmpeg's speed and the time left, and ended before any other line.
class LineView : public LinesView {
public:
    LineView() : LinesView(1, false) {}

    void Progressed(std::size_t, const Job&, const Progress& progress) override {
        std::wstring line = ProgressLineText(progress, LineRoom());
        // Blanks at the line's end cover a longer line before it.
        const std::size_t length = line.size();
        if (shownLength_ > length) line += std::wstring(shownLength_ - length, L' ');
        shownLength_ = length;
        WriteText(stdout, L"\r" + line);
        lineOpen_ = true;
    }

    void Finished(std::size_t slot, const Job& job, const RunOutcome& outcome) override {
        Clear();
        LinesView::Finished(slot, job, outcome);
    }

protected:
    void Print(std::FILE* stream, const std::wstring& text) override {
        Clear();
        WriteText(stream, text);
    }

    void Clear() override {
        if (lineOpen_) WriteText(stdout, L"\n");
        lineOpen_ = false;
        shownLength_ = 0;
    }

private:
    bool lineOpen_ = false;
    std::size_t shownLength_ = 0;
};

}  // namespace

std::unique_ptr<BatchView> MakeTextView(std::size_t slots, bool labelled, bool verbose,
                                        bool quiet) {
    std::unique_ptr<LinesView> view;
    // Quiet, there is no progress to draw: plain lines, each labelled with its file when
    // there are several.
    const bool terminal = !quiet && IsInteractive(stdout);
    if (terminal && slots == 1) {
        view = std::make_unique<LineView>();
    } else if (terminal && slots > 1 && EnableCursorMoves(stdout)) {
        view = std::make_unique<BlockView>(slots);
    } else {
        view = std::make_unique<LinesView>(slots, labelled);
    }
    view->SetVerbose(verbose);
    view->SetQuiet(quiet);
    return view;
}

}  // namespace vexlo
