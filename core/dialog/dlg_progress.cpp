// The progress display: what a line of the converter log shows in the status line and
// the progress bar.
#include "core/dialog/vexlo_dlg.h"
#include "core/monitor/log_fields.h"

namespace vexlo {

void CVexloDlg::ShowProgressPosition() {
    m_window.SetProgressPos(IDC_PROGRESS, ClockToSeconds(m_strTime));
}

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
    const LogFields fields = FieldsOf(report);
    if (fields.duration) {
        m_strDuration = *fields.duration;
        m_window.SetItemText(IDC_STATUS, L"00:00:00.00 / " + m_strDuration);
        m_window.SetProgressRange(IDC_PROGRESS, 0, ClockToSeconds(m_strDuration));
    }
    if (fields.speed) m_strSpeed = *fields.speed;
    if (fields.time) {
        m_strTime = *fields.time;
        m_window.SetItemText(IDC_STATUS, m_strTime + L" / " + m_strDuration);
        ShowProgressPosition();
    }
}

}  // namespace vexlo
