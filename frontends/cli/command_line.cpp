#include "frontends/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/common/version.h"
#include "core/dialog/follow_run.h"
#include "core/dialog/vexlo_dlg.h"
#include "frontends/cli/terminal_window.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

std::wstring FromArgument(const std::string& bytes) { return NativeCodec().FromEightBit(bytes); }

// DIR/name.ts for a source DIR/.../name.ext: the same name with ".ts".
std::wstring DestinationIn(const std::wstring& dir, const std::wstring& source) {
    const auto slash = source.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? source : source.substr(slash + 1);
    const auto dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return dir + L"/" + name + L".ts";
}

struct Job {
    std::wstring source;
    std::wstring destination;
};

struct Result {
    Job job;
    RunOutcome outcome;
};

class Converter {
public:
    Converter(int selection, bool verbose)
        : window_(timers_, stdout, terminal::StdoutIsTerminal(), verbose),
          dlg_(window_, NativeServices()),
          verbose_(verbose) {
        dlg_.m_strStartDir = CurrentDirectory();
        dlg_.OnInitDialog();
        window_.SetCurSel(IDC_BITRATE, selection);
    }

    // Converts one file as CONVERT in the dialog would; empty when interrupted.
    std::optional<RunOutcome> Convert(const Job& job) {
        std::printf("%s -> %s\n", TerminalText(job.source).c_str(),
                    TerminalText(job.destination).c_str());
        std::fflush(stdout);
        window_.SetItemText(IDC_EDIT_SOURCE, job.source);
        window_.SetItemText(IDC_EDIT_DEST, job.destination);
        // The input watch's rule, which keeps CONVERT disabled in the dialog.
        if (job.source.empty()) return Report(RunOutcome::Refused(messages::kSourceMissing));
        if (!dlg_.InputsQualify()) return Report(RunOutcome::Refused(messages::kDestinationNotTs));
        window_.SetSelection(IDC_LOG, 0, -1);
        window_.ClearSelection(IDC_LOG);
        window_.ResetProgress();
        dlg_.OnBnClickedConvert();
        if (!FollowRun(dlg_, timers_, [] { return terminal::Interrupted(); })) {
            dlg_.StopRun();
            window_.EndProgressLine();
            // A converter that had ended already has its own outcome; a stop says what it
            // removed. The batch stops either way.
            if (const auto& outcome = dlg_.LastOutcome()) Report(*outcome);
            return std::nullopt;
        }
        window_.EndProgressLine();
        return Report(dlg_.LastOutcome().value_or(RunOutcome::Refused(L"Nothing was started !")));
    }

private:
    RunOutcome Report(RunOutcome outcome) {
        if (outcome.kind == RunOutcome::Kind::Converted) {
            std::printf("%s\n", TerminalText(outcome.message).c_str());
        } else {
            // ffmpeg's own messages say what went wrong; the verbose mode showed them already.
            const std::wstring shown =
                verbose_ ? outcome.message : outcome.converterTail + outcome.message;
            std::string text = TerminalText(shown);
            text.erase(0, text.find_first_not_of('\n'));
            std::fprintf(stderr, "%s%s", text.c_str(), text.ends_with('\n') ? "" : "\n");
        }
        std::fflush(stdout);
        return outcome;
    }

    SteadyClock clock_;
    TimerQueue timers_{clock_};
    TerminalWindow window_;
    CVexloDlg dlg_;
    bool verbose_;
};

// On the command line a name without a directory means the current directory, as in every
// other command-line tool (the dialog would put it next to the source).
std::wstring InCurrentDirectory(const std::wstring& path) {
    if (path.empty() || path.find(L'/') != std::wstring::npos) return path;
    return CurrentDirectory() + L"/" + path;
}

// Two sources of one base name would overwrite each other's output: refused before
// anything is converted.
bool RefuseCollisions(const std::vector<Job>& jobs) {
    std::map<std::wstring, const Job*> seen;
    for (const Job& job : jobs) {
        const auto [it, fresh] = seen.emplace(job.destination, &job);
        if (!fresh) {
            std::fprintf(stderr, "convert: %s and %s would both become %s; nothing converted.\n",
                         TerminalText(it->second->source).c_str(), TerminalText(job.source).c_str(),
                         TerminalText(job.destination).c_str());
            return true;
        }
    }
    return false;
}

int ConvertAll(const std::vector<Job>& jobs, int selection, bool verbose) {
    terminal::CatchInterrupts();
    Converter converter(selection, verbose);
    std::vector<Result> failures;
    for (const Job& job : jobs) {
        const auto outcome = converter.Convert(job);
        if (!outcome) {
            std::fprintf(stderr, "Interrupted: the converter was stopped and its files removed.\n");
            return kExitInterrupted;
        }
        if (outcome->kind != RunOutcome::Kind::Converted) failures.push_back({job, *outcome});
    }
    if (jobs.size() > 1) {
        std::printf("\n%zu of %zu files converted.\n", jobs.size() - failures.size(), jobs.size());
        for (const auto& failure : failures) {
            std::string reason = TerminalText(failure.outcome.message);
            reason.erase(0, reason.find_first_not_of('\n'));
            for (auto& c : reason) c = c == '\n' ? ' ' : c;
            std::printf("Not converted: %s (%s)\n", TerminalText(failure.job.source).c_str(),
                        reason.c_str());
        }
    }
    return failures.empty() ? kExitConverted : kExitFailed;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App app{
        "Vexlo turns video files into MPEG transport streams (.ts) with ffmpeg.\n"
        "Without arguments it opens its window.",
        "vexlo"};
    app.set_version_flag("--version", std::string("vexlo ") + kVersion);
    app.require_subcommand(1);

    auto* convert = app.add_subcommand(
        "convert", "Convert SOURCE into DESTINATION, or each SOURCE into --out-dir");
    int rate = 2500;
    std::string outDir;
    bool verbose = false;
    std::vector<std::string> files;
    convert->add_option("--rate", rate, "Bit rate in kbit/s")
        ->check(CLI::IsMember({2500, 4000}))
        ->capture_default_str();
    convert->add_option("--out-dir", outDir, "Convert every SOURCE into this directory");
    convert->add_flag("--verbose", verbose, "Show ffmpeg's messages always, not only on failure");
    convert->add_option("files", files, "SOURCE DESTINATION, or SOURCE... with --out-dir")
        ->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }

    std::vector<Job> jobs;
    const bool outDirGiven = convert->count("--out-dir") > 0;
    if (outDirGiven && outDir.empty()) {
        std::fprintf(stderr, "convert: --out-dir needs a directory; it was given an empty name.\n");
        return kExitUsage;
    }
    if (outDirGiven) {
        for (const auto& source : files) {
            jobs.push_back(
                {FromArgument(source), DestinationIn(FromArgument(outDir), FromArgument(source))});
        }
        if (RefuseCollisions(jobs)) return kExitUsage;
    } else if (files.size() == 2) {
        jobs.push_back({FromArgument(files[0]), InCurrentDirectory(FromArgument(files[1]))});
    } else {
        std::fprintf(stderr,
                     "convert: give SOURCE and DESTINATION, or --out-dir DIR and SOURCE...\n"
                     "Run with --help for more information.\n");
        return kExitUsage;
    }
    return ConvertAll(jobs, rate == 4000 ? 1 : 0, verbose);
}

}  // namespace vexlo
