/*
 * Keeps a queue's jobs as a deque of records from index `m_first` on, with a parallel deque saying
 * whether each source existed when added, and hands them out in order through `m_next`. Load or
 * Add fill it after refusing clashing destinations; Decide then sets what happens to existing
 * destinations. Threads loop on Next and report back through Finished or Kept, all under one
 * mutex. Once KeepOpen has been called, records done at the front are folded into `m_letGo`, and
 * Counted joins that tally with the records still held.
 */
#include "core/queue/runner.h"

#include "core/common/messages.h"
#include "core/convert/replace_guard.h"

namespace vexlo {

// The clash check reads the file system before the lock is taken, and a refusal leaves the earlier
// records untouched.
std::optional<std::wstring> Runner::Load(std::vector<Job> jobs) {
    // Nothing starts when two files would end as one: the second would replace the first.
    if (const auto same = FindSameDestination(m_files, jobs, m_style)) {
        return SameDestinationText(*same);
    }
    const std::lock_guard lock(m_mutex);
    m_records.clear();
    m_present.clear();
    for (Job& job : jobs) {
        // Stays parallel to `m_records`, entry for entry, so that Next can tell a source that
        // vanished from one that never existed.
        m_present.push_back(m_files.Stat(job.source).has_value());
        m_records.push_back({std::move(job), JobRecord::State::Waiting, {}});
    }
    m_first = 0;
    m_next = 0;
    m_existing.clear();
    m_policy = ExistingPolicy::Replace;
    m_ask = false;
    m_letGo = {};
    return std::nullopt;
}

void Runner::KeepOpen(std::size_t failuresKept) {
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_letsGo = true;
    m_failuresKept = failuresKept;
}

std::optional<SameDestination> Runner::Add(std::vector<Job> jobs) {
    // Checked with the files still waiting or running: those let go are done.
    std::vector<Job> live;
    {
        const std::lock_guard lock(m_mutex);
        for (const JobRecord& record : m_records) {
            // A record stays Waiting while an engine runs it, so files now running are checked
            // along with those not yet handed out.
            if (record.state == JobRecord::State::Waiting) live.push_back(record.job);
        }
    }
    live.insert(live.end(), jobs.begin(), jobs.end());
    if (auto same = FindSameDestination(m_files, live, m_style)) return same;
    {
        const std::lock_guard lock(m_mutex);
        for (Job& job : jobs) {
            m_present.push_back(m_files.Stat(job.source).has_value());
            m_records.push_back({std::move(job), JobRecord::State::Waiting, {}});
        }
    }
    // Wakes any Next blocked on an open runner with nothing left to hand out.
    m_added.notify_all();
    return std::nullopt;
}

void Runner::Close() {
    {
        const std::lock_guard lock(m_mutex);
        m_open = false;
    }
    m_added.notify_all();
}

std::vector<std::wstring> Runner::ExistingDestinations() const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::wstring> existing;
    for (const JobRecord& record : m_records) {
        if (HoldsUsersFinishedFile(m_files, record.job.destination)) {
            existing.push_back(record.job.destination);
        }
    }
    return existing;
}

void Runner::Decide(ExistingPolicy policy, const std::vector<std::wstring>& existing, bool ask) {
    const std::lock_guard lock(m_mutex);
    m_policy = policy;
    m_ask = ask;
    m_existing = {existing.begin(), existing.end()};
    if (policy != ExistingPolicy::SkipNow) return;
    for (JobRecord& record : m_records) {
        if (m_existing.count(record.job.destination) != 0) record.state = JobRecord::State::Skipped;
    }
}

