#include "frontends/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/common/text.h"
#include "core/common/version.h"
#include "core/convert/bit_rates.h"
#include "frontends/cli/batch.h"
#include "frontends/cli/batch_view.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

std::wstring FromArgument(const std::string& bytes) { return ArgumentText(bytes); }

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
            WriteLine(stderr, L"convert: made the directory " + DisplayName(folder) + L".");
            break;
        case FolderResult::NotAFolder:
            WriteLine(stderr, L"convert: --out-dir " + DisplayName(folder) +
                                  L" is a file, not a directory; nothing converted.");
            return kExitUsage;
        case FolderResult::Failed:
            WriteLine(stderr, L"convert: cannot make the directory " + DisplayName(folder) + L" (" +
                                  EscapeControls(made.reason) + L"); nothing converted.");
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
    std::wstring said =
        FromArgument(name) + L": unknown command \"" + EscapeControls(FromArgument(first));
    said += EditsBetween(first, "convert") <= 2 ? L"\"; did you mean \"convert\"?\n"
                                                : L"\"; the command is \"convert\".\n";
    WriteText(stderr, said + L"Run with --help for more information.\n");
    return true;
}

// Besides the options CLI11 lists: what a person tries first, and what a script checks.
std::string HelpFooter(const char* name, bool opensWindow) {
    const std::string n = name;
    std::string footer =
        "Examples:\n"
        "  " +
        n +
        " convert clip.mp4 clip.ts\n"
        "      convert one file at 2500 kbit/s\n"
        "  " +
        n +
        " convert --rate 4000 --out-dir out *.mp4\n"
        "      convert every .mp4 into the directory out, two at a time\n"
        "  " +
        n +
        " convert --skip-existing --out-dir out *.mp4\n"
        "      go on with a batch: only the files whose .ts is not in out yet\n";
    if (opensWindow) {
        footer += "  " + n +
                  " FILE\n"
                  "      open the window with FILE as the source and FILE's name with .ts beside\n"
                  "      it as the destination (what a file manager's \"Open with\" runs)\n";
    }
    footer +=
        "\nExit status:\n"
        "  0    every file converted\n"
        "  1    a file failed or was refused, or the output could not be written\n"
        "  2    usage error\n"
        "  130  interrupted (Ctrl-C, SIGTERM, SIGHUP): the converters stopped, their files "
        "removed\n";
    return footer;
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
    std::string about = "Vexlo turns video files into MPEG transport streams (.ts) with ffmpeg.";
    if (opensWindow) about += "\nWithout arguments it opens its window.";
    CLI::App app{about, name};
    app.set_version_flag("--version", std::string(name) + " " + kVersion);
    app.require_subcommand(1);
    app.footer(HelpFooter(name, opensWindow));
    if (RefuseUnknownCommand(argc, argv, name)) return kExitUsage;

    auto* convert = app.add_subcommand(
        "convert", "Convert SOURCE into DESTINATION, or each SOURCE into --out-dir");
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
    convert->add_option("--rate", rate, "Bit rate in kbit/s")
        ->check(CLI::IsMember(offered))
        ->capture_default_str();
    convert->add_option("--out-dir", outDir, "Convert every SOURCE into this directory");
    convert->add_flag("--verbose", verbose, "Show ffmpeg's messages always, not only on failure");
    convert->add_option("--jobs", jobCount, "With --out-dir: convert up to N files at once")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    convert->add_flag("--json", json, "Print one JSON object per line for each event");
    convert->add_flag("--skip-existing", skipExisting,
                      "Skip each SOURCE whose DESTINATION is there already (not empty)");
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

    Runner runner(NativeFiles(), NativeHostStyle());
    const bool outDirGiven = convert->count("--out-dir") > 0;
    if (outDirGiven && outDir.empty()) {
        std::fprintf(stderr, "convert: --out-dir needs a directory; it was given an empty name.\n");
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
        WriteText(stderr,
                  L"convert: give SOURCE and DESTINATION, or --out-dir DIR and SOURCE...\n"
                  L"Run with --help for more information.\n");
        return kExitUsage;
    }
    const int selection = SelectionForRate(rate).value_or(0);
    // One file at a time is a batch of one converter.
    int status = ConvertBatch(runner, {selection, verbose, jobCount, json, skipExisting});
    // As coreutils do: the lines a caller relies on did not all arrive, which the status
    // of a run that went well would hide.
    if (const std::wstring error = StandardOutputError(); !error.empty()) {
        WriteText(stderr, FromArgument(name) + L": write error: " + error + L"\n");
        if (status == kExitConverted) status = kExitFailed;
    }
    return status;
}

}  // namespace vexlo
