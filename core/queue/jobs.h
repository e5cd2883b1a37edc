// Many files converted as one request: the command line's batch and the windows' queue.
// What both share: the jobs with their destinations, the refusal of two sources that would
// give one destination, the test for a finished file already there, what became of each
// file, and the summary's texts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/outcome.h"
#include "core/convert/replace_guard.h"
#include "platform/files.h"
#include "platform/host_style.h"

namespace vexlo {

struct Job {
    std::wstring source;
    std::wstring destination;
};

// A job for each source: NAME.ts beside it, or in `folder` when one is given.
std::vector<Job> JobsFor(const std::vector<std::wstring>& sources, const std::wstring& folder,
                         HostStyle style);

// Two jobs that would write one destination: the first two found, in the order given; or
// a job whose destination is the second's source, which it would write over. One
// destination under two spellings counts as one: the folders and files that are there are
// compared as the file system identifies them, names as it compares them.
struct SameDestination {
    Job first;
    Job second;
    bool secondIsSource = false;
};
std::optional<SameDestination> FindSameDestination(FileSystem& files, const std::vector<Job>& jobs,
                                                   HostStyle style);
// The refusal's text: "A and B would both become D; nothing converted.", or "A would
// become D, which is the source B; nothing converted."
std::wstring SameDestinationText(const SameDestination& same);

// What became of one file.
struct JobRecord {
    enum class State {
        Waiting,     // its turn has not come
        Done,        // it had its turn: `outcome` says how it ended
        Skipped,     // its destination was there already and is kept
        NotStarted,  // the rest was dropped (STOP, Ctrl-C, the window closed)
    };
    Job job;
    State state = State::Waiting;
    RunOutcome outcome;
};

// What a batch came to: the files asked for and not skipped, those skipped, and those not
// converted, in the order given: failed, refused or stopped, and never started.
struct Tally {
    std::size_t total = 0;
    std::size_t skipped = 0;
    std::vector<std::pair<Job, RunOutcome>> failures;
    std::vector<Job> notStarted;
    bool interrupted = false;
    // Failures counted but no longer named: a watch keeps the last ones only.
    std::size_t failuresUnnamed = 0;

    std::size_t Converted() const {
        return total - failures.size() - failuresUnnamed - notStarted.size();
    }
};

Tally TallyOf(const std::vector<JobRecord>& records);

// The summary after more than one file: "N of M files converted" (", K skipped") ".", then
// "Not converted: NAME (reason)" for each failure and "Not started: NAME" for each file not
// started. `reason` makes a failure's message one line for where it is shown. Empty for a
// batch of one file.
std::vector<std::wstring> SummaryLines(
    const Tally& tally, const std::function<std::wstring(const RunOutcome&)>& reason);

// The first line of what says why a file failed: ffmpeg's last line that names the fault
// when it ended by itself and left any, else the outcome's message.
std::wstring ReasonLine(const RunOutcome& outcome);

// What a screen reader hears as a run ends: its outcome and, for a file not converted, why
// (ReasonLine), which the pane shows above the outcome; in a queue, `file` first, since by
// then the window's title names the next one.
// A converted run's `saved` line (where the file went, its size) follows its outcome.
std::wstring SpokenRunOutcome(const RunOutcome& outcome, const std::wstring& file,
                              const std::wstring& saved = {});

// Each file of a queue with what became of it, for the window's pane.
std::vector<std::wstring> FileLines(const std::vector<JobRecord>& records);

}  // namespace vexlo
