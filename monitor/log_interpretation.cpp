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
    // The character after "Duration:" (a blank in ffmpeg's output) is skipped, whatever it is.
    if (const auto p = report.find(L"Duration:"); p != std::wstring_view::npos) {
        m_strDuration = Mid(report, p + 10, 11);
        m_window.SetItemText(IDC_STATUS, L"00:00:00.00 / " + m_strDuration);
        m_window.SetProgressRange(IDC_PROGRESS, 0, ClockToSeconds(m_strDuration));
    }
    if (const auto q = report.find(L"time="); q != std::wstring_view::npos) {
        m_strTime = Mid(report, q + 5, 11);
        m_window.SetItemText(IDC_STATUS, m_strTime + L" / " + m_strDuration);
        ShowProgressPosition();
    }
}

}  // namespace vexlo
