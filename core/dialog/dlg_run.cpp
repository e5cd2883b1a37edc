// CONVERT and STOP, the dialog's timers, closing during a run, and the engine's events as
// the controls show them: ffmpeg's lines in the pane, "time / duration" in the status
// line, the bar, and the outcome's message.
#include "core/common/messages.h"
#include "core/convert/job_paths.h"
#include "core/dialog/vexlo_dlg.h"

namespace vexlo {

void CVexloDlg::OnBnClickedConvert() {
    if (!m_queue.OnConvert()) ClickConvert();
}

void CVexloDlg::ClickConvert() {
    // A double click's second click, or one made as the button changed, is not meant for
    // the button's new meaning.
    if (m_clicksIgnored) return;
    // During a run the button is STOP: a second converter on one output is never started.
    if (IsRunInProgress()) return StopRun();
    ConvertFile(m_window.GetItemText(IDC_EDIT_SOURCE), m_window.GetItemText(IDC_EDIT_DEST));
}

void CVexloDlg::ConvertFile(const std::wstring& sourceText, const std::wstring& destinationText,
                            bool replaceAnswered) {
    ConversionRequest request{sourceText, destinationText, m_window.GetCurSel(IDC_BITRATE)};
    // A finished file left as the destination is not replaced by surprise: a window asks,
    // as its save chooser does.
    request.existing = m_interactive && !replaceAnswered ? ConversionRequest::Existing::Ask
                                                         : ConversionRequest::Existing::Replace;
    (void)m_engine.Start(request);
}

void CVexloDlg::OnBnClickedOpenFolder() {
    if (!m_strSavedPath.empty()) m_window.ShowInFolder(m_strSavedPath);
}

void CVexloDlg::OnFolderNotShown() {
    if (m_strSavedPath.empty()) return;
    AppendLog(messages::FolderNotShown(DirectoryPart(m_strSavedPath, m_services.style)), true);
}

void CVexloDlg::OnBnClickedRemoveQueued() {
    const int chosen = m_window.GetCurSel(IDC_QUEUE_FILES);
    if (chosen >= 0) m_queue.Remove(static_cast<std::size_t>(chosen));
}

void CVexloDlg::OnBnClickedBrowseDest() {
    if (!m_queue.OnBrowseDestination()) BrowseFile(false);
}

bool CVexloDlg::OnClose() { return m_queue.IsRunning() ? m_queue.OnClose() : CloseRun(); }

bool CVexloDlg::CloseRun() {
    if (!IsRunInProgress()) return true;
    switch (m_window.AskCloseDuringRun()) {
        case CloseAnswer::StopConversion:
            StopRun();
            return true;
        case CloseAnswer::LetItFinish:
            // The converter goes on; its script and log stay until a later run replaces them.
            return true;
        case CloseAnswer::KeepWindowOpen:
            break;
    }
    return false;
}

void CVexloDlg::OnTimer(unsigned id) {
    switch (id) {
        case TIMER_WATCH:
            m_window.KillTimer(id);
            OnWatchTick();
            break;
        case TIMER_WAIT_LOG:
            m_window.KillTimer(id);
            OnWaitLogTick();
            break;
        case TIMER_READ_LOG:
            m_engine.OnTimer(id);
            break;
        case TIMER_CLICK_GUARD:
            m_window.KillTimer(id);
            m_clicksIgnored = false;
            break;
        case TIMER_QUEUE_NEXT:
            m_window.KillTimer(id);
            m_queue.OnNextTick();
            break;
        default:
            m_window.KillTimer(id);
            break;
    }
}

bool CVexloDlg::InputsQualify() const {
    return vexlo::InputsQualify(m_window.GetItemText(IDC_EDIT_SOURCE),
                                m_window.GetItemText(IDC_EDIT_DEST));
}

// During a run the button is STOP, always enabled. Queued files need neither a .ts name
// nor a destination (NAME.ts beside each source).
void CVexloDlg::UpdateConvertButton() {
    m_window.EnableItem(IDOK, IsRunInProgress() || InputsQualify() || m_queue.IsQueued());
    m_queue.UpdateList();
}

void CVexloDlg::OnWatchTick() {
    m_window.EnableItem(IDCANCEL, true);
    UpdateConvertButton();
    m_window.SetTimer(TIMER_WATCH, kWatchMs);
}

// While the engine waits for the log, the watch rests: QUIT stays disabled, STOP enabled.
void CVexloDlg::OnWaitLogTick() {
    m_window.EnableItem(IDOK, IsRunInProgress());
    m_window.EnableItem(IDCANCEL, false);
    m_window.KillTimer(TIMER_WATCH);
    if (!IsRunInProgress()) {  // stopped meanwhile
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return;
    }
    m_engine.OnTimer(TIMER_WAIT_LOG);
}

void CVexloDlg::SetTimer(unsigned id, unsigned milliseconds) {
    m_window.SetTimer(id, milliseconds);
}

void CVexloDlg::KillTimer(unsigned id) { m_window.KillTimer(id); }

void CVexloDlg::WatchConverterExit(int descriptor, void* handle) {
    m_window.WatchConverterExit(descriptor, handle);
}

bool CVexloDlg::ConfirmReplace(const std::wstring& path) { return m_window.ConfirmReplace(path); }

void CVexloDlg::Notice(const std::wstring& text) { AppendLog(text, true); }

void CVexloDlg::Started() {
    m_runShown = true;
    m_strSavedPath.clear();
    m_strSavedLine.clear();
    m_window.EnableItem(IDC_OPEN_FOLDER, false);
    m_paneLine.NewLine();
    StartShowingRun();
}

void CVexloDlg::ConverterText(const std::wstring& text, bool ended) {
    AppendLog(m_paneLine.Admit(text), ended);
    if (ended) m_paneLine.NewLine();
}

void CVexloDlg::Progressed(const Progress& progress) {
    m_window.SetItemText(IDC_STATUS,
                         progress.Empty() ? L"" : progress.time + L" / " + progress.duration);
    m_window.ShowProgress(progress);
}

void CVexloDlg::Ended(const RunOutcome& outcome) {
    const bool converted = outcome.kind == RunOutcome::Kind::Converted;
    // On failure ffmpeg's messages stay in the pane: they say what went wrong.
    if (converted) ClearLogPane();
    AppendLog(outcome.message, true);
    if (converted) {
        // Where the file went, as the converter resolved a relative name: from the folder
        // the program started in.
        m_strSavedPath = FullPathFrom(m_services.files.AbsoluteName(OutputPath()), m_strStartDir,
                                      m_services.style);
        const auto saved = m_services.files.Stat(OutputPath());
        m_strSavedLine = messages::SavedAs(m_strSavedPath, saved ? saved->size : 0);
        AppendLog(m_strSavedLine, true);
        m_window.EnableItem(IDC_OPEN_FOLDER, true);
        ShowProgressPosition();
    }
    // STOP becomes CONVERT again and the watch takes over; a refusal leaves the buttons
    // as they were.
    if (m_runShown) {
        m_runShown = false;
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        IgnoreClicksAWhile();
    }
    m_window.SetItemText(IDOK, messages::kConvertCaption);
    m_queue.OnFileEnded(outcome);
    if (m_onRunEnded) m_onRunEnded(outcome);
    m_queue.AfterFileEnded();
}

void CVexloDlg::ShowProgressPosition() { m_window.ShowProgress(CurrentProgress()); }

void CVexloDlg::ShowNoFigures() {
    m_window.SetItemText(IDC_STATUS, L"");
    m_window.ShowProgress(Progress{});
}

void CVexloDlg::StartShowingRun() {
    m_window.SetItemText(IDOK, messages::kStopCaption);
    m_window.EnableItem(IDOK, true);
    m_window.EnableItem(IDCANCEL, false);
    IgnoreClicksAWhile();
}

void CVexloDlg::IgnoreClicksAWhile() {
    if (!m_interactive) return;
    m_clicksIgnored = true;
    m_window.SetTimer(TIMER_CLICK_GUARD, kClickGuardMs);
}

void CVexloDlg::ClearLogPane() {
    m_window.SetSelection(IDC_LOG, 0, -1);
    m_window.ClearSelection(IDC_LOG);
}

}  // namespace vexlo
