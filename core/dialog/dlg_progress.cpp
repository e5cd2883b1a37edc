// The progress display: what a line of the converter log shows in the status line and
// the progress bar.
#include "core/dialog/vexlo_dlg.h"
#include "core/monitor/log_fields.h"

namespace vexlo {

void CVexloDlg::ShowProgressPosition() {
    m_window.SetProgressPos(IDC_PROGRESS, ClockToSeconds(m_strTime));
}

void CVexloDlg::InterpretLogLine(const std::wstring& line) {
    const LogFields fields = FieldsOf(line);
    if (fields.duration) {
        m_strDuration = *fields.duration;
        m_window.SetItemText(IDC_STATUS, L"00:00:00.00 / " + m_strDuration);
        m_window.SetProgressRange(IDC_PROGRESS, 0, ClockToSeconds(m_strDuration));
    }
    if (fields.time) {
        m_strTime = *fields.time;
        m_window.SetItemText(IDC_STATUS, m_strTime + L" / " + m_strDuration);
        ShowProgressPosition();
    }
}

}  // namespace vexlo
