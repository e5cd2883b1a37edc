#include "frontends/cli/json_events.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "frontends/cli/terminal_window.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

using nlohmann::json;

// UTF-8 for the JSON library. Windows' wide text is UTF-16: pairs are joined, and a lone
// surrogate (as Linux keeps a byte of a name that is not UTF-8) becomes U+FFFD.
std::string Utf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto cp = static_cast<std::uint32_t>(text[i]);  // NOLINT(bugprone-signed-char-misuse)
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            const auto low =
                static_cast<std::uint32_t>(text[i + 1]);  // NOLINT(bugprone-signed-char-misuse)
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// A message without the blank lines and line ends the log pane puts around it.
std::string Message(const std::wstring& text) {
    std::wstring lines = TerminalText(text);
    lines.erase(0, lines.find_first_not_of(L'\n'));
    while (lines.ends_with(L'\n')) lines.pop_back();
    return Utf8(lines);
}

// ffmpeg's clock text hh:mm:ss.cc in seconds; none for "N/A" or anything else, also for
// ffmpeg's negative times before the first frame.
std::optional<double> ClockSeconds(const std::wstring& clock) {
    const std::string text = Utf8(clock);
    double total = 0;
    std::size_t begin = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t end = part < 2 ? text.find(':', begin) : text.size();
        if (end == std::string::npos || end == begin) return std::nullopt;
        const std::string field = text.substr(begin, end - begin);
        if (field.find_first_not_of(part < 2 ? "0123456789" : "0123456789.") != std::string::npos) {
            return std::nullopt;
        }
        total = total * (part > 0 ? 60 : 1) + std::strtod(field.c_str(), nullptr);
        begin = end + 1;
    }
    return total;
}

json Nullable(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// ASCII only, so that a console's code page or a pipe's reader cannot garble it.
std::string Line(const json& event) { return event.dump(-1, ' ', true) + "\n"; }

class JsonView : public BatchView {
public:
    void Started(std::size_t, const Job& job) override { Write(StartedEvent(job)); }

    void Progressed(std::size_t, const Job& job, const ProgressState& state) override {
        Write(ProgressEvent(job, state));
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

std::string ProgressEvent(const Job& job, const ProgressState& state) {
    std::optional<double> speed;
    if (!state.speed.empty()) {
        try {
            speed = std::stod(Utf8(state.speed));
        } catch (const std::exception&) {
            speed.reset();  // "N/A"
        }
    }
    return Line({{"event", "progress"},
                 {"source", Utf8(job.source)},
                 {"time", Utf8(state.time)},
                 {"time_seconds", Nullable(ClockSeconds(state.time))},
                 {"duration", Utf8(state.duration)},
                 {"duration_seconds", Nullable(ClockSeconds(state.duration))},
                 {"percent", state.percent},
                 {"speed", Nullable(speed)}});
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
