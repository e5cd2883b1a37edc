// The monitor: three one-shot timers that watch the inputs, wait for the converter log
// and follow it while ffmpeg writes it, until the converter's end hands the run to its
// finish (dlg_end.cpp).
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
        case TIMER_CLICK_GUARD:
            m_clicksIgnored = false;
            break;
        default:
            break;
    }
}

bool CVexloDlg::InputsQualify() const {
    return !m_window.GetItemText(IDC_EDIT_SOURCE).empty() &&
           HasTsExtension(m_window.GetItemText(IDC_EDIT_DEST));
}

// During a run the button is STOP, always enabled.
void CVexloDlg::UpdateConvertButton() {
    m_window.EnableItem(IDOK, IsRunInProgress() || InputsQualify());
}

void CVexloDlg::OnWatchTick() {
    m_window.EnableItem(IDCANCEL, true);
    UpdateConvertButton();
    m_window.SetTimer(TIMER_WATCH, kWatchMs);
}

void CVexloDlg::OnWaitLogTick() {
    m_window.EnableItem(IDOK, m_converter != nullptr);
    m_window.EnableItem(IDCANCEL, false);
    m_window.KillTimer(TIMER_WATCH);
    if (!m_converter) {  // stopped meanwhile
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return;
    }
    // Asked before the attempt, so that a log made just before the end is still found.
    const auto exited = m_converter->Poll();
    if (OpenLog()) {
        m_nRetry = 0;
        m_window.SetTimer(TIMER_READ_LOG, kSoonestMs);
        return;
    }
    if (m_logFile.IsOpen()) {  // a file in the log's place that this run did not make
        m_logFile.Close();
        m_converter->Stop();
        // The name is no longer this run's log; only the script is removed.
        (void)m_services.files.Remove(m_strScriptPath);
        RunOutcome outcome = RunOutcome::LogUnreadable(messages::kLogReplaced);
        if (RemoveOwnOutput()) outcome.message += messages::OutputRemoved(m_strOutputPath);
        AppendLog(outcome.message, true);
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return EndRun(std::move(outcome));
    }
    const bool quick = m_nRetry < kQuickAttempts;
    CountUp(m_nRetry);
    if (exited) {
        // The log could not be followed; a script left behind is replaced next time.
        (void)m_services.files.Remove(m_strScriptPath);
        RunOutcome outcome{RunOutcome::Kind::Failed, *exited, messages::kCannotOpenLog, {}};
        if (RemoveOwnOutput()) outcome.message += messages::OutputRemoved(m_strOutputPath);
        AppendLog(outcome.message, true);
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return EndRun(std::move(outcome));
    }
    // A cold disk or a first start can take seconds: go on waiting while the converter runs.
    m_window.SetTimer(TIMER_WAIT_LOG, quick ? kSoonestMs : kSlowWaitLogMs);
}

void CVexloDlg::OnReadLogTick() {
    if (!m_converter) return;
    // Learned before reading: once it has ended, a read that finds nothing more has
    // read the whole log.
    const auto exited = m_converter->Poll();
    const LineRead read = ReadLines(exited.has_value());
    if (read.Failed()) {
        m_logFile.Close();
        const std::wstring message = messages::CannotReadLog(read.error);
        AppendLog(message, true);
        m_window.SetTimer(TIMER_WATCH, kWatchMs);
        return EndRun(RunOutcome::LogUnreadable(message));
    }
    if (exited) return Finish(*exited);
    if (!read) CountUp(m_nRetry);
    m_window.SetTimer(TIMER_READ_LOG, kReadLogMs);
}

bool CVexloDlg::OpenLog() {
    if (!m_logFile.Open(m_strLogPath)) return false;
    return m_logFile.Identity() == m_logIdentity;
}

// The returned read is a Line when any line came, else how the last read ended.
LineRead CVexloDlg::ReadLines(bool final) {
    bool any = false;
    std::wstring line;
    LineRead read;
    while ((read = m_logFile.ReadString(line))) {
        any = true;
        m_nRetry = 0;
        ShowLogText(line, m_logFile.LastLineEnded());
    }
    if (read.Failed()) return read;
    if (final && m_logFile.ReadRest(line)) {
        any = true;
        ShowLogText(line, false);
    }
    return any ? LineRead{LineRead::Status::Line, {}} : read;
}

void CVexloDlg::ShowLogText(const std::wstring& text, bool ended) {
    AppendLog(m_paneLine.Admit(text), ended);
    if (ended) m_paneLine.NewLine();
    InterpretLogLine(text);
    KeepTail(text, ended);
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

void CVexloDlg::OnConverterExited() {
    if (!m_converter || !m_converter->Poll()) return;
    // The ticks the timers would bring, brought now: the open, then the last read.
    if (!m_logFile.IsOpen()) OnTimer(TIMER_WAIT_LOG);
    if (m_converter && m_logFile.IsOpen()) OnTimer(TIMER_READ_LOG);
}

bool CVexloDlg::WaitForConverter(std::chrono::steady_clock::time_point deadline) {
    return m_converter && m_converter->WaitForExit(deadline);
}

}  // namespace vexlo
