// One runner for many files: the window's queue, the command line's batch (several at
// once with --jobs) and the watch folder keep their files here and hand each turn to a
// conversion engine. The runner holds the one job state the views display: two sources
// that would give one destination are refused before anything starts, a destination that
// holds a finished file is replaced, skipped or asked about as the front end decided, a
// source gone before its turn is said and passed over, and each file's outcome makes the
// tally and the summary. It is safe to share between threads, each with an engine.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/engine/conversion.h"
#include "core/queue/jobs.h"
#include "platform/files.h"
#include "platform/host_style.h"

namespace vexlo {

// What becomes of the destinations that hold a finished file when the files are loaded.
enum class ExistingPolicy {
    Replace,     // converted over (the command line was told the destinations)
    SkipNow,     // skipped at once, before anything runs (--skip-existing)
    SkipAtTurn,  // skipped when their turn comes, if they still hold one then
};

// A file whose turn has come, for an engine to run.
struct Turn {
    std::size_t index = 0;
    Job job;
    // What the engine does with a finished destination: a window asks about one that came
    // after its question, and replaces one the user has said yes to.
    ConversionRequest::Existing existing = ConversionRequest::Existing::Replace;
};

class Runner {
public:
    Runner(FileSystem& files, HostStyle style) : m_files(files), m_style(style) {}
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Takes the files in order; the text of the refusal, and nothing taken, when two of
    // them would give one destination (the second would replace the first, or a source).
    std::optional<std::wstring> Load(std::vector<Job> jobs);
    // The destinations of the loaded files that hold a finished file now.
    std::vector<std::wstring> ExistingDestinations() const;
    // What becomes of those destinations; `ask` for one that holds a finished file only
    // once its turn comes (ConversionRequest::Existing::Ask in a window).
    void Decide(ExistingPolicy policy, const std::vector<std::wstring>& existing, bool ask);

    // The next file to run. Files passed over on the way (skipped, source gone) are
    // recorded and handed to `passed` first. None once every file has had its turn; while
    // the runner is kept open, it waits for a file to be added, or for Close.
    std::optional<Turn> Next(const std::function<void(const JobRecord&)>& passed = {});

    // A runner fed while it runs (a watched folder): Next waits for more files until Close,
    // and the files that have had their turn are let go, their outcomes kept in the tally
    // (the last `failuresKept` failures by name), so that its memory stays the same over
    // any number of files.
    void KeepOpen(std::size_t failuresKept);
    // Appends files to run after those there; nothing added, and the two files, when one
    // would give the destination of a file waiting or running, or of another added.
    std::optional<SameDestination> Add(std::vector<Job> jobs);
    // No more files will be added: Next returns none once those there have had their turn,
    // and every Next that waits wakes.
    void Close();
    // How the file of a turn ended.
    void Finished(std::size_t index, const RunOutcome& outcome);
    // The user kept the existing destination when the engine asked.
    void Kept(std::size_t index);
    // The files whose turn has not come will not be started (STOP, Ctrl-C, the window closed).
    void DropWaiting();

    std::size_t Count() const;
    // Files still waiting for their turn.
    std::size_t Remaining() const;
    std::vector<JobRecord> Records() const;
    Tally Counted() const;

private:
    FileSystem& m_files;
    HostStyle m_style;
    mutable std::mutex m_mutex;
    void LetGoDone();

    // The files from the `m_first`th on; those before were let go into `m_letGo`.
    std::deque<JobRecord> m_records;
    // Which sources were there when the files were loaded.
    std::deque<bool> m_present;
    std::size_t m_first = 0;
    std::size_t m_next = 0;
    bool m_open = false;
    bool m_letsGo = false;
    std::size_t m_failuresKept = 0;
    Tally m_letGo;
    std::condition_variable m_added;
    // The destinations that held a finished file when the policy was decided.
    std::set<std::wstring> m_existing;
    ExistingPolicy m_policy = ExistingPolicy::Replace;
    bool m_ask = false;
};

}  // namespace vexlo
