// The monitor: three one-shot timers that watch the inputs, wait for the converter log,
// follow it while ffmpeg writes it and finish the run.
#include <algorithm>
#include <limits>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/dialog/vexlo_dlg.h"

namespace vexlo {
namespace {

constexpr std::int32_t kQuickAttempts = 10;
// ffmpeg's last lines that a failure's outcome carries: its final messages say why.
constexpr std::size_t kTailLines = 20;
constexpr std::size_t kTailLineChars = 1000;

void CountUp(std::int32_t& counter) {
    if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}

}  // namespace

void CVexloDlg::OnTimer(unsigned id) {
    m_window.KillTimer(id);
    switch (id) {
        case TIMER_WATCH:
            OnWatchTick();
            break;
        case TIMER_WAIT_LOG:
            OnWaitLogTick();
            break;
        case TIMER_READ_LOG:
            OnReadLogTick();
            break;
        default:
            break;
    }
}

bool CVexloDlg::InputsQualify() const {
    return !m_window.GetItemText(IDC_EDIT_SOURCE).empty() &&
           HasTsExtension(m_window.GetItemText(IDC_EDIT_DEST));
}

void CVexloDlg::UpdateConvertButton() { m_window.EnableItem(IDOK, InputsQualify()); }

void CVexloDlg::OnWatchTick() {
    m_window.EnableItem(IDCANCEL, true);
    UpdateConvertButton();
    m_window.SetTimer(TIMER_WATCH, kWatchMs);
}

void CVexloDlg::OnWaitLogTick() {
    m_window.EnableItem(IDOK, false);
    m_window.EnableItem(IDCANCEL, false);
    m_window.KillTimer(TIMER_WATCH);
    if (!m_converter) {  // stopped meanwhile
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return;
    }
    // Asked before the attempt, so that a log made just before the end is still found.
    const auto exited = m_converter->Poll();
    if (m_logFile.Open(m_strLogPath)) {
        m_nRetry = 0;
        m_window.SetTimer(TIMER_READ_LOG, kSoonestMs);
        return;
    }
    const bool quick = m_nRetry < kQuickAttempts;
    CountUp(m_nRetry);
    if (exited) {
        AppendLog(messages::kCannotOpenLog, true);
        // The converter never wrote its log; a script left behind is replaced next time.
        (void)m_services.files.Remove(m_strScriptPath);
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return EndRun({RunOutcome::Kind::Failed, *exited, messages::kCannotOpenLog, {}});
    }
    // A cold disk or a first start can take seconds: go on waiting while the converter runs.
    m_window.SetTimer(TIMER_WAIT_LOG, quick ? kSoonestMs : kSlowWaitLogMs);
}

void CVexloDlg::OnReadLogTick() {
    if (!m_converter) return;
    // Learned before reading: once it has ended, a read that finds nothing more has
    // read the whole log.
    const auto exited = m_converter->Poll();
    bool any = false;
    std::wstring line;
    LineRead read;
    while ((read = m_logFile.ReadString(line))) {
        any = true;
        m_nRetry = 0;
        AppendLog(line, m_logFile.LastLineEnded());
        InterpretLogLine(line);
        KeepTail(line, m_logFile.LastLineEnded());
    }
    if (read.Failed()) {
        m_logFile.Close();
        const std::wstring message = messages::CannotReadLog(read.error);
        AppendLog(message, true);
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return EndRun(RunOutcome::LogUnreadable(message));
    }
    if (exited) return Finish(*exited);
    if (!any) CountUp(m_nRetry);
    m_window.SetTimer(TIMER_READ_LOG, kReadLogMs);
}

// A line read before ffmpeg finished writing it continues in the next read.
void CVexloDlg::KeepTail(const std::wstring& line, bool ended) {
    if (m_tailLineOpen && !m_tail.empty()) {
        std::wstring& open = m_tail.back();
        open.append(line, 0, kTailLineChars - std::min(open.size(), kTailLineChars));
    } else {
        m_tail.push_back(line.substr(0, kTailLineChars));
        if (m_tail.size() > kTailLines) m_tail.pop_front();
    }
    m_tailLineOpen = !ended;
}

void CVexloDlg::Finish(const ConverterExit& exit) {
    m_logFile.Close();
    RemoveRunFiles();
    RunOutcome outcome = exit.Succeeded() ? RunOutcome::Converted() : RunOutcome::Failed(exit);
    if (!exit.Succeeded()) {
        for (const auto& line : m_tail) outcome.converterTail += line + L"\n";
    }
    // On failure ffmpeg's messages stay in the pane: they say what went wrong.
    if (exit.Succeeded()) ClearLogPane();
    AppendLog(outcome.message, true);
    ShowProgressPosition();
    m_window.SetTimer(TIMER_WATCH, kWatchMs);
    EndRun(std::move(outcome));
}

void CVexloDlg::StopRun() {
    if (!m_converter) return;
    m_converter->Stop();
    m_window.KillTimer(TIMER_WAIT_LOG);
    m_window.KillTimer(TIMER_READ_LOG);
    m_logFile.Close();
    RemoveRunFiles();
    // What ffmpeg had written of the output is unfinished; a file it cannot remove stays.
    (void)m_services.files.Remove(m_strOutputPath);
    AppendLog(messages::kStopped, true);
    m_window.SetTimer(TIMER_WATCH, kWatchMs);
    EndRun(RunOutcome::Stopped());
}

void CVexloDlg::RemoveRunFiles() {
    (void)m_services.files.Remove(m_strLogPath);
    (void)m_services.files.Remove(m_strScriptPath);
}

void CVexloDlg::OnConverterExited() {
    if (!m_converter || !m_converter->Poll()) return;
    // The ticks the timers would bring, brought now: the open, then the last read.
    if (!m_logFile.IsOpen()) OnTimer(TIMER_WAIT_LOG);
    if (m_converter && m_logFile.IsOpen()) OnTimer(TIMER_READ_LOG);
}

bool CVexloDlg::WaitForConverter(std::chrono::steady_clock::time_point deadline) {
    return m_converter && m_converter->WaitForExit(deadline);
}

void CVexloDlg::EndRun(RunOutcome outcome) {
    if (m_converter) m_window.WatchConverterExit(-1);
    m_converter.reset();
    m_tail.clear();
    m_tailLineOpen = false;
    m_lastOutcome = std::move(outcome);
    if (m_onRunEnded) m_onRunEnded(*m_lastOutcome);
}

void CVexloDlg::ClearLogPane() {
    m_window.SetSelection(IDC_LOG, 0, -1);
    m_window.ClearSelection(IDC_LOG);
}

}  // namespace vexlo
