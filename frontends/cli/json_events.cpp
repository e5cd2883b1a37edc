#include "frontends/cli/json_events.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/common/shown_text.h"
#include "core/common/utf8.h"
#include "frontends/cli/terminal_text.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

using nlohmann::json;

// A name as a string, and, when the string cannot hold it exactly (a Linux name that is
// not UTF-8, a Windows name with half a surrogate pair), also as the bytes the system
// holds in hex under `key`_bytes, so that two such names never read alike.
void AddName(json& event, const char* key, const std::wstring& name) {
    event[key] = Utf8Text(name);
    if (EncodeUtf8(name, Unencodable::Refuse)) return;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : NameBytes(name)) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    event[std::string(key) + "_bytes"] = hex;
}

json Names(const char* event, const Job& job, bool destination) {
    json named = {{"event", event}};
    AddName(named, "source", job.source);
    if (destination) AddName(named, "destination", job.destination);
    return named;
}

// A message without the blank lines and line ends the log pane puts around it; the JSON
// writer escapes whatever else would act on a terminal.
std::string Message(const std::wstring& text) {
    std::wstring lines = NormalizeLineBreaks(text);
    lines.erase(0, lines.find_first_not_of(L'\n'));
    while (lines.ends_with(L'\n')) lines.pop_back();
    return Utf8Text(lines);
}

json Nullable(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// ASCII only, so that a console's code page or a pipe's reader cannot garble it.
std::string Line(const json& event) { return event.dump(-1, ' ', true) + "\n"; }

class JsonView : public BatchView {
public:
    // A program follows each file from its turn: one refused before its converter starts
    // has its "started" event too, then its "finished".
    void TurnCame(std::size_t, const Job& job) override { Write(StartedEvent(job)); }
    void Started(std::size_t, const Job&) override {}

    void Progressed(std::size_t, const Job& job, const Progress& progress) override {
        Write(ProgressEvent(job, progress));
    }

    void ConverterText(std::size_t, const Job& job, const std::wstring& text) override {
        WriteText(stderr, L"[" + DisplayName(job.source) + L"] " + TerminalText(text));
    }

    void Finished(std::size_t, const Job& job, const RunOutcome& outcome) override {
        Write(FinishedEvent(job, outcome));
    }

    void Skipped(const Job& job) override { Write(Line(Names("skipped", job, true))); }

    void Interrupted(std::size_t) override {}

    void Summary(const Tally& tally) override {
        for (const Job& job : tally.notStarted) Write(Line(Names("not-started", job, true)));
        Write(SummaryEvent(tally.total, tally.Converted(), tally.interrupted, tally.skipped));
    }

    void Watching(const std::wstring& folder, const std::wstring& out) override {
        json event = {{"event", "watching"}};
        AddName(event, "folder", folder);
        AddName(event, "out_dir", out);
        Write(Line(event));
    }

    void PassedOver(const std::wstring& path, const char* why, const std::wstring& words) override {
        json event = {{"event", "passed-over"}};
        AddName(event, "source", path);
        event.update({{"reason", why}, {"message", Message(words)}});
        Write(Line(event));
    }

    void Said(const char* name, const std::wstring& path, const std::wstring& text, bool) override {
        json event = {{"event", name}};
        AddName(event, "path", path);
        event["message"] = Message(text);
        Write(Line(event));
    }

    void WatchSummary(const Tally& tally) override {
        json event = {{"event", "summary"},
                      {"files", tally.total},
                      {"converted", tally.Converted()},
                      {"interrupted", tally.interrupted},
                      {"watch", true}};
        Write(Line(event));
    }

private:
    static void Write(const std::string& line) { WriteBytes(stdout, line); }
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

std::string StartedEvent(const Job& job) { return Line(Names("started", job, true)); }

std::string ProgressEvent(const Job& job, const Progress& progress) {
    json event = Names("progress", job, false);
    // ffmpeg's text where it is a clock; null where it gave something else ("N/A").
    const auto clock = [](const std::wstring& text, const std::optional<double>& seconds) {
        return seconds ? json(Utf8Text(text)) : json(nullptr);
    };
    event.update({{"time", clock(progress.time, progress.timeSeconds)},
                  {"time_seconds", Nullable(progress.timeSeconds)},
                  {"duration", clock(progress.duration, progress.durationSeconds)},
                  {"duration_seconds", Nullable(progress.durationSeconds)},
                  {"percent", progress.Percent()},
                  {"speed", Nullable(progress.speed)}});
    return Line(event);
}

std::string FinishedEvent(const Job& job, const RunOutcome& outcome) {
    json event = Names("finished", job, true);
    event.update({{"outcome", OutcomeName(outcome.kind)}, {"message", Message(outcome.message)}});
    // Why it was not converted, in one line: ffmpeg's own last line for a failure.
    if (outcome.kind != RunOutcome::Kind::Converted)
        event["reason"] = Utf8Text(ReasonLine(outcome));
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

std::string SummaryEvent(std::size_t files, std::size_t converted, bool interrupted,
                         std::size_t skipped) {
    json event = {{"event", "summary"},
                  {"files", files},
                  {"converted", converted},
                  {"interrupted", interrupted}};
    if (skipped > 0) event["skipped"] = skipped;
    return Line(event);
}

std::unique_ptr<BatchView> MakeJsonView() { return std::make_unique<JsonView>(); }

}  // namespace vexlo
