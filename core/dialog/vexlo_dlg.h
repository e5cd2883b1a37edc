// The main dialog's logic: CONVERT, the monitor's timers, the log pane's append and the
// file choosers, over a DialogWindow that each front end provides. Its bodies live in
// this folder, one file per behaviour: dlg_startup.cpp (start-up, the pane's append, the
// choosers, "Open with" and dropped files), dlg_convert.cpp (the conversion request, up
// to the converter's launch), dlg_monitor.cpp (the monitor's timers: the input watch,
// the wait for the log and the reading of it), dlg_end.cpp (the end of a run: the
// converter's end, STOP, closing the window during a run, the outcome) and
// dlg_progress.cpp (the status line and the progress record).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/outcome.h"
#include "core/convert/job_paths.h"
#include "core/convert/replace_guard.h"
#include "core/dialog/control_ids.h"
#include "core/dialog/dialog_window.h"
#include "core/monitor/line_cap.h"
#include "core/monitor/log_fields.h"
#include "core/monitor/log_reader.h"
#include "platform/services.h"

namespace vexlo {

// What a front end decides for the dialog before it starts.
struct DialogOptions {
    DialogOptions() = default;
    explicit DialogOptions(std::wstring start, std::wstring privateWork = {})
        : startDir(std::move(start)), privateWorkDir(std::move(privateWork)) {}
    // What the windows run the dialog with.
    static DialogOptions ForWindow(std::wstring start) {
        DialogOptions options(std::move(start));
        options.interactive = true;
        return options;
    }

    // The directory current at start-up, where ffmpeg is looked for first.
    std::wstring startDir;
    // When set, the directory for the converter script and the converter log in place of
    // the work directory: the command line's runs keep them out of the user's folders.
    std::wstring privateWorkDir;
    // A window a user clicks (not the command line): CONVERT asks before it replaces an
    // existing destination, and clicks that come while the button changes its meaning
    // are ignored.
    bool interactive = false;
    // ffmpeg writes a hidden partial file beside the destination, which takes the
    // destination's place only once converted (the command line, which a batch system may
    // kill outright): the destination never holds a cut-short output. A window's converter
    // writes the destination itself, as its script says.
    bool partialOutput = false;
};

class CVexloDlg {
public:
    CVexloDlg(DialogWindow& window, Services services, DialogOptions options = {});
    ~CVexloDlg();
    CVexloDlg(const CVexloDlg&) = delete;
    CVexloDlg& operator=(const CVexloDlg&) = delete;

    // After the front end has created the controls and filled the bit-rate list.
    bool OnInitDialog();

    // CONVERT, which is STOP while a run is in progress.
    void OnBnClickedConvert();
    // What CONVERT does with the two boxes' texts, for these: a queue's file. With
    // `replaceAnswered` the user has already said yes to replacing the destination.
    void ConvertFile(const std::wstring& sourceText, const std::wstring& destinationText,
                     bool replaceAnswered = false);
    // The window is about to close: false to keep it open. During a run the user decides
    // whether the run stops or goes on in the background.
    bool OnClose();
    void OnBnClickedBrowseSource() { BrowseFile(true); }
    void OnBnClickedBrowseDest() { BrowseFile(false); }
    void OnTimer(unsigned id);

    void AppendLog(const std::wstring& text, bool newLine);
    void InterpretLogLine(const std::wstring& line);
    void ShowProgressPosition();
    void UpdateConvertButton();
    void BrowseFile(bool source);

    // A file given to the program to open ("Open with"): the source, with a destination
    // of the same name and ".ts" beside it.
    void OpenWith(const std::wstring& source);
    // A file dropped on the window: onto the destination box it becomes the destination
    // (".ts" appended as the chooser does), anywhere else the source.
    void OnDropFile(int controlId, const std::wstring& path);
    // Several files at once (dropped, chosen, given to open) go to the handler, a queue;
    // one goes where it goes today. Without a handler the source chooser takes one file.
    void SetSeveralFilesHandler(std::function<void(const std::vector<std::wstring>&)> handler) {
        m_onSeveralFiles = std::move(handler);
    }
    void OnDropFiles(int controlId, const std::vector<std::wstring>& paths);
    void OpenWith(const std::vector<std::wstring>& sources);

    // The input watch's rule: a source is named and the destination ends in ".ts".
    bool InputsQualify() const;

    // The converter has ended: the rest of its log is read and the run finished now,
    // instead of at the next tick of the monitor's timers.
    void OnConverterExited();
    // Waits until the converter of the run in progress has ended or `deadline` has come;
    // true when it has ended. For a loop without a window system's events.
    bool WaitForConverter(std::chrono::steady_clock::time_point deadline);

    // From CONVERT's launch until the converter has ended and its log has been read.
    bool IsRunInProgress() const { return m_converter != nullptr; }
    // CONVERT has just changed its meaning: a click now is not meant for the new one.
    bool IgnoresClicks() const { return m_clicksIgnored; }
    // How the last CONVERT ended; empty while a run is in progress or before the first.
    const std::optional<RunOutcome>& LastOutcome() const { return m_lastOutcome; }
    void SetRunEndedCallback(std::function<void(const RunOutcome&)> callback) {
        m_onRunEnded = std::move(callback);
    }
    // Stops a run in progress and removes what it leaves unfinished: the converter
    // script, the converter log and the output this run's ffmpeg had begun. A converter
    // that had ended already gives its own outcome.
    void StopRun();

