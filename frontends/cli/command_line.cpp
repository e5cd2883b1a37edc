#include "frontends/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/common/utf8.h"
#include "core/common/version.h"
#include "core/convert/bit_rates.h"
#include "frontends/cli/arguments.h"
#include "frontends/cli/batch.h"
#include "frontends/cli/mistyped.h"
#include "frontends/cli/operands.h"
#include "frontends/cli/watch_command.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {

std::wstring PathArgument(const std::string& bytes) {
    std::wstring path = ArgumentText(bytes);
    const wchar_t separator = NativeHostStyle().separator;
    if (separator != L'/') std::replace(path.begin(), path.end(), L'/', separator);
    return path;
}

namespace {

// Windows takes a slash for a separator too.
std::wstring Separators() {
    const wchar_t separator = NativeHostStyle().separator;
    return separator == L'/' ? L"/" : std::wstring{separator, L'/'};
}

// On the command line a name without a directory means the current directory, as in every
// other command-line tool (the dialog would put it next to the source).
std::wstring InCurrentDirectory(const std::wstring& path) {
    if (path.empty() || path.find_first_of(Separators()) != std::wstring::npos) return path;
    return CurrentDirectory() + NativeHostStyle().separator + path;
}

// Two sources of one base name would overwrite each other's output: refused before
// anything is converted, or made.
bool RefuseCollisions(Runner& runner, std::vector<Job> jobs) {
    const auto refused = runner.Load(std::move(jobs));
    if (refused) WriteLine(stderr, L"convert: " + *refused);
    return refused.has_value();
}

// An --out-dir that is not made still may not name a file: that is a mistake in the command.
int RefuseOutDirFile(const std::wstring& folder) {
    if (const auto there = NativeFiles().Stat(folder); there && there->regular) {
        WriteLine(stderr, messages::OutDirIsAFile(folder));
        return kExitUsage;
    }
    return kExitConverted;
}

// As coreutils do: the lines a caller relies on did not all arrive, which the status of a
// run that went well would hide.
int WithOutputChecked(int status, const std::wstring& program) {
    if (const std::wstring error = StandardOutputError(); !error.empty()) {
        WriteLine(stderr, messages::WriteError(program, error));
        if (status == kExitConverted) status = kExitFailed;
    }
    return status;
}

// The index of the first "--" after the command, or argc: the arguments before it are
// parsed as options and operands, those after it as operands only.
int EndOfOptions(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") return i;
    }
    return argc;
}

// CLI11's usage line names a SUBCOMMAND and the operands' type; this one names the forms
// the help explains.
class UsageFormatter : public CLI::Formatter {
public:
    UsageFormatter(std::string program, std::string convert, std::string watch)
        : program_(std::move(program)), convert_(std::move(convert)), watch_(std::move(watch)) {}

    std::string make_usage(const CLI::App* app, std::string) const override {
        if (app->get_parent() == nullptr) return program_;
        return app->get_name() == "watch" ? watch_ : convert_;
    }

private:
    std::string program_;
    std::string convert_;
    std::string watch_;
};

}  // namespace

// --out-dir names a directory to fill: a missing one is made, with its parents, and the
// user told unless --quiet; a file there is a mistake in the command.
int MakeOutDir(const std::wstring& folder, bool quiet) {
    const FolderOutcome made = NativeFiles().MakeFolders(folder);
    switch (made.result) {
        case FolderResult::Existed:
            break;
        case FolderResult::Made:
            if (!quiet) WriteLine(stderr, messages::MadeOutDir(folder));
            break;
        case FolderResult::NotAFolder:
            WriteLine(stderr, messages::OutDirIsAFile(folder));
            return kExitUsage;
        case FolderResult::Failed:
            WriteLine(stderr, messages::CannotMakeOutDir(folder, made.reason));
            return kExitFailed;
        case FolderResult::Refused:
            WriteLine(stderr, messages::OutDirNotSafe(folder, made.risk));
            return kExitFailed;
    }
    return kExitConverted;
}

// A rate in decimal digits alone, and one of those offered.
std::optional<int> RateArgument(const std::string& text, const std::vector<int>& offered) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int kbps = std::stoi(text);
    if (std::find(offered.begin(), offered.end(), kbps) == offered.end()) return std::nullopt;
    return kbps;
}

