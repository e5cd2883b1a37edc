#include "frontends/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/common/utf8.h"
#include "core/common/version.h"
#include "core/convert/bit_rates.h"
#include "frontends/cli/batch.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

std::wstring FromArgument(const std::string& bytes) { return ArgumentText(bytes); }

// A text of the message table for CLI11, which takes UTF-8.
std::string Utf8(const std::wstring& text) { return *EncodeUtf8(text, Unencodable::Replace); }

// A path as given: Windows takes a slash for a separator as well as a backslash, and the
// dialog's logic knows only the backslash, so each slash becomes one there.
std::wstring PathArgument(const std::string& bytes) {
    std::wstring path = FromArgument(bytes);
    const wchar_t separator = NativeHostStyle().separator;
    if (separator != L'/') std::replace(path.begin(), path.end(), L'/', separator);
    return path;
}

// Windows takes a slash for a separator too.
std::wstring Separators() {
    const wchar_t separator = NativeHostStyle().separator;
    return separator == L'/' ? L"/" : std::wstring{separator, L'/'};
}

void WriteLine(std::FILE* stream, const std::wstring& text) { WriteText(stream, text + L"\n"); }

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

// --out-dir names a directory to fill: a missing one is made, with its parents, and the
// user told; a file there is a mistake in the command.
int MakeOutDir(const std::wstring& folder) {
    const FolderOutcome made = NativeFiles().MakeFolders(folder);
    switch (made.result) {
        case FolderResult::Existed:
            break;
        case FolderResult::Made:
            WriteLine(stderr, messages::MadeOutDir(folder));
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

// An --out-dir that is not made still may not name a file: that is a mistake in the command.
int RefuseOutDirFile(const std::wstring& folder) {
    if (const auto there = NativeFiles().Stat(folder); there && there->regular) {
        WriteLine(stderr, messages::OutDirIsAFile(folder));
        return kExitUsage;
    }
    return kExitConverted;
}

// Edits (a letter added, dropped, changed, or two swapped) from `typed` to `word`, ignoring
// case: how far a mistyped command is from the one it was meant to be.
std::size_t EditsBetween(const std::string& typed, const std::string& word) {
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::vector<std::vector<std::size_t>> d(typed.size() + 1,
                                            std::vector<std::size_t>(word.size() + 1));
    for (std::size_t i = 0; i <= typed.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= word.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= typed.size(); ++i) {
        for (std::size_t j = 1; j <= word.size(); ++j) {
            const std::size_t change = lower(typed[i - 1]) == lower(word[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && lower(typed[i - 1]) == lower(word[j - 2]) &&
                lower(typed[i - 2]) == lower(word[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[typed.size()][word.size()];
}

// The first argument when it is neither an option nor the one command: CLI11 would only
// say that the arguments were not expected.
bool RefuseUnknownCommand(int argc, char** argv, const char* name) {
    if (argc <= 1) return false;
    const std::string first = argv[1];
    if (first == "convert" || first.starts_with('-')) return false;
    WriteLine(stderr, messages::UnknownCommand(FromArgument(name), FromArgument(first),
                                               EditsBetween(first, "convert") <= 2));
    WriteLine(stderr, messages::kRunWithHelp);
    return true;
}

// The index of the first "--" after the command, or argc: the arguments before it are
// parsed as options and operands, those after it as operands only.
int EndOfOptions(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") return i;
    }
    return argc;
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

}  // namespace

bool WantsCommandLine(int argc, char** argv) {
    if (argc <= 1) return false;
    const std::string first = argv[1];
    if (first == "convert" || first.starts_with('-')) return true;
    // Files to open (what "Open with" passes for a selection): the window, with several
    // queued. A mistyped subcommand, or a name of no file, is a usage error.
    for (int i = 1; i < argc; ++i) {
        if (!NativeFiles().ReadHead(FromArgument(argv[i]), 0).exists) return true;
    }
    return false;
}

int RunCommandLine(int argc, char** argv, const char* name, bool opensWindow) {
    std::wstring about = messages::kAbout;
    if (opensWindow) about += std::wstring(L"\n") + messages::kAboutWindow;
    CLI::App app{Utf8(about), name};
    app.set_version_flag("--version", std::string(name) + " " + kVersion);
    app.require_subcommand(1);
    // Besides the options CLI11 lists: what a person tries first, and what a script checks.
    app.footer(Utf8(messages::HelpFooter(FromArgument(name), opensWindow)));
    if (RefuseUnknownCommand(argc, argv, name)) return kExitUsage;

    auto* convert = app.add_subcommand("convert", Utf8(messages::kConvertHelp));
    std::vector<int> offered;
    offered.reserve(BITRATE_KBPS.size());
    for (const BitRate& entry : BITRATE_KBPS) offered.push_back(entry.kbps);
    // Read here, so that a rate that is no number, or not one offered, is said in full.
    std::string rateText = std::to_string(BITRATE_KBPS[0].kbps);
    std::string rateChoices;
    for (const int kbps : offered)
        rateChoices += (rateChoices.empty() ? "{" : ",") + std::to_string(kbps);
    rateChoices += "}";
    std::string outDir;
    bool verbose = false;
    // Two at once took 0.81 of the time of one at a time on a 2-core machine (make bench).
    std::size_t jobCount = 2;
    bool json = false;
    bool skipExisting = false;
    std::vector<std::string> files;
    convert->add_option("--rate", rateText, Utf8(messages::kRateHelp))
        ->type_name("INT:" + rateChoices)
        ->capture_default_str();
    convert->add_option("--out-dir", outDir, Utf8(messages::kOutDirHelp));
    convert->add_flag("--verbose", verbose, Utf8(messages::kVerboseHelp));
    convert->add_option("--jobs", jobCount, Utf8(messages::kJobsHelp))
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    convert->add_flag("--json", json, Utf8(messages::kJsonHelp));
    convert->add_flag("--skip-existing", skipExisting, Utf8(messages::kSkipExistingHelp));
    // Checked below with the operands after "--".
    convert->add_option("files", files, Utf8(messages::kFilesHelp));

    // "--" ends the options wherever it stands, as in other tools: what follows is an
    // operand, also a name that starts with "-".
    const int endOfOptions = EndOfOptions(argc, argv);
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

    files.insert(files.end(), afterOptions.begin(), afterOptions.end());
    const std::optional<int> rate = RateArgument(rateText, offered);
    if (!rate) {
        WriteLine(stderr, messages::BadRate(FromArgument(rateText), offered));
        WriteLine(stderr, messages::kRunWithHelp);
        return kExitUsage;
    }
    Runner runner(NativeFiles(), NativeHostStyle());
    // The slashes made the separator, and on Windows each pattern the files it matches.
    std::vector<std::wstring> operands;
    for (const auto& file : files) {
        for (std::wstring& operand : ExpandWildcards(PathArgument(file))) {
            operands.push_back(std::move(operand));
        }
    }
    const bool outDirGiven = convert->count("--out-dir") > 0;
    if (files.empty()) {
        WriteLine(stderr, messages::kGiveFiles);
        WriteLine(stderr, messages::kRunWithHelp);
        return kExitUsage;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].empty()) continue;
        WriteLine(stderr, messages::EmptyOperand(!outDirGiven && i == 1));
        WriteLine(stderr, messages::kRunWithHelp);
        return kExitUsage;
    }
    if (outDirGiven && outDir.empty()) {
        WriteLine(stderr, messages::kEmptyOutDir);
        return kExitUsage;
    }
    if (outDirGiven) {
        // Each NAME.ts into the directory.
        if (RefuseCollisions(runner, JobsFor(operands, PathArgument(outDir), NativeHostStyle()))) {
            return kExitUsage;
        }
        // A directory is made only for sources that are there: a mistyped name, or a pattern
        // that matched nothing, leaves nothing behind, and is refused with its reason below.
        const bool anySource = std::any_of(operands.begin(), operands.end(), [](const auto& s) {
            return NativeFiles().Stat(s).has_value();
        });
        if (const int status = anySource ? MakeOutDir(PathArgument(outDir))
                                         : RefuseOutDirFile(PathArgument(outDir));
            status != kExitConverted) {
            return status;
        }
    } else if (operands.size() == 2) {
        (void)runner.Load({{operands[0], InCurrentDirectory(operands[1])}});
    } else {
        WriteLine(stderr, messages::kGiveFiles);
        WriteLine(stderr, messages::kRunWithHelp);
        return kExitUsage;
    }
    const int selection = SelectionForRate(*rate).value_or(0);
    // One file at a time is a batch of one converter.
    int status = ConvertBatch(runner, {selection, verbose, jobCount, json, skipExisting});
    // As coreutils do: the lines a caller relies on did not all arrive, which the status
    // of a run that went well would hide.
    if (const std::wstring error = StandardOutputError(); !error.empty()) {
        WriteLine(stderr, messages::WriteError(FromArgument(name), error));
        if (status == kExitConverted) status = kExitFailed;
    }
    return status;
}

}  // namespace vexlo
