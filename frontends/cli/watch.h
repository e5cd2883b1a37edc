// `watch`: a folder's videos converted as they arrive, by the runner and the converters
// of `convert`, until Ctrl-C or a termination request. What it takes, and when, is the
// rules' (core/watch/arrivals.h); here the system's notices are followed.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace vexlo {

struct WatchOptions {
    std::wstring folder;
    std::wstring outDir;
    std::optional<std::wstring> doneDir;
    int selection = 0;  // the bit-rate list's entry
    std::size_t jobs = 1;
    std::chrono::seconds settle{5};
    bool verbose = false;
    bool json = false;
    bool quiet = false;
};

// The folder's notices are one safety net short of complete where none come at all (a
// network share): the whole folder is looked at again this often besides.
inline constexpr std::chrono::seconds kRescanEvery{30};
// A folder gone is looked for again this often until it is back.
inline constexpr std::chrono::seconds kLookForFolderEvery{2};
// The failures the summary names by name; those before are counted.
inline constexpr std::size_t kFailuresNamed = 100;

// Watches until interrupted: exit status 130 then, 1 when the folder cannot be watched at
// the start or --done-dir is refused.
int Watch(const WatchOptions& options);

}  // namespace vexlo