bool WantsCommandLine(int argc, char** argv) {
    if (argc <= 1) return false;
    const std::string first = argv[1];
    if (first == "convert" || first == "watch" || first.starts_with('-')) return true;
    // Files to open (what "Open with" passes for a selection): the window, with several
    // queued. A mistyped subcommand, or a name of no file, is a usage error.
    for (int i = 1; i < argc; ++i) {
        if (!NativeFiles().ReadHead(ArgumentText(argv[i]), 0).exists) return true;
    }
    return false;
}

int RunCommandLine(int argc, char** argv, const char* name, bool opensWindow) {
    const std::wstring program = ArgumentText(name);
    std::wstring about = messages::kAbout;
    if (opensWindow) about += std::wstring(L"\n") + messages::kAboutWindow;
    CLI::App app{Utf8Text(about), name};
    // Before the subcommand, which takes the formatter as it is made.
    app.formatter(
        std::make_shared<UsageFormatter>(Utf8Text(messages::Usage(program, opensWindow, false)),
                                         Utf8Text(messages::Usage(program, opensWindow, true)),
                                         Utf8Text(messages::WatchUsage(program))));
    app.set_version_flag("--version", std::string(name) + " " + kVersion);
    app.require_subcommand(1);
    // Besides the options CLI11 lists: what a person tries first, and what a script checks.
    app.footer(Utf8Text(messages::HelpFooter(program, opensWindow)));
    if (RefuseUnknownCommand(argc, argv, name)) return kExitUsage;

    auto* convert = app.add_subcommand("convert", Utf8Text(messages::kConvertHelp));
    convert->footer(Utf8Text(messages::OperandsHelp(program)));
    std::vector<int> offered;
    offered.reserve(BITRATE_KBPS.size());
    for (const BitRate& entry : BITRATE_KBPS) offered.push_back(entry.kbps);
    // Read here, so that a rate that is no number, or not one offered, is said in full.
    std::string rateText = std::to_string(BITRATE_KBPS[0].kbps);
    std::string outDir;
    std::string output;
    bool verbose = false;
    bool quiet = false;
    // Two at once took 0.81 of the time of one at a time on a 2-core machine (make bench).
    constexpr std::size_t kDefaultJobs = 2;
    constexpr std::size_t kMostJobs = 64;
    std::size_t jobCount = kDefaultJobs;
    bool json = false;
    bool skipExisting = false;
    std::vector<std::string> files;
    // The help names each value in words, not in CLI11's types and checks.
    convert
        ->add_option("--rate", rateText,
                     Utf8Text(messages::RateHelp(offered, BITRATE_KBPS[0].kbps)))
        ->type_name(Utf8Text(messages::kRateValue));
    convert->add_option("-o,--output", output, Utf8Text(messages::kOutputHelp))
        ->type_name(Utf8Text(messages::kOutputValue));
    convert->add_option("--out-dir", outDir, Utf8Text(messages::kOutDirHelp))
        ->type_name(Utf8Text(messages::kOutDirValue));
    convert->add_flag("--verbose", verbose, Utf8Text(messages::kVerboseHelp));
    convert->add_flag("-q,--quiet", quiet, Utf8Text(messages::kQuietHelp));
    convert->add_option("--jobs", jobCount, Utf8Text(messages::JobsHelp(kMostJobs, kDefaultJobs)))
        ->type_name(Utf8Text(messages::kJobsValue))
        // Said in the description, not in CLI11's terms after the value's name.
        ->check(CLI::Range(std::size_t{1}, kMostJobs).description(""));
    convert->add_flag("--json", json, Utf8Text(messages::kJsonHelp));
    convert->add_flag("-n,--skip-existing", skipExisting, Utf8Text(messages::kSkipExistingHelp));
    // Checked below with the operands after "--".
    convert->add_option("SOURCE", files, Utf8Text(messages::kFilesHelp))->type_name("");
    WatchArguments watching;
    auto* watch = AddWatchCommand(app, watching, offered, kDefaultJobs, kMostJobs);

    // "--" ends the options wherever it stands, as in other tools: what follows is an
    // operand, also a name that starts with "-".
    const int endOfOptions = EndOfOptions(argc, argv);
    const int commandAt = static_cast<int>(
        std::find_if(argv + 1, argv + endOfOptions,
                     [](const char* a) {
                         return std::string_view(a) == "convert" || std::string_view(a) == "watch";
                     }) -
        argv);
    const bool toWatch = commandAt < endOfOptions && std::string_view(argv[commandAt]) == "watch";
    if (RefuseUnknownOption(app, 1, commandAt, argv, program) ||
        (commandAt < endOfOptions &&
         RefuseUnknownOption(toWatch ? *watch : *convert, commandAt + 1, endOfOptions, argv,
                             toWatch ? L"watch" : L"convert"))) {
        return kExitUsage;
    }
    std::vector<std::string> afterOptions(argv + std::min(endOfOptions + 1, argc), argv + argc);
    try {
        app.parse(endOfOptions, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }

    if (watch->parsed()) {
        watching.folders.insert(watching.folders.end(), afterOptions.begin(), afterOptions.end());
        return WithOutputChecked(RunWatchCommand(*watch, watching, offered), program);
    }
    files.insert(files.end(), afterOptions.begin(), afterOptions.end());
    const auto usageError = [](const std::wstring& said) {
        WriteLine(stderr, said);
        WriteLine(stderr, messages::kRunWithHelp);
        return kExitUsage;
    };
    const std::optional<int> rate = RateArgument(rateText, offered);
    if (!rate) return usageError(messages::BadRate(ArgumentText(rateText), offered));
    if (quiet && json) return usageError(messages::QuietWith(L"--json"));
    if (quiet && verbose) return usageError(messages::QuietWith(L"--verbose"));

    const bool outDirGiven = convert->count("--out-dir") > 0;
    const bool outputGiven = convert->count("--output") > 0;
    GivenOperands given;
    for (const auto& file : files) given.names.push_back(PathArgument(file));
    if (outDirGiven) given.outDir = PathArgument(outDir);
    if (outputGiven) given.output = PathArgument(output);
    const auto planned = PlanOperands(given);
    if (const auto* refused = std::get_if<std::wstring>(&planned)) return usageError(*refused);
    const OperandPlan& plan = std::get<OperandPlan>(planned);
    const bool pairOfOperands = plan.form == OperandPlan::Form::Pair && !outputGiven;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].empty()) return usageError(messages::EmptyOperand(pairOfOperands && i == 1));
    }
    if (outDirGiven && outDir.empty()) {
        WriteLine(stderr, messages::kEmptyOutDir);
        return kExitUsage;
    }

    Runner runner(NativeFiles(), NativeHostStyle());
    // On Windows each pattern the files it matches.
    std::vector<std::wstring> sources;
    for (const auto& source : plan.sources) {
        for (std::wstring& matched : ExpandWildcards(source)) sources.push_back(std::move(matched));
    }
    switch (plan.form) {
        case OperandPlan::Form::Pair:
            if (sources.size() != 1) return usageError(messages::kGiveFiles);
            (void)runner.Load({{sources[0], InCurrentDirectory(plan.target)}});
            break;
        case OperandPlan::Form::Beside:
            // NAME.ts beside each, as the window suggests.
            if (RefuseCollisions(runner, JobsFor(sources, {}, NativeHostStyle()))) {
                return kExitUsage;
            }
            // The user named no destination: one that holds a finished file is replaced
            // only once named (-o, --out-dir), never by surprise.
            if (!skipExisting) {
                if (const auto existing = runner.ExistingDestinations(); !existing.empty()) {
                    return usageError(messages::BesideHolds(existing));
                }
            }
            break;
        case OperandPlan::Form::Folder: {
            // Each NAME.ts into the directory.
            if (RefuseCollisions(runner, JobsFor(sources, plan.target, NativeHostStyle()))) {
                return kExitUsage;
            }
            if (!plan.replaces && !skipExisting) {
                if (const auto existing = runner.ExistingDestinations(); !existing.empty()) {
                    return usageError(messages::FolderNotNamedHolds(
                        plan.target, NativeHostStyle().separator, existing));
                }
            }
            // A directory is made only for sources that are there: a mistyped name, or a
            // pattern that matched nothing, leaves nothing behind, and is refused with its
            // reason below.
            const bool anySource = std::any_of(sources.begin(), sources.end(), [](const auto& s) {
                return NativeFiles().Stat(s).has_value();
            });
            if (const int status =
                    anySource ? MakeOutDir(plan.target, quiet) : RefuseOutDirFile(plan.target);
                status != kExitConverted) {
                return status;
            }
            break;
        }
    }
    const int selection = SelectionForRate(*rate).value_or(0);
    // One file at a time is a batch of one converter.
    return WithOutputChecked(
        ConvertBatch(runner, {selection, verbose, jobCount, json, skipExisting, quiet}), program);
}

}  // namespace vexlo
