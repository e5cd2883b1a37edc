#include "core/dialog/file_queue.h"

#include <algorithm>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/common/text.h"
#include "core/convert/job_paths.h"
#include "core/dialog/vexlo_dlg.h"

namespace vexlo {

FileQueue::FileQueue(CVexloDlg& dlg, DialogWindow& window, Services services)
    : m_dlg(dlg),
      m_window(window),
      m_services(services),
      m_runner(services.files, services.style) {}

bool FileQueue::IsQueued() const {
    return m_sources.size() > 1 && m_window.GetItemText(IDC_EDIT_SOURCE) == m_sourceText;
}

void FileQueue::Take(const std::vector<std::wstring>& sources) {
    // A queue under way keeps its files; what comes meanwhile is not taken.
    if (m_running || sources.empty()) return;
    if (sources.size() == 1) return m_dlg.OpenWith(sources.front());
    m_sources = sources;
    ShowQueued();
    // A destination file named for one source means nothing for several: each NAME.ts goes
    // beside its source unless a folder is chosen.
    if (HasTsExtension(m_window.GetItemText(IDC_EDIT_DEST))) {
        m_window.SetItemText(IDC_EDIT_DEST, L"");
    }
    m_dlg.AppendLog(messages::QueuedFiles(sources.size()), true);
    for (const std::wstring& source : sources) m_dlg.AppendLog(DisplayName(source), true);
}

void FileQueue::ShowQueued() {
    std::vector<std::wstring> names;
    names.reserve(m_sources.size());
    for (const std::wstring& source : m_sources) {
        names.push_back(DisplayName(NamePart(source, m_services.style)));
    }
    m_sourceText = messages::QueueSourceText(names);
    m_window.SetItemText(IDC_EDIT_SOURCE, m_sourceText);
    // The list names each file by its whole path: two files of one name stay apart.
    std::vector<std::wstring> paths;
    paths.reserve(m_sources.size());
    for (const std::wstring& source : m_sources) paths.push_back(DisplayName(source));
    m_window.SetListItems(IDC_QUEUE_FILES, paths);
    m_window.SetCurSel(IDC_QUEUE_FILES, 0);
    m_listed = true;
    UpdateList();
}

void FileQueue::Remove(std::size_t index) {
    if (m_running || !IsQueued() || index >= m_sources.size()) return;
    m_sources.erase(m_sources.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_sources.size() > 1) {
        ShowQueued();
        m_window.SetCurSel(IDC_QUEUE_FILES,
                           static_cast<int>(std::min(index, m_sources.size() - 1)));
        return;
    }
    // One file is no queue: it goes into the boxes as a chosen file does, its destination
    // NAME.ts in the folder the destination box names, or beside it.
    const std::wstring source = m_sources.front();
    const std::wstring folder = m_window.GetItemText(IDC_EDIT_DEST);
    m_sources.clear();
    m_window.SetItemText(IDC_EDIT_SOURCE, source);
    m_window.SetItemText(IDC_EDIT_DEST,
                         JobsFor({source}, folder, m_services.style).front().destination);
    UpdateList();
}

void FileQueue::UpdateList() {
    const bool queued = IsQueued();
    if (!queued && m_listed) {
        m_window.SetListItems(IDC_QUEUE_FILES, {});
        m_listed = false;
    }
    const bool editable = queued && !m_running;
    m_window.EnableItem(IDC_QUEUE_FILES, editable);
    m_window.EnableItem(IDC_QUEUE_REMOVE, editable);
}

bool FileQueue::OnBrowseDestination() {
    if (!IsQueued() || m_running) return false;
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
    return true;
}

void FileQueue::OnNextTick() {
    if (m_running) StartNext();
}

bool FileQueue::OnConvert() {
    if (!m_running) {
        if (!IsQueued() || m_dlg.IsRunInProgress()) return false;
        Start();
        return true;
    }
    // Between two files there is nothing to stop; the next starts in a moment.
    if (!m_dlg.IsRunInProgress()) return true;
    m_holdNext = true;
    m_dlg.ClickConvert();  // STOP, unless the button has only just become STOP
    m_holdNext = false;
    if (!m_dlg.IsRunInProgress()) AfterStop();
    return true;
}

bool FileQueue::OnClose() {
    m_holdNext = true;
    const bool closes = m_dlg.CloseRun();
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
    m_runner.DropWaiting();
    return true;
}

void FileQueue::Start() {
    if (m_dlg.IgnoresClicks()) return;
    if (auto refused = m_runner.Load(
            JobsFor(m_sources, m_window.GetItemText(IDC_EDIT_DEST), m_services.style))) {
        m_loaded = false;
        m_dlg.AppendLog(L"\r\n" + *refused, true);
        m_dlg.ShowNoFigures();
        return;
    }
    m_loaded = true;
    const std::vector<std::wstring> existing = m_runner.ExistingDestinations();
    ExistingPolicy policy = ExistingPolicy::SkipAtTurn;
    if (!existing.empty()) {
        switch (m_window.AskReplaceExisting(existing)) {
            case ExistingAnswer::ReplaceAll:
                policy = ExistingPolicy::Replace;
                break;
            case ExistingAnswer::SkipExisting:
                break;
            case ExistingAnswer::Cancel:
                m_loaded = false;
                return;
        }
    }
    // Every other finished destination is asked about as one file's is, when its turn comes.
    m_runner.Decide(policy, existing, true);
    m_running = true;
    UpdateList();
    StartNext();
}

void FileQueue::StartNext() {
    while (const auto turn = m_runner.Next([this](const JobRecord& passed) {
        if (passed.state == JobRecord::State::Done) m_dlg.AppendLog(passed.outcome.message, true);
    })) {
        m_current = turn->index;
        const QueuePosition position{turn->index + 1, m_runner.Count(),
                                     DisplayName(NamePart(turn->job.source, m_services.style))};
        m_window.ShowQueuePosition(position);
        // The pane says whose lines follow.
        m_dlg.AppendLog(messages::QueuePosition(position.number, position.count, position.name),
                        true);
        m_fileEnded = false;
        m_dlg.ConvertFile(turn->job.source, turn->job.destination,
                          turn->existing == ConversionRequest::Existing::Replace);
        if (m_fileEnded || m_dlg.IsRunInProgress()) return;
        // The user kept the destination that exists.
        m_runner.Kept(turn->index);
    }
    End();
}

void FileQueue::OnFileEnded(const RunOutcome& outcome) {
    if (!m_running) return;
    m_runner.Finished(m_current, outcome);
    m_fileEnded = true;
}

void FileQueue::AfterFileEnded() {
    if (m_running && !m_holdNext) ScheduleNext();
}

void FileQueue::AfterStop() {
    const std::size_t remaining = m_runner.Remaining();
    if (remaining > 0 && m_window.AskGoOnAfterStop(remaining) == GoOnAnswer::GoOn) {
        return ScheduleNext();
    }
    End();
}

void FileQueue::End() {
    m_window.KillTimer(TIMER_QUEUE_NEXT);
    m_running = false;
    m_runner.DropWaiting();
    m_window.ShowQueuePosition(std::nullopt);
    const std::vector<JobRecord> records = m_runner.Records();
    const Tally tally = TallyOf(records);
    const std::vector<std::wstring> counted =
        SummaryLines(tally, [](const RunOutcome& outcome) { return ReasonLine(outcome); });
    // The queue's end reads from its summary down, whatever the last file left in the pane;
    // each file's line keeps the reason of a failure.
    m_dlg.ClearLogPane();
    if (!counted.empty()) m_dlg.AppendLog(counted.front(), true);
    if (tally.Converted() == 0) m_dlg.ShowNoFigures();
    for (const std::wstring& line : FileLines(records)) m_dlg.AppendLog(line, true);
    // Heard as the summary says it: the count, then each file not converted and why.
    std::wstring summary;
    for (const std::wstring& line : counted) summary += line + L"\n";
    m_window.QueueEnded(SpokenOutcome(summary));
}

}  // namespace vexlo
