// The conversions of the command line, up to N at once (`--jobs N`; one file at a time is
// a batch of one), and the way a batch is shown: lines for a person or a log file, or
// JSON events for a program (`--json`).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/common/outcome.h"
#include "core/queue/runner.h"

namespace vexlo {

inline constexpr int kExitConverted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

struct BatchOptions {
    int selection = 0;  // the bit-rate list's entry
    bool verbose = false;
    std::size_t jobs = 1;  // conversions at once
    bool json = false;
    // A source whose destination is there already (not empty) is skipped, not converted.
    bool skipExisting = false;
    // Only what went wrong, on standard error: no progress, no line for a file converted or
    // skipped, no summary.
    bool quiet = false;
};

// Converts every file the runner holds, up to `options.jobs` at once. Exit status 0 when
// every file converted, 1 when any failed or was refused, 130 when interrupted.
int ConvertBatch(Runner& runner, const BatchOptions& options);

}  // namespace vexlo
