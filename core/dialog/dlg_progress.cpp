// The progress display: what a report of the converter log shows in the status line and
// hands to the front end as the run's progress record.
#include "core/dialog/vexlo_dlg.h"
#include "core/monitor/log_fields.h"

namespace vexlo {

void CVexloDlg::ShowProgressPosition() { m_window.ShowProgress(m_progress); }

void CVexloDlg::InterpretLogLine(const std::wstring& line) {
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

void CVexloDlg::InterpretReport(std::wstring_view report) {
    LogFields fields = FieldsOf(report);
    if (fields.speed) m_progress.speed = SpeedFactor(*fields.speed);
    if (fields.duration) {
        m_progress.duration = std::move(*fields.duration);
        m_progress.durationSeconds = ClockSeconds(m_progress.duration);
        if (m_progress.time.empty()) {
            m_progress.time = kNoTime;
            m_progress.timeSeconds = 0;
        }
        m_window.SetItemText(IDC_STATUS, std::wstring(kNoTime) + L" / " + m_progress.duration);
        ShowProgressPosition();
    }
    if (fields.time) {
        m_progress.time = std::move(*fields.time);
        m_progress.timeSeconds = ClockSeconds(m_progress.time);
        m_window.SetItemText(IDC_STATUS, m_progress.time + L" / " + m_progress.duration);
        ShowProgressPosition();
    }
}

// A new run shows nothing of the one before: no time, no duration, an empty bar.
void CVexloDlg::ResetProgress() {
    m_progress = {};
    m_window.SetItemText(IDC_STATUS, L"");
    m_window.ShowProgress(m_progress);
}

}  // namespace vexlo
