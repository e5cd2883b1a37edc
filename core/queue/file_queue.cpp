#include "core/queue/file_queue.h"

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/common/text.h"
#include "core/convert/job_paths.h"
#include "core/dialog/window_title.h"

namespace vexlo {
std::wstring QueueCaption(const QueuePosition& position, int percent) {
    return RunCaption(percent,
                      messages::QueuePosition(position.number, position.count, position.name));
}

FileQueue::FileQueue(CVexloDlg& dlg, DialogWindow& window, Services services)
    : m_dlg(dlg), m_window(window), m_services(services) {
    m_dlg.SetSeveralFilesHandler([this](const std::vector<std::wstring>& files) { Take(files); });
    m_dlg.SetRunEndedCallback([this](const RunOutcome& outcome) { OnFileEnded(outcome); });
}

bool FileQueue::IsQueued() const {
    return m_sources.size() > 1 && m_window.GetItemText(IDC_EDIT_SOURCE) == m_sourceText;
}

void FileQueue::Take(const std::vector<std::wstring>& sources) {
    // A queue under way keeps its files; what comes meanwhile is not taken.
    if (m_running || sources.empty()) return;
    if (sources.size() == 1) return m_dlg.OpenWith(sources.front());
    m_sources = sources;
    std::vector<std::wstring> names;
    names.reserve(sources.size());
    for (const std::wstring& source : sources) {
        names.push_back(DisplayName(NamePart(source, m_services.style)));
    }
    m_sourceText = messages::QueueSourceText(names);
    m_window.SetItemText(IDC_EDIT_SOURCE, m_sourceText);
    // A destination file named for one source means nothing for several: each NAME.ts goes
    // beside its source unless a folder is chosen.
    if (HasTsExtension(m_window.GetItemText(IDC_EDIT_DEST))) {
        m_window.SetItemText(IDC_EDIT_DEST, L"");
    }
    m_dlg.AppendLog(messages::QueuedFiles(sources.size()), true);
    for (const std::wstring& source : sources) m_dlg.AppendLog(DisplayName(source), true);
}

void FileQueue::OnBnClickedBrowseDest() {
    if (!IsQueued() || m_running) return m_dlg.OnBnClickedBrowseDest();
    ChooserRequest request;
    request.save = false;
    request.folder = true;
    request.title = messages::kChooseDestinationFolder;
    request.initialDirectory = m_window.GetItemText(IDC_EDIT_DEST);
    if (request.initialDirectory.empty()) {
        request.initialDirectory = DirectoryPart(m_sources.front(), m_services.style);
    }
    const std::wstring folder = m_window.RunFileChooser(request);
    if (!folder.empty()) m_window.SetItemText(IDC_EDIT_DEST, folder);
}

void FileQueue::OnTimer(unsigned id) {
    if (id == TIMER_QUEUE_NEXT) {
        m_window.KillTimer(id);
        if (m_running) StartNext();
        return;
    }
    m_dlg.OnTimer(id);
    // The input watch knows one source and one destination; a queue needs neither a .ts
    // name nor a destination (NAME.ts beside each source).
    if (id == TIMER_WATCH && IsQueued() && !m_dlg.IsRunInProgress()) {
        m_window.EnableItem(IDOK, true);
    }
}

void FileQueue::OnBnClickedConvert() {
    if (!m_running) {
        if (IsQueued() && !m_dlg.IsRunInProgress()) return Start();
        return m_dlg.OnBnClickedConvert();
    }
    // Between two files there is nothing to stop; the next starts in a moment.
    if (!m_dlg.IsRunInProgress()) return;
    m_holdNext = true;
    m_dlg.OnBnClickedConvert();  // STOP, unless the button has only just become STOP
    m_holdNext = false;
    if (m_dlg.IsRunInProgress()) return;
    AfterStop();
}

bool FileQueue::OnClose() {
    if (!m_running) return m_dlg.OnClose();
    m_holdNext = true;
    const bool closes = m_dlg.OnClose();
    m_holdNext = false;
    if (!closes) {
        // The file in hand ended while the question was open: the queue goes on.
        if (m_running && !m_dlg.IsRunInProgress()) ScheduleNext();
        return false;
    }
    // "Let it finish" lets the file in hand finish without the window; the rest are not
    // started.
    m_window.KillTimer(TIMER_QUEUE_NEXT);
    m_running = false;
    DropWaiting();
    return true;
}

void FileQueue::Start() {
    if (m_dlg.IgnoresClicks()) return;
    std::vector<Job> jobs =
        JobsFor(m_sources, m_window.GetItemText(IDC_EDIT_DEST), m_services.style);
    // Nothing starts when two files would end as one: the second would replace the first.
    if (const auto same = FindSameDestination(m_services.files, jobs, m_services.style)) {
        m_dlg.AppendLog(L"\r\n" + SameDestinationText(*same), true);
        return;
    }
    std::vector<std::wstring> existing;
    for (const Job& job : jobs) {
        if (HoldsFinishedFile(m_services.files, job.destination))
            existing.push_back(job.destination);
    }
    m_replaceAll = false;
    m_existing.clear();
    if (!existing.empty()) {
        switch (m_window.AskReplaceExisting(existing)) {
            case ExistingAnswer::ReplaceAll:
                m_replaceAll = true;
                break;
            case ExistingAnswer::SkipExisting:
                break;
            case ExistingAnswer::Cancel:
                return;
        }
        m_existing.insert(existing.begin(), existing.end());
    }
    m_records.clear();
    for (Job& job : jobs) m_records.push_back({std::move(job), JobRecord::State::Waiting, {}});
    m_next = 0;
    m_running = true;
    StartNext();
}

void FileQueue::StartNext() {
    while (m_next < m_records.size()) {
        m_current = m_next++;
        JobRecord& record = m_records[m_current];
        if (record.state != JobRecord::State::Waiting) continue;
        const Job& job = record.job;
        // A source gone before its turn is said; the others still convert.
        if (!m_services.files.Stat(job.source)) {
            record.state = JobRecord::State::Done;
            record.outcome = RunOutcome::Refused(messages::SourceGone(job.source));
            m_dlg.AppendLog(record.outcome.message, true);
            continue;
        }
        const bool askedAbout = m_existing.count(job.destination) != 0;
        if (askedAbout && !m_replaceAll && HoldsFinishedFile(m_services.files, job.destination)) {
            record.state = JobRecord::State::Skipped;
            continue;
        }
        const QueuePosition position{m_current + 1, m_records.size(),
                                     DisplayName(NamePart(job.source, m_services.style))};
        m_window.ShowQueuePosition(position);
        // The pane says whose lines follow.
        m_dlg.AppendLog(messages::QueuePosition(position.number, position.count, position.name),
                        true);
        m_fileEnded = false;
        // A destination that came after the question is asked about as one file's is.
        m_dlg.ConvertFile(job.source, job.destination, askedAbout && m_replaceAll);
        if (m_fileEnded || m_dlg.IsRunInProgress()) return;
        // The user kept the destination that exists.
        record.state = JobRecord::State::Skipped;
    }
    End();
}

void FileQueue::OnFileEnded(const RunOutcome& outcome) {
    if (m_running && m_current < m_records.size()) {
        m_records[m_current].state = JobRecord::State::Done;
        m_records[m_current].outcome = outcome;
        m_fileEnded = true;
    }
    if (m_onRunEnded) m_onRunEnded(outcome);
    if (m_running && !m_holdNext) ScheduleNext();
}

std::size_t FileQueue::Remaining() const {
    std::size_t remaining = 0;
    for (std::size_t i = m_next; i < m_records.size(); ++i) {
        if (m_records[i].state == JobRecord::State::Waiting) ++remaining;
    }
    return remaining;
}

void FileQueue::AfterStop() {
    const std::size_t remaining = Remaining();
    if (remaining > 0 && m_window.AskGoOnAfterStop(remaining) == GoOnAnswer::GoOn) {
        return ScheduleNext();
    }
    End();
}

// The files whose turn has not come will not be started.
void FileQueue::DropWaiting() {
    for (JobRecord& record : m_records) {
        if (record.state == JobRecord::State::Waiting) record.state = JobRecord::State::NotStarted;
    }
}

void FileQueue::End() {
    m_window.KillTimer(TIMER_QUEUE_NEXT);
    m_running = false;
    DropWaiting();
    m_window.ShowQueuePosition(std::nullopt);
    const std::vector<std::wstring> counted = SummaryLines(
        TallyOf(m_records), [](const RunOutcome& outcome) { return ReasonLine(outcome); });
    if (!counted.empty()) m_dlg.AppendLog(L"\r\n" + counted.front(), true);
    for (const std::wstring& line : FileLines(m_records)) m_dlg.AppendLog(line, true);
    m_window.QueueEnded();
}

}  // namespace vexlo
