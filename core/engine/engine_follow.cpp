// Following a run: two one-shot timers wait for the converter log and follow it while
// ffmpeg writes it, until the converter's end hands the run to its finish (engine_end.cpp).
#include <algorithm>
#include <limits>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/engine/conversion.h"

namespace vexlo {
namespace {

constexpr std::int32_t kQuickAttempts = 10;
// ffmpeg's last lines that a failure's outcome carries: its final messages say why, and
// an encoder's closing statistics (some twenty lines of libx264's) may follow them.
constexpr std::size_t kTailLines = 40;
constexpr std::size_t kTailLineChars = 1000;

void CountUp(std::int32_t& counter) {
    if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}

}  // namespace

void ConversionEngine::OnTimer(unsigned id) {
    m_host.KillTimer(id);
    if (id == TIMER_WAIT_LOG) OnWaitLogTick();
    if (id == TIMER_READ_LOG) OnReadLogTick();
}

void ConversionEngine::OnWaitLogTick() {
    if (!m_converter) return;  // stopped meanwhile
    // Asked before the attempt, so that a log made just before the end is still found.
    const auto exited = m_converter->Poll();
    if (OpenLog()) {
        m_nRetry = 0;
        m_host.SetTimer(TIMER_READ_LOG, kSoonestMs);
        return;
    }
    if (m_logFile.IsOpen()) {  // a file in the log's place that this run did not make
        m_logFile.Close();
        m_converter->Stop();
        return Abandon(RunOutcome::LogUnreadable(messages::kLogReplaced));
    }
    const bool quick = m_nRetry < kQuickAttempts;
    CountUp(m_nRetry);
    if (exited) {
        // The log could not be followed; a script left behind is replaced next time.
        return Abandon({RunOutcome::Kind::Failed, *exited, messages::kCannotOpenLog, {}, {}});
    }
    // A cold disk or a first start can take seconds: go on waiting while the converter runs.
    m_host.SetTimer(TIMER_WAIT_LOG, quick ? kSoonestMs : kSlowWaitLogMs);
}

// The name is no longer this run's log, or the log never came: only the script is removed.
void ConversionEngine::Abandon(RunOutcome outcome) {
    (void)m_services.files.Remove(m_strScriptPath);
    if (RemoveOwnOutput()) outcome.message += messages::OutputRemoved(m_strOutputPath);
    EndRun(std::move(outcome));
}

void ConversionEngine::OnReadLogTick() {
    if (!m_converter) return;
    // Learned before reading: once it has ended, a read that finds nothing more has
    // read the whole log.
    const auto exited = m_converter->Poll();
    const LineRead read = ReadLines(exited.has_value());
    if (read.Failed()) {
        m_logFile.Close();
        return EndRun(RunOutcome::LogUnreadable(messages::CannotReadLog(read.error)));
    }
    if (exited) return Finish(*exited);
    if (!read) CountUp(m_nRetry);
    m_host.SetTimer(TIMER_READ_LOG, kReadLogMs);
}

bool ConversionEngine::OpenLog() {
    if (!m_logFile.Open(m_strLogPath)) return false;
    return m_logFile.Identity() == m_logIdentity;
}

// The returned read is a Line when any line came, else how the last read ended.
LineRead ConversionEngine::ReadLines(bool final) {
    bool any = false;
    std::wstring line;
    LineRead read;
    while ((read = m_logFile.ReadString(line))) {
        any = true;
        m_nRetry = 0;
        TakeLogText(line, m_logFile.LastLineEnded());
    }
    if (read.Failed()) return read;
    if (final && m_logFile.ReadRest(line)) {
        any = true;
        TakeLogText(line, false);
    }
    return any ? LineRead{LineRead::Status::Line, {}} : read;
}

void ConversionEngine::TakeLogText(const std::wstring& text, bool ended) {
    m_host.ConverterText(text, ended);
    InterpretLogLine(text);
    KeepTail(text, ended);
}

// A line read before ffmpeg finished writing it continues in the next read. ffmpeg's
// progress reports share one line, each after a carriage return, and a message that
// follows them on that line comes after the last: only what follows the last carriage
// return is kept, so that a long run's line is not cut before its end.
void ConversionEngine::KeepTail(const std::wstring& line, bool ended) {
    const std::size_t lastReturn = line.rfind(L'\r');
    const std::wstring_view kept = lastReturn == std::wstring::npos
                                       ? std::wstring_view(line)
                                       : std::wstring_view(line).substr(lastReturn + 1);
    if (m_tailLineOpen && !m_tail.empty() && lastReturn == std::wstring::npos) {
        std::wstring& open = m_tail.back();
        open.append(kept.substr(0, kTailLineChars - std::min(open.size(), kTailLineChars)));
    } else if (m_tailLineOpen && !m_tail.empty()) {
        m_tail.back() = std::wstring(kept.substr(0, kTailLineChars));
    } else {
        m_tail.emplace_back(kept.substr(0, kTailLineChars));
        if (m_tail.size() > kTailLines) m_tail.pop_front();
    }
    m_tailLineOpen = !ended;
}

void ConversionEngine::OnConverterExited() {
    if (!m_converter || !m_converter->Poll()) return;
    // The ticks the timers would bring, brought now: the open, then the last read.
    if (!m_logFile.IsOpen()) OnTimer(TIMER_WAIT_LOG);
    if (m_converter && m_logFile.IsOpen()) OnTimer(TIMER_READ_LOG);
}

bool ConversionEngine::WaitForConverter(std::chrono::steady_clock::time_point deadline) {
    return m_converter && m_converter->WaitForExit(deadline);
}

}  // namespace vexlo
