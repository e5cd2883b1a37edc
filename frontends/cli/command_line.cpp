#include "frontends/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/common/version.h"
#include "core/convert/job_paths.h"
#include "core/dialog/follow_run.h"
#include "core/dialog/vexlo_dlg.h"
#include "frontends/cli/batch.h"
#include "frontends/cli/terminal_window.h"
#include "platform/native.h"
#include "platform/private_dir.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

std::wstring FromArgument(const std::string& bytes) { return ArgumentText(bytes); }

// DIR/name.ts for a source DIR/.../name.ext: the same name with ".ts". Windows takes a
// slash for a separator too.
std::wstring Separators() {
    const wchar_t separator = NativeHostStyle().separator;
    return separator == L'/' ? L"/" : std::wstring{separator, L'/'};
}

std::wstring DestinationIn(const std::wstring& dir, const std::wstring& source) {
    const auto slash = source.find_last_of(Separators());
    const std::wstring name = slash == std::wstring::npos ? source : source.substr(slash + 1);
    return dir + NativeHostStyle().separator + TsPathBeside(name, NativeHostStyle());
}

void WriteLine(std::FILE* stream, const std::wstring& text) { WriteText(stream, text + L"\n"); }

using Result = std::pair<Job, RunOutcome>;

class Converter {
public:
    Converter(int selection, bool verbose)
        : window_(timers_, stdout, IsInteractive(stdout), verbose),
          // The script and the log stay out of the user's folders.
          dlg_(window_, NativeServices(), DialogOptions(CurrentDirectory(), directory_.Path())),
          verbose_(verbose) {
        dlg_.OnInitDialog();
        window_.SetCurSel(IDC_BITRATE, selection);
    }

    // Converts one file as CONVERT in the dialog would; empty when interrupted.
    std::optional<RunOutcome> Convert(const Job& job) {
        WriteLine(stdout, TerminalText(job.source) + L" -> " + TerminalText(job.destination));
        window_.SetItemText(IDC_EDIT_SOURCE, job.source);
        window_.SetItemText(IDC_EDIT_DEST, job.destination);
        if (!directory_.Made()) {
            return Report(
                RunOutcome::CouldNotStart(CannotMakePrivateDirectory(directory_.Error())));
        }
        if (auto refusal = RefuseInputs(job)) return Report(*refusal);
        window_.SetSelection(IDC_LOG, 0, -1);
        window_.ClearSelection(IDC_LOG);
        window_.ResetProgress();
        dlg_.OnBnClickedConvert();
        if (!FollowRun(dlg_, timers_, [] { return Interrupted(); })) {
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
            WriteLine(stdout, TerminalText(outcome.message));
        } else {
            // ffmpeg's own messages say what went wrong; the verbose mode showed them already.
            const std::wstring shown =
                verbose_ ? outcome.message : outcome.converterTail + outcome.message;
            std::wstring text = TerminalText(shown);
            text.erase(0, text.find_first_not_of(L'\n'));
            WriteText(stderr, text.ends_with(L'\n') ? text : text + L"\n");
        }
        return outcome;
    }

    PrivateDirectory directory_{kPrivateDirPrefix};
    SteadyClock clock_;
    TimerQueue timers_{clock_};
    TerminalWindow window_;
    CVexloDlg dlg_;
    bool verbose_;
};

// On the command line a name without a directory means the current directory, as in every
// other command-line tool (the dialog would put it next to the source).
std::wstring InCurrentDirectory(const std::wstring& path) {
    if (path.empty() || path.find_first_of(Separators()) != std::wstring::npos) return path;
    return CurrentDirectory() + NativeHostStyle().separator + path;
}

// Two sources of one base name would overwrite each other's output: refused before
// anything is converted.
bool RefuseCollisions(const std::vector<Job>& jobs) {
    std::map<std::wstring, const Job*> seen;
    for (const Job& job : jobs) {
        const auto [it, fresh] = seen.emplace(job.destination, &job);
        if (!fresh) {
            WriteLine(stderr, L"convert: " + TerminalText(it->second->source) + L" and " +
                                  TerminalText(job.source) + L" would both become " +
                                  TerminalText(job.destination) + L"; nothing converted.");
            return true;
        }
    }
    return false;
}

int ConvertAll(const std::vector<Job>& jobs, int selection, bool verbose) {
    CatchInterrupts();
    Converter converter(selection, verbose);
    std::vector<Result> failures;
    for (const Job& job : jobs) {
        const auto outcome = converter.Convert(job);
        if (!outcome) {
            WriteLine(stderr, L"Interrupted: the converter was stopped and its files removed.");
            InterruptHandled();
            return kExitInterrupted;
        }
        if (outcome->kind != RunOutcome::Kind::Converted) failures.push_back({job, *outcome});
    }
    WriteSummary(jobs.size(), failures);
    return failures.empty() ? kExitConverted : kExitFailed;
}

}  // namespace

bool WantsCommandLine(int argc, char** argv) {
    if (argc <= 1) return false;
    const std::string first = argv[1];
    if (argc > 2 || first == "convert" || first.starts_with('-')) return true;
    // A mistyped subcommand is a usage error, not a file to open.
    return !NativeFiles().ReadHead(FromArgument(first), 0).exists;
}

int RunCommandLine(int argc, char** argv, const char* name, bool opensWindow) {
    std::string about = "Vexlo turns video files into MPEG transport streams (.ts) with ffmpeg.";
    if (opensWindow) about += "\nWithout arguments it opens its window.";
    CLI::App app{about, name};
    app.set_version_flag("--version", std::string(name) + " " + kVersion);
    app.require_subcommand(1);

    auto* convert = app.add_subcommand(
        "convert", "Convert SOURCE into DESTINATION, or each SOURCE into --out-dir");
    int rate = 2500;
    std::string outDir;
    bool verbose = false;
    // Two at once took 0.81 of the time of one at a time on a 2-core machine (make bench).
    std::size_t jobCount = 2;
    bool json = false;
    std::vector<std::string> files;
    convert->add_option("--rate", rate, "Bit rate in kbit/s")
        ->check(CLI::IsMember({2500, 4000}))
        ->capture_default_str();
    convert->add_option("--out-dir", outDir, "Convert every SOURCE into this directory");
    convert->add_flag("--verbose", verbose, "Show ffmpeg's messages always, not only on failure");
    convert->add_option("--jobs", jobCount, "With --out-dir: convert up to N files at once")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    convert->add_flag("--json", json, "Print one JSON object per line for each event");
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
        WriteText(stderr,
                  L"convert: give SOURCE and DESTINATION, or --out-dir DIR and SOURCE...\n"
                  L"Run with --help for more information.\n");
        return kExitUsage;
    }
    const int selection = rate == 4000 ? 1 : 0;
    if (json || (jobCount > 1 && jobs.size() > 1)) {
        return ConvertBatch(jobs, {selection, verbose, jobCount, json});
    }
    return ConvertAll(jobs, selection, verbose);
}

}  // namespace vexlo
