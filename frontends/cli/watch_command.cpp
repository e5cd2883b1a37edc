/*
 * Adds the watch subcommand and turns its arguments into WatchOptions. AddWatchCommand registers
 * the options, with their defaults already set in WatchArguments. RunWatchCommand checks them in
 * order: rate, settle, flag conflicts, a single FOLDER, and names given and not empty. Only then
 * does it check --done-dir on disk and make the output folder, and a refusal at any step returns
 * an exit status before Watch starts.
 */
#include "frontends/cli/watch_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/common/messages.h"
#include "core/common/utf8.h"
#include "core/convert/bit_rates.h"
#include "frontends/cli/arguments.h"
#include "frontends/cli/batch.h"
#include "frontends/cli/watch.h"
#include "platform/native.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// A few seconds: a copy that stalls longer than that on a local disk is rare, and the
// wait before a file is taken stays short.
constexpr int kDefaultSettle = 5;
// One hour.
constexpr int kLongestSettle = 3600;

int UsageError(const std::wstring& said) {
    WriteLine(stderr, said);
    WriteLine(stderr, messages::kRunWithHelp);
    return kExitUsage;
}

std::optional<int> SettleArgument(const std::string& text) {
    // Only digits are taken, and at most four, so stoi cannot overflow. "+5", "-1" and " 5" are
    // refused, and "0005" gives 5.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int seconds = std::stoi(text);
    // For example "9999" passes the digit check but is refused here.
    if (seconds > kLongestSettle) return std::nullopt;
    return seconds;
}

// Whether `inner` is `outer` or lies inside it: each folder on the way up from `inner` is
// compared with `outer` as the file system identifies them, whatever their spelling.
bool IsOrIsInside(const std::wstring& inner, const std::wstring& outer) {
    FileSystem& files = NativeFiles();
    const auto target = files.Stat(outer);
    if (!target) return false;
    const wchar_t separator = NativeHostStyle().separator;
    std::wstring at = inner;
    std::optional<FileIdentity> previous;
    // Up by "..", until the root, which is its own parent; the depth keeps a loop bounded.
    for (int depth = 0; depth < 4096; ++depth) {
        const auto here = files.Stat(at);
        if (!here) return false;
        if (here->identity == target->identity) return true;
        if (previous && *previous == here->identity) return false;
        previous = here->identity;
        at += separator;
        at += L"..";
    }
    return false;
}

// --done-dir: a folder there, on the file system of the watched folder (a converted source
// is moved in one step, never copied), and outside it.
int RefuseDoneDir(const std::wstring& doneDir, const std::wstring& folder) {
    const auto done = NativeFiles().Stat(doneDir);
    const auto watched = NativeFiles().Stat(folder);
    if (!done || !done->folder) {
        const Unusable why = NativeFiles().WhyCannotRead(doneDir);
        WriteLine(stderr,
                  messages::DoneDirNotThere(doneDir, why ? why.reason : messages::kNotAFolder));
        return kExitFailed;
    }
    // A watched folder that is missing is not refused here: the message comes when the watch
    // starts. kExitConverted means go on.
    if (!watched) return kExitConverted;  // said as the watch starts
    // Two different devices mean two file systems, and a move cannot be done in one step across
    // them.
    if (done->identity.device != watched->identity.device) {
        WriteLine(stderr, messages::DoneDirOtherFileSystem(doneDir, folder));
        return kExitFailed;
    }
    if (IsOrIsInside(doneDir, folder)) {
        WriteLine(stderr, messages::DoneDirInside(doneDir, folder));
        return kExitFailed;
    }
    return kExitConverted;
}

}  // namespace

CLI::App* AddWatchCommand(CLI::App& app, WatchArguments& given, const std::vector<int>& offered,
                          std::size_t defaultJobs, std::size_t mostJobs) {
    auto* watch = app.add_subcommand("watch", Utf8Text(messages::kWatchHelp));
    // The defaults are stored before the options are registered, so they stay when an option is
    // not given. offered must not be empty.
    given.rateText = std::to_string(offered.front());
    given.settleText = std::to_string(kDefaultSettle);
    given.jobs = defaultJobs;
    watch
        ->add_option("--rate", given.rateText,
                     Utf8Text(messages::RateHelp(offered, offered.front())))
        ->type_name(Utf8Text(messages::kRateValue));
    watch->add_option("--out-dir", given.outDir, Utf8Text(messages::kWatchOutDirHelp))
        ->type_name(Utf8Text(messages::kOutDirValue));
    watch->add_option("--done-dir", given.doneDir, Utf8Text(messages::kDoneDirHelp))
        ->type_name(Utf8Text(messages::kOutDirValue));
    watch->add_option("--settle", given.settleText, Utf8Text(messages::SettleHelp(kDefaultSettle)))
        ->type_name(Utf8Text(messages::kSettleValue));
    watch->add_flag("--verbose", given.verbose, Utf8Text(messages::kVerboseHelp));
    watch->add_flag("-q,--quiet", given.quiet, Utf8Text(messages::kQuietHelp));
    watch->add_option("--jobs", given.jobs, Utf8Text(messages::JobsHelp(mostJobs, defaultJobs)))
        ->type_name(Utf8Text(messages::kJobsValue))
        ->check(CLI::Range(std::size_t{1}, mostJobs).description(""));
    watch->add_flag("--json", given.json, Utf8Text(messages::kJsonHelp));
    watch->add_option("FOLDER", given.folders, Utf8Text(messages::kFolderHelp))->type_name("");
    return watch;
}

int RunWatchCommand(const CLI::App& watch, const WatchArguments& given,
                    const std::vector<int>& offered) {
    const std::optional<int> rate = RateArgument(given.rateText, offered);
    if (!rate) return UsageError(messages::BadRate(ArgumentText(given.rateText), offered));
    const std::optional<int> settle = SettleArgument(given.settleText);
    if (!settle) return UsageError(messages::BadSettle(ArgumentText(given.settleText)));
    if (given.quiet && given.json) return UsageError(messages::QuietWith(L"--json"));
    if (given.quiet && given.verbose) return UsageError(messages::QuietWith(L"--verbose"));
    if (given.folders.size() != 1) return UsageError(messages::kWatchGiveFolder);
    // Counted, not read, so that an empty --out-dir that was given reaches the empty-name check
    // below.
    if (watch.count("--out-dir") == 0) return UsageError(messages::kWatchGiveOutDir);
    const bool doneGiven = watch.count("--done-dir") > 0;
    if (given.folders.front().empty() || given.outDir.empty() ||
        (doneGiven && given.doneDir.empty())) {
        return UsageError(messages::kWatchEmptyName);
    }

    WatchOptions options;
    options.folder = PathArgument(given.folders.front());
    options.outDir = PathArgument(given.outDir);
    if (doneGiven) {
        options.doneDir = PathArgument(given.doneDir);
        // --done-dir is checked before the output folder is made, so a refused run creates no
        // folder.
        if (const int status = RefuseDoneDir(*options.doneDir, options.folder);
            status != kExitConverted) {
            return status;
        }
    }
    if (const int status = MakeOutDir(options.outDir, given.quiet); status != kExitConverted) {
        return status;
    }
    // A rate with no entry in the list uses entry 0.
    options.selection = SelectionForRate(*rate).value_or(0);
    options.jobs = given.jobs;
    options.settle = std::chrono::seconds(*settle);
    options.verbose = given.verbose;
    options.json = given.json;
    options.quiet = given.quiet;
    return Watch(options);
}

}  // namespace vexlo