    // Where the run in progress, or the last one, stands: the record the front end was
    // last handed.
    const Progress& CurrentProgress() const { return m_progress; }
    // The run's converter log and script, once CONVERT has formed them.
    const std::wstring& LogPath() const { return m_strLogPath; }
    const std::wstring& ScriptPath() const { return m_strScriptPath; }
    // The destination ffmpeg writes, as the last CONVERT formed it.
    const std::wstring& OutputPath() const { return m_strOutputPath; }
    // The monitor's retries waiting for the log, and its quiet ticks while following it.
    std::int32_t RetryCount() const { return m_nRetry; }
    bool IsLogOpen() const { return m_logFile.IsOpen(); }

private:
    // The status line's time before ffmpeg's first report.
    static constexpr const wchar_t* kNoTime = L"00:00:00.00";

    // The source can be read, and the script and the destination can be made in their
    // folders: the refusal, if any.
    std::optional<RunOutcome> CheckPlaces(const JobPaths& job);
    // The checks that keep a click from losing anything of the user's: the refusal, if any.
    std::optional<RunOutcome> CheckRequest(const std::wstring& source, const std::wstring& output);
    std::optional<RunOutcome> CheckReplaceable(const std::wstring& path, ReplacedFile kind);
    // Takes the work directory and puts the run's own new script and log there.
    std::optional<RunOutcome> PrepareRunFiles(const std::wstring& workDirectory,
                                              const std::string& script);
    // False when the user would rather keep the existing destination.
    bool ConfirmReplaceDestination();
    void Refuse(const std::wstring& message);
    void StartShowingRun();
    // Clicks on CONVERT are ignored until TIMER_CLICK_GUARD fires (in a window only).
    void IgnoreClicksAWhile();

    // One progress report: the part of a log line up to a carriage return.
    void InterpretReport(std::wstring_view report);
    void OnWatchTick();
    void OnWaitLogTick();
    void OnReadLogTick();
    // Opens the converter log, only when it is the file this run created.
    bool OpenLog();
    // Every line available now; after the converter's end also the bytes held back.
    LineRead ReadLines(bool final);
    void ShowLogText(const std::wstring& text, bool ended);
    void ResetProgress();
    RunOutcome OutcomeOf(const ConverterExit& exit);
    // Removes the output when this run's ffmpeg created or changed it: a file that was
    // there before and that ffmpeg had not opened yet, a device or a pipe stay. True when
    // what went held something ffmpeg wrote, which the user is told.
    bool RemoveOwnOutput();
    bool RemoveDestinationItMade();
    void KeepTail(const std::wstring& line, bool ended);
    // What ffmpeg writes: the partial output, or else the destination.
    const std::wstring& WrittenPath() const {
        return m_strPartialPath.empty() ? m_strOutputPath : m_strPartialPath;
    }
    // Makes the run's new, empty partial output, after a leftover of the user's own from a
    // run killed outright has gone.
    std::optional<RunOutcome> MakePartialOutput();
    // A converted run's partial output takes the destination's place: the system's words
    // for a failure, empty when done (or when there is none).
    std::wstring PlacePartialOutput();
    void Finish(const ConverterExit& exit);
    void EndRun(RunOutcome outcome);
    void ClearLogPane();
    // The run's own files go; a file that cannot be removed stays and is not reported.
    void RemoveRunFiles();

    // State shared by the behaviours.
    std::wstring m_strStartDir;
    std::wstring m_strLogPath;
    std::wstring m_strScriptPath;
    LogReader m_logFile;
    std::int32_t m_nRetry = 0;
    // The destination ffmpeg writes and the source it reads, as the job paths formed them.
    std::wstring m_strOutputPath;
    std::wstring m_strSourcePath;
    std::wstring m_strPrivateWorkDir;
    bool m_interactive = false;
    bool m_clicksIgnored = false;
    bool m_partialOutput = false;
    // The hidden file ffmpeg writes in place of the destination, when it writes one.
    std::wstring m_strPartialPath;
    FileIdentity m_partialIdentity;

    DialogWindow& m_window;
    Services m_services;
    std::unique_ptr<RunLock> m_runLock;
    std::unique_ptr<RunLock> m_destinationLock;
    std::unique_ptr<RunLock> m_partialLock;
    std::unique_ptr<ConverterRun> m_converter;
    FileIdentity m_scriptIdentity;
    FileIdentity m_logIdentity;
    std::optional<FileStamp> m_outputBefore;
    // The destination the run's lock made, when there was none: only that very file is the
    // run's to remove (the name may lead to another run's output by the end).
    std::optional<FileIdentity> m_outputMade;
    LineLengthCap m_paneLine;
    // The duration, the media time and the speed ffmpeg last reported in this run.
    Progress m_progress;
    std::optional<RunOutcome> m_lastOutcome;
    std::function<void(const RunOutcome&)> m_onRunEnded;
    std::function<void(const std::vector<std::wstring>&)> m_onSeveralFiles;
    // ffmpeg's last lines in this run, for the outcome of a failure.
    std::deque<std::wstring> m_tail;
    bool m_tailLineOpen = false;
};

}  // namespace vexlo
