#include "frontends/cli/json_events.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/common/utf8.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

using nlohmann::json;

// UTF-8 for the JSON library, which accepts nothing else: a lone surrogate (as Linux keeps
// a byte of a name that is not UTF-8) becomes U+FFFD.
std::string Utf8(const std::wstring& text) { return *EncodeUtf8(text, Unencodable::Replace); }

// A message without the blank lines and line ends the log pane puts around it.
std::string Message(const std::wstring& text) {
    std::wstring lines = TerminalText(text);
    lines.erase(0, lines.find_first_not_of(L'\n'));
    while (lines.ends_with(L'\n')) lines.pop_back();
    return Utf8(lines);
}

json Nullable(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// ASCII only, so that a console's code page or a pipe's reader cannot garble it.
std::string Line(const json& event) { return event.dump(-1, ' ', true) + "\n"; }

class JsonView : public BatchView {
public:
    void Started(std::size_t, const Job& job) override { Write(StartedEvent(job)); }

    void Progressed(std::size_t, const Job& job, const Progress& progress) override {
        Write(ProgressEvent(job, progress));
    }

    void ConverterText(std::size_t, const Job& job, const std::wstring& text) override {
        WriteText(stderr, L"[" + TerminalText(job.source) + L"] " + TerminalText(text));
    }

    void Finished(std::size_t, const Job& job, const RunOutcome& outcome) override {
        Write(FinishedEvent(job, outcome));
        if (outcome.kind == RunOutcome::Kind::Converted) ++converted_;
    }

    void Interrupted(std::size_t total) override { Write(SummaryEvent(total, converted_, true)); }

    void Summary(std::size_t total, const std::vector<std::pair<Job, RunOutcome>>&) override {
        Write(SummaryEvent(total, converted_, false));
    }

private:
    static void Write(const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

    std::size_t converted_ = 0;
};

}  // namespace

const char* OutcomeName(RunOutcome::Kind kind) {
    switch (kind) {
        case RunOutcome::Kind::Converted:
            return "converted";
        case RunOutcome::Kind::Failed:
            return "failed";
        case RunOutcome::Kind::Refused:
            return "refused";
        case RunOutcome::Kind::CouldNotStart:
            return "could-not-start";
        case RunOutcome::Kind::LogUnreadable:
            return "log-unreadable";
        case RunOutcome::Kind::Stopped:
            return "stopped";
    }
    return "unknown";
}

std::string StartedEvent(const Job& job) {
    return Line({{"event", "started"},
                 {"source", Utf8(job.source)},
                 {"destination", Utf8(job.destination)}});
}

std::string ProgressEvent(const Job& job, const Progress& progress) {
    return Line({{"event", "progress"},
                 {"source", Utf8(job.source)},
                 {"time", Utf8(progress.time)},
                 {"time_seconds", Nullable(progress.timeSeconds)},
                 {"duration", Utf8(progress.duration)},
                 {"duration_seconds", Nullable(progress.durationSeconds)},
                 {"percent", progress.Percent()},
                 {"speed", Nullable(progress.speed)}});
}

std::string FinishedEvent(const Job& job, const RunOutcome& outcome) {
    json event = {{"event", "finished"},
                  {"source", Utf8(job.source)},
                  {"destination", Utf8(job.destination)},
                  {"outcome", OutcomeName(outcome.kind)},
                  {"message", Message(outcome.message)}};
    // A shell killed from outside (scancel, a job's process group) took ffmpeg with it:
    // its signal is the one that ended the conversion, whether it failed or was stopped.
    const bool bySignal = outcome.exit.kind == ConverterExit::Kind::Signalled ||
                          outcome.exit.kind == ConverterExit::Kind::ShellSignalled;
    if (outcome.kind == RunOutcome::Kind::Failed || outcome.kind == RunOutcome::Kind::Stopped) {
        if (bySignal) {
            event["signal"] = outcome.exit.code;
        } else if (outcome.kind == RunOutcome::Kind::Failed &&
                   outcome.exit.kind == ConverterExit::Kind::Exited) {
            event["exit_status"] = outcome.exit.code;
        }
    }
    if (!outcome.converterTail.empty())
        event["converter_messages"] = Message(outcome.converterTail);
    return Line(event);
}

std::string SummaryEvent(std::size_t files, std::size_t converted, bool interrupted) {
    return Line({{"event", "summary"},
                 {"files", files},
                 {"converted", converted},
                 {"interrupted", interrupted}});
}

std::unique_ptr<BatchView> MakeJsonView() { return std::make_unique<JsonView>(); }

}  // namespace vexlo
