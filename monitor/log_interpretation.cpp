// What a line of the converter log means to the user: the source's duration, the media
// time reached, the status line and the progress bar.
#include "common/text.h"
#include "ui/vexlo_dlg.h"

namespace vexlo {

std::int32_t ClockToSeconds(std::wstring text) {
    const std::int32_t hours = ReadLong(Mid(text, 0, 2));
    const std::int32_t minutes = ReadLong(Mid(text, 3, 2));
    const std::int32_t seconds = ReadLong(Mid(text, 6, 2));
    return hours * 3600 + minutes * 60 + seconds;
}

void CVexloDlg::ShowProgressPosition() {
    m_window.SetProgressPos(IDC_PROGRESS, ClockToSeconds(m_strTime));
}

void CVexloDlg::InterpretLogLine(const std::wstring& line) {
    // The character after "Duration:" (a blank in ffmpeg's output) is skipped, whatever it is.
    if (const auto p = line.find(L"Duration:"); p != std::wstring::npos) {
        m_strDuration = Mid(line, p + 10, 11);
        m_window.SetItemText(IDC_STATUS, L"00:00:00.00 / " + m_strDuration);
        m_window.SetProgressRange(IDC_PROGRESS, 0, ClockToSeconds(m_strDuration));
    }
    if (const auto q = line.find(L"time="); q != std::wstring::npos) {
        m_strTime = Mid(line, q + 5, 11);
        m_window.SetItemText(IDC_STATUS, m_strTime + L" / " + m_strDuration);
        ShowProgressPosition();
    }
}

}  // namespace vexlo