std::optional<Turn> Runner::Next(const std::function<void(const JobRecord&)>& passed) {
    for (;;) {
        std::optional<JobRecord> passedOver;
        {
            std::unique_lock lock(m_mutex);
            // `m_first + m_records.size()` counts every file ever loaded or added; for example,
            // with `m_first` 3, two records and `m_next` 4, index 4 is `m_records[1]`.
            m_added.wait(lock, [this] { return !m_open || m_next < m_first + m_records.size(); });
            // Reached when the runner is not open (or was closed) and every file has been handed
            // out.
            if (m_next >= m_first + m_records.size()) return std::nullopt;
            const std::size_t index = m_next++;
            JobRecord& record = m_records[index - m_first];
            // Records already Skipped (SkipNow) or NotStarted are passed over in silence; `m_next`
            // has already moved, so the loop takes the lock again for the next one.
            if (record.state != JobRecord::State::Waiting) continue;
            const Job& job = record.job;
            const bool askedAbout = m_existing.count(job.destination) != 0;
            if (m_present[index - m_first] && !m_files.Stat(job.source)) {
                // A source gone before its turn is said; the others still convert. One that
                // was never there is the engine's to refuse, with the system's reason.
                record.state = JobRecord::State::Done;
                record.outcome = RunOutcome::Refused(messages::SourceGone(job.source));
                // The copy is taken before LetGoDone may pop this record, and `passed` runs after
                // the lock is released, so the callback can call into the runner.
                passedOver = record;
                LetGoDone();
            } else if (askedAbout && m_policy == ExistingPolicy::SkipAtTurn &&
                       HoldsUsersFinishedFile(m_files, job.destination)) {
                record.state = JobRecord::State::Skipped;
                passedOver = record;
                LetGoDone();
            } else {
                // A destination that came after the question is asked about as one file's is.
                const bool replace = askedAbout && m_policy == ExistingPolicy::Replace;
                // With `m_ask` set, for example, a destination listed when Decide ran under
                // Replace is replaced, and any other is asked about.
                return Turn{index, job,
                            m_ask && !replace ? ConversionRequest::Existing::Ask
                                              : ConversionRequest::Existing::Replace};
            }
        }
        if (passed) passed(*passedOver);
    }
}

void Runner::Finished(std::size_t index, const RunOutcome& outcome) {
    const std::lock_guard lock(m_mutex);
    // An index already let go, or never given out, is ignored; `index >= m_first` is tested first
    // so the unsigned subtraction cannot wrap.
    if (index < m_first || index - m_first >= m_records.size()) return;
    m_records[index - m_first].state = JobRecord::State::Done;
    m_records[index - m_first].outcome = outcome;
    LetGoDone();
}

void Runner::Kept(std::size_t index) {
    const std::lock_guard lock(m_mutex);
    if (index >= m_first && index - m_first < m_records.size()) {
        m_records[index - m_first].state = JobRecord::State::Skipped;
        LetGoDone();
    }
}

// Callers hold `m_mutex`.
void Runner::LetGoDone() {
    if (!m_letsGo) return;
    // Only from the front, so that the index of each file stays what Next gave it.
    while (!m_records.empty() && m_first < m_next &&
           m_records.front().state != JobRecord::State::Waiting) {
        const Tally one = TallyOf({m_records.front()});
        m_letGo.total += one.total;
        m_letGo.skipped += one.skipped;
        for (const auto& failure : one.failures) m_letGo.failures.push_back(failure);
        // Only at the end (Ctrl-C): the files never started are all named.
        for (const Job& job : one.notStarted) m_letGo.notStarted.push_back(job);
        // Drops the oldest named failure and counts it instead; with `failuresKept` 0, every
        // failure ends up unnamed.
        if (m_letGo.failures.size() > m_failuresKept) {
            m_letGo.failures.erase(m_letGo.failures.begin());
            ++m_letGo.failuresUnnamed;
        }
        m_records.pop_front();
        m_present.pop_front();
        ++m_first;
    }
}

void Runner::DropWaiting() {
    const std::lock_guard lock(m_mutex);
    // A file still running is Waiting as well, so it is marked here; Finished later sets it to
    // Done if its record is still held.
    for (JobRecord& record : m_records) {
        if (record.state == JobRecord::State::Waiting) record.state = JobRecord::State::NotStarted;
    }
}

std::size_t Runner::Count() const {
    const std::lock_guard lock(m_mutex);
    // Includes the files already let go.
    return m_first + m_records.size();
}

std::size_t Runner::Remaining() const {
    const std::lock_guard lock(m_mutex);
    std::size_t remaining = 0;
    // Starts at `m_next`, so files already handed out are not counted, even while they run.
    for (std::size_t i = m_next - m_first; i < m_records.size(); ++i) {
        if (m_records[i].state == JobRecord::State::Waiting) ++remaining;
    }
    return remaining;
}

std::vector<JobRecord> Runner::Records() const {
    const std::lock_guard lock(m_mutex);
    return {m_records.begin(), m_records.end()};
}

Tally Runner::Counted() const {
    const std::lock_guard lock(m_mutex);
    Tally tally = TallyOf({m_records.begin(), m_records.end()});
    tally.total += m_letGo.total;
    tally.skipped += m_letGo.skipped;
    tally.failuresUnnamed = m_letGo.failuresUnnamed;
    // Let-go entries go in front, keeping failures and files not started in the order they were
    // given.
    tally.failures.insert(tally.failures.begin(), m_letGo.failures.begin(), m_letGo.failures.end());
    tally.notStarted.insert(tally.notStarted.begin(), m_letGo.notStarted.begin(),
                            m_letGo.notStarted.end());
    return tally;
}

}  // namespace vexlo
