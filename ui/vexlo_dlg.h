// The main dialog's logic: CONVERT, the monitor's timers, the log pane's append and the
// file choosers, over a DialogWindow that each front end provides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/outcome.h"
#include "common/services.h"
#include "monitor/log_reader.h"
#include "ui/control_ids.h"
#include "ui/dialog_window.h"

namespace vexlo {

class CVexloDlg {
public:
    CVexloDlg(DialogWindow& window, Services services);
    ~CVexloDlg();
    CVexloDlg(const CVexloDlg&) = delete;
    CVexloDlg& operator=(const CVexloDlg&) = delete;

    // After the front end has created the controls and filled the bit-rate list.
    bool OnInitDialog();

    void OnBnClickedConvert();
    void OnBnClickedBrowseSource() { BrowseFile(true); }
    void OnBnClickedBrowseDest() { BrowseFile(false); }
    void OnTimer(unsigned id);

    void AppendLog(std::wstring text, bool newLine);
    void InterpretLogLine(const std::wstring& line);
    void ShowProgressPosition();
    void UpdateConvertButton();
    void BrowseFile(bool source);

    // From CONVERT's launch until the converter has ended and its log has been read.
    bool IsRunInProgress() const { return m_converter != nullptr; }
    // How the last CONVERT ended; empty while a run is in progress or before the first.
    const std::optional<RunOutcome>& LastOutcome() const { return m_lastOutcome; }
    void SetRunEndedCallback(std::function<void(const RunOutcome&)> callback) {
        m_onRunEnded = std::move(callback);
    }
    // Stops a run in progress and removes what it leaves unfinished: the converter
    // script, the converter log and the partial output. For an interrupted batch run.
    void StopRun();

    // State the Parts share, named as the rest of the program knows it.
    std::wstring m_strStartDir;
    std::wstring m_strLogPath;
    std::wstring m_strScriptPath;
    std::wstring m_strDuration;
    std::wstring m_strTime;
    LogReader m_logFile;
    std::int32_t m_nRetry = 0;
    // The destination ffmpeg writes, as the job paths formed it.
    std::wstring m_strOutputPath;

private:
    // The checks that keep a click from losing anything of the user's; empty when the
    // request may go on, else the message of the refusal.
    std::optional<std::wstring> CheckRequest(const std::wstring& source,
                                             const std::wstring& output);
    std::optional<std::wstring> CheckReplaceable(const std::wstring& path, bool script);
    void Refuse(const std::wstring& message);

    // One progress report: the part of a log line up to a carriage return.
    void InterpretReport(std::wstring_view report);
    void OnWatchTick();
    void OnWaitLogTick();
    void OnReadLogTick();
    void Finish(const ConverterExit& exit);
    void EndRun(RunOutcome outcome);
    void ClearLogPane();

    DialogWindow& m_window;
    Services m_services;
    std::unique_ptr<ConverterRun> m_converter;
    std::optional<RunOutcome> m_lastOutcome;
    std::function<void(const RunOutcome&)> m_onRunEnded;
};

// Seconds of ffmpeg's clock text hh:mm:ss.cc; the fraction is cut off.
std::int32_t ClockToSeconds(std::wstring text);

}  // namespace vexlo
