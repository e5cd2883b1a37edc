// The monitor: three one-shot timers that watch the inputs, wait for the converter log,
// follow it while ffmpeg writes it and finish the run.
#include <limits>

#include "common/messages.h"
#include "common/text.h"
#include "ui/vexlo_dlg.h"

namespace vexlo {
namespace {

constexpr std::int32_t kQuickAttempts = 10;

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

void CVexloDlg::UpdateConvertButton() {
    const std::wstring source = m_window.GetItemText(IDC_EDIT_SOURCE);
    const std::wstring destination = m_window.GetItemText(IDC_EDIT_DEST);
    m_window.EnableItem(IDOK, !source.empty() && HasTsExtension(destination));
}

void CVexloDlg::OnWatchTick() {
    m_window.EnableItem(IDCANCEL, true);
    UpdateConvertButton();
    m_window.SetTimer(TIMER_WATCH, 250);
}

void CVexloDlg::OnWaitLogTick() {
    m_window.EnableItem(IDOK, false);
    m_window.EnableItem(IDCANCEL, false);
    m_window.KillTimer(TIMER_WATCH);
    if (!m_converter) {  // stopped meanwhile
        m_window.SetTimer(TIMER_WATCH, 250);
        return;
    }
    // Asked before the attempt, so that a log made just before the end is still found.
    const auto exited = m_converter->Poll();
    if (m_logFile.Open(m_strLogPath)) {
        m_nRetry = 0;
        m_window.SetTimer(TIMER_READ_LOG, 1);
        return;
    }
    const bool quick = m_nRetry < kQuickAttempts;
    CountUp(m_nRetry);
    if (exited) {
        AppendLog(messages::kCannotOpenLog, true);
        m_services.files->Remove(m_strScriptPath);
        m_window.SetTimer(TIMER_WATCH, 250);
        return EndRun({RunOutcome::Kind::Failed, *exited, messages::kCannotOpenLog});
    }
    // A cold disk or a first start can take seconds: go on waiting while the converter runs.
    m_window.SetTimer(TIMER_WAIT_LOG, quick ? 1 : 250);
}

void CVexloDlg::OnReadLogTick() {
    if (!m_converter) return;
    // Learned before reading: once it has ended, a read that finds nothing more has
    // read the whole log.
    const auto exited = m_converter->Poll();
    bool any = false;
    std::wstring line;
    try {
        while (m_logFile.ReadString(line)) {
            any = true;
            m_nRetry = 0;
            AppendLog(line, m_logFile.LastLineEnded());
            InterpretLogLine(line);
        }
    } catch (const LogReadError& error) {
        m_logFile.Close();
        const std::wstring message = messages::CannotReadLog(error.reason());
        AppendLog(message, true);
        m_window.SetTimer(TIMER_WATCH, 250);
        return EndRun(RunOutcome::LogUnreadable(message));
    }
    if (exited) return Finish(*exited);
    if (!any) CountUp(m_nRetry);
    m_window.SetTimer(TIMER_READ_LOG, 250);
}

void CVexloDlg::Finish(const ConverterExit& exit) {
    m_logFile.Close();
    m_services.files->Remove(m_strLogPath);
    m_services.files->Remove(m_strScriptPath);
    RunOutcome outcome = exit.Succeeded() ? RunOutcome::Converted() : RunOutcome::Failed(exit);
    // On failure ffmpeg's messages stay in the pane: they say what went wrong.
    if (exit.Succeeded()) ClearLogPane();
    AppendLog(outcome.message, true);
    ShowProgressPosition();
    m_window.SetTimer(TIMER_WATCH, 250);
    EndRun(std::move(outcome));
}

void CVexloDlg::StopRun() {
    if (!m_converter) return;
    m_converter->Stop();
    m_window.KillTimer(TIMER_WAIT_LOG);
    m_window.KillTimer(TIMER_READ_LOG);
    m_logFile.Close();
    m_services.files->Remove(m_strLogPath);
    m_services.files->Remove(m_strScriptPath);
    m_services.files->Remove(m_strOutputPath);
    AppendLog(messages::kStopped, true);
    m_window.SetTimer(TIMER_WATCH, 250);
    EndRun(RunOutcome::Stopped());
}

void CVexloDlg::EndRun(RunOutcome outcome) {
    m_converter.reset();
    m_lastOutcome = std::move(outcome);
    if (m_onRunEnded) m_onRunEnded(*m_lastOutcome);
}

void CVexloDlg::ClearLogPane() {
    m_window.SetSelection(IDC_LOG, 0, -1);
    m_window.ClearSelection(IDC_LOG);
}

}  // namespace vexlo
