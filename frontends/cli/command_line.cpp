#include "frontends/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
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
    std::int32_t rate = BITRATE_KBPS[0].kbps;
    std::vector<std::int32_t> offered;
    offered.reserve(BITRATE_KBPS.size());
    for (const BitRate& entry : BITRATE_KBPS) offered.push_back(entry.kbps);
    std::string outDir;
    bool verbose = false;
    // Two at once took 0.81 of the time of one at a time on a 2-core machine (make bench).
    std::size_t jobCount = 2;
    bool json = false;
    bool skipExisting = false;
    std::vector<std::string> files;
    convert->add_option("--rate", rate, Utf8(messages::kRateHelp))
        ->check(CLI::IsMember(offered))
        ->capture_default_str();
    convert->add_option("--out-dir", outDir, Utf8(messages::kOutDirHelp));
    convert->add_flag("--verbose", verbose, Utf8(messages::kVerboseHelp));
    convert->add_option("--jobs", jobCount, Utf8(messages::kJobsHelp))
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    convert->add_flag("--json", json, Utf8(messages::kJsonHelp));
    convert->add_flag("--skip-existing", skipExisting, Utf8(messages::kSkipExistingHelp));
    convert->add_option("files", files, Utf8(messages::kFilesHelp))->required();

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

    Runner runner(NativeFiles(), NativeHostStyle());
    const bool outDirGiven = convert->count("--out-dir") > 0;
    if (outDirGiven && outDir.empty()) {
        WriteLine(stderr, messages::kEmptyOutDir);
        return kExitUsage;
    }
    if (outDirGiven) {
        // Each NAME.ts into the directory (the slashes made the separator already).
        std::vector<std::wstring> sources;
        sources.reserve(files.size());
        for (const auto& source : files) sources.push_back(PathArgument(source));
        if (RefuseCollisions(runner, JobsFor(sources, PathArgument(outDir), NativeHostStyle()))) {
            return kExitUsage;
        }
        if (const int status = MakeOutDir(PathArgument(outDir)); status != kExitConverted) {
            return status;
        }
    } else if (files.size() == 2) {
        (void)runner.Load({{PathArgument(files[0]), InCurrentDirectory(PathArgument(files[1]))}});
    } else {
        WriteLine(stderr, messages::kGiveFiles);
        WriteLine(stderr, messages::kRunWithHelp);
        return kExitUsage;
    }
    const int selection = SelectionForRate(rate).value_or(0);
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
