// `watch`'s options, declared as `convert` declares the options both take, and read into a
// watch (watch.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace vexlo {

struct WatchArguments {
    std::string rateText;
    std::string outDir;
    std::string doneDir;
    std::string settleText;
    std::vector<std::string> folders;  // one, checked once parsed
    std::size_t jobs = 1;
    bool verbose = false;
    bool quiet = false;
    bool json = false;
};

// The `watch` subcommand of `app`, its options read into `given`.
CLI::App* AddWatchCommand(CLI::App& app, WatchArguments& given, const std::vector<int>& offered,
                          std::size_t defaultJobs, std::size_t mostJobs);

// Checks what was given and watches: the exit status.
int RunWatchCommand(const CLI::App& watch, const WatchArguments& given,
                    const std::vector<int>& offered);

}  // namespace vexlo
