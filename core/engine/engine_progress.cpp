// The progress record: what each report of the converter log says of where the run
// stands, handed to the host as it changes.
#include "core/engine/conversion.h"
#include "core/monitor/log_fields.h"

namespace vexlo {

void ConversionEngine::InterpretLogLine(const std::wstring& line) {
    // ffmpeg writes its progress reports on one line, each ended by a carriage return,
    // and a read may deliver several of them at once: they are taken in turn, so that
    // what stays shown is the latest report ffmpeg wrote.
    const std::wstring_view whole(line);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = whole.find(L'\r', begin);
        InterpretReport(whole.substr(begin, end == std::wstring_view::npos ? end : end - begin));
        if (end == std::wstring_view::npos) break;
        begin = end + 1;
    }
}

void ConversionEngine::InterpretReport(std::wstring_view report) {
    LogFields fields = FieldsOf(report);
    if (fields.speed) m_progress.speed = SpeedFactor(*fields.speed);
    if (fields.duration) {
        m_progress.duration = std::move(*fields.duration);
        m_progress.durationSeconds = ClockSeconds(m_progress.duration);
        if (m_progress.time.empty()) {
            m_progress.time = kNoTime;
            m_progress.timeSeconds = 0;
        }
        m_host.Progressed(m_progress);
    }
    if (fields.time) {
        m_progress.time = std::move(*fields.time);
        m_progress.timeSeconds = ClockSeconds(m_progress.time);
        m_host.Progressed(m_progress);
    }
}

// A new run shows nothing of the one before: no time, no duration, an empty bar.
void ConversionEngine::ResetProgress() {
    m_progress = {};
    m_host.Progressed(m_progress);
}

}  // namespace vexlo
