// What a batch shows while it runs, called by its converters one at a time (the batch
// holds a lock around every call). One view per kind of output: labelled lines for a pipe
// or a log file, a block of progress lines rewritten in place on a terminal, JSON events.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/common/outcome.h"
#include "core/monitor/progress.h"
#include "core/queue/jobs.h"

namespace vexlo {

class BatchView {
public:
    virtual ~BatchView() = default;
    // `slot` tells the converters apart: 0 up to the number of jobs at once.
    // The file's turn has come: its checks follow, then its converter starts (Started) or
    // it is refused (Finished).
    virtual void TurnCame(std::size_t slot, const Job& job) {
        (void)slot;
        (void)job;
    }
    // Its converter has started: a file refused before has no such line.
    virtual void Started(std::size_t slot, const Job& job) = 0;
    virtual void Progressed(std::size_t slot, const Job& job, const Progress& progress) = 0;
    // ffmpeg's messages as they come; only with --verbose.
    virtual void ConverterText(std::size_t slot, const Job& job, const std::wstring& text) = 0;
    virtual void Finished(std::size_t slot, const Job& job, const RunOutcome& outcome) = 0;
    // With --skip-existing: the job's destination is there already; nothing was started.
    virtual void Skipped(const Job& job) = 0;
    // Every converter was stopped after Ctrl-C; `converters` ran at once.
    virtual void Interrupted(std::size_t converters) = 0;
    // At the end, also after Ctrl-C.
    virtual void Summary(const Tally& tally) = 0;

    // A watch: it has started on `folder`, converting into `out`.
    virtual void Watching(const std::wstring& folder, const std::wstring& out) = 0;
    // A name in the folder is left alone: `why` names the reason for a program, `words` for
    // a person.
    virtual void PassedOver(const std::wstring& path, const char* why,
                            const std::wstring& words) = 0;
    // What the watch says of its folder or of a source: `event` names it for a program;
    // `problem` when something went wrong, which --quiet still shows.
    virtual void Said(const char* event, const std::wstring& path, const std::wstring& text,
                      bool problem) = 0;
    // At the watch's end: what was converted since its start, and what was not.
    virtual void WatchSummary(const Tally& tally) = 0;
};

// Lines for a pipe or a log file, each labelled with its source when `labelled`; on a
// terminal, one progress line rewritten in place, or with more than one slot (when it can
// move its cursor) a line per running conversion. ffmpeg's messages on failure, unless
// `verbose` showed them as they came. With `quiet` only what went wrong, on standard error.
std::unique_ptr<BatchView> MakeTextView(std::size_t slots, bool labelled, bool verbose, bool quiet);

}  // namespace vexlo
