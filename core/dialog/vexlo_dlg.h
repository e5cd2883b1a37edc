// The main dialog: CONVERT, the input watch, the log pane's append, the file choosers,
// "Open with" and dropped files, over a DialogWindow that each front end provides. The
// run itself is the conversion engine's (core/engine): the dialog starts and stops it
// and renders its events into the controls. Its bodies: dlg_startup.cpp (start-up, the
// pane's append, the choosers, "Open with" and dropped files), dlg_run.cpp (CONVERT,
// STOP, the timers, closing during a run, and the engine's events).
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
#include "core/dialog/control_ids.h"
#include "core/dialog/dialog_window.h"
#include "core/dialog/file_queue.h"
#include "core/engine/conversion.h"
#include "core/monitor/line_cap.h"
#include "platform/services.h"

namespace vexlo {

// What a front end decides for the dialog before it starts.
struct DialogOptions {
    DialogOptions() = default;
    explicit DialogOptions(std::wstring start) : startDir(std::move(start)) {}
    // What the windows run the dialog with.
    static DialogOptions ForWindow(std::wstring start) {
        DialogOptions options(std::move(start));
        options.interactive = true;
        return options;
    }

    // The directory current at start-up, where ffmpeg is looked for first.
    std::wstring startDir;
    // A window a user clicks (not a test's): CONVERT asks before it replaces an existing
    // destination, clicks that come while the button changes its meaning are ignored, and
    // the source chooser takes several files, as a queue.
    bool interactive = false;
};

class CVexloDlg : private EngineHost {
public:
    CVexloDlg(DialogWindow& window, Services services, DialogOptions options = {});
    ~CVexloDlg() override;
    CVexloDlg(const CVexloDlg&) = delete;
    CVexloDlg& operator=(const CVexloDlg&) = delete;

    // After the front end has created the controls and filled the bit-rate list.
    bool OnInitDialog();

    // CONVERT, which is STOP while a run is in progress; with files queued, the queue's.
    void OnBnClickedConvert();
    // What CONVERT does with the two boxes' texts, for these: a queue's file. With
    // `replaceAnswered` the user has already said yes to replacing the destination.
    void ConvertFile(const std::wstring& sourceText, const std::wstring& destinationText,
                     bool replaceAnswered = false);
    // The window is about to close: false to keep it open. During a run the user decides
    // whether the run stops or goes on in the background.
    bool OnClose();
    void OnBnClickedBrowseSource() { BrowseFile(true); }
    void OnBnClickedBrowseDest();
    // "Folder...": a folder chosen, whose videos are queued as a dropped folder's are.
    void OnBnClickedBrowseFolder();
    // The folder of the file the last run converted, shown by the desktop.
    void OnBnClickedOpenFolder();
    // The window could not show the converted file's folder (no file manager, no program
    // for folders): the pane says so, with the folder to open by hand.
    void OnFolderNotShown();
    // The file chosen in the list of queued files is taken out of the queue.
    void OnBnClickedRemoveQueued();
    void OnTimer(unsigned id);

    void AppendLog(const std::wstring& text, bool newLine);
    void ShowProgressPosition();
    void UpdateConvertButton();
    void BrowseFile(bool source);

    // A file given to the program to open ("Open with"): the source, with a destination
    // of the same name and ".ts" beside it.
    void OpenWith(const std::wstring& source);
    // A file dropped on the window: onto the destination box it becomes the destination
    // (".ts" appended as the chooser does), anywhere else the source (with NAME.ts beside
    // it as the destination when none is given).
    void OnDropFile(int controlId, const std::wstring& path);
    // Several files at once (dropped, chosen, given to open) become a queue; one goes
    // where it goes today. A folder among them stands for the videos in it (dlg_folders.cpp);
    // one folder dropped onto the destination box is where the NAME.ts files go, when the
    // source box names a file or a queue.
    void OnDropFiles(int controlId, const std::vector<std::wstring>& paths);
    void OpenWith(const std::vector<std::wstring>& sources);

    // The input watch's rule: a source is named and the destination ends in ".ts".
    bool InputsQualify() const;

    // The queue of several files, part of the dialog.
    FileQueue& Queue() { return m_queue; }
    const FileQueue& Queue() const { return m_queue; }

    // The converter has ended: the run ends now, not at the next tick.
    void OnConverterExited() { m_engine.OnConverterExited(); }

    // From CONVERT's launch until the converter has ended and its log has been read.
    bool IsRunInProgress() const { return m_engine.IsRunning(); }
    // CONVERT has just changed its meaning: a click now is not meant for the new one.
    bool IgnoresClicks() const { return m_clicksIgnored; }
    // How the last CONVERT ended; empty while a run is in progress or before the first.
    const std::optional<RunOutcome>& LastOutcome() const { return m_engine.LastOutcome(); }
    void SetRunEndedCallback(std::function<void(const RunOutcome&)> callback) {
        m_onRunEnded = std::move(callback);
    }
    // STOP: the run in progress stops, and what it leaves unfinished goes.
    void StopRun() { m_engine.Stop(); }

    // The engine that runs the dialog's conversions, for what the dialog does not show.
    const ConversionEngine& Engine() const { return m_engine; }
    ConversionEngine& Engine() { return m_engine; }
    const Progress& CurrentProgress() const { return m_engine.CurrentProgress(); }
    const std::wstring& LogPath() const { return m_engine.LogPath(); }
    const std::wstring& ScriptPath() const { return m_engine.ScriptPath(); }
    const std::wstring& OutputPath() const { return m_engine.OutputPath(); }
    // The full path of the file the last run converted; empty when it converted none.
    const std::wstring& SavedPath() const { return m_strSavedPath; }
    // What the pane says of it: its full path and size.
    const std::wstring& SavedLine() const { return m_strSavedLine; }
    std::int32_t RetryCount() const { return m_engine.RetryCount(); }
    bool IsLogOpen() const { return m_engine.IsLogOpen(); }

private:
    friend class FileQueue;

    // CONVERT for one file: STOP during a run, else the boxes' files converted.
    void ClickConvert();
    // OnClose for the run in progress alone.
    bool CloseRun();
    // A source chosen or dropped: the destination box, if empty, gets NAME.ts beside it.
    void TakeSource(const std::wstring& path);
    // Folders (dlg_folders.cpp). `paths` with each folder among them replaced by its videos,
    // the sub-folders' too if the user wants them; none when the user cancelled or nothing
    // is left (the pane says so). `expanded` tells whether a folder was among them.
    std::optional<std::vector<std::wstring>> WithFolderVideos(
        const std::vector<std::wstring>& paths, bool& expanded);
    bool IsFolder(const std::wstring& path) const;
    // A folder dropped onto the destination box: false when it is no destination here.
    bool TakeDestinationFolder(const std::wstring& folder);

    // The engine's host: its timers on the window, its events into the controls.
    void SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override;
    void WatchConverterExit(int descriptor, void* handle) override;
    bool ConfirmReplace(const std::wstring& path) override;
    void Notice(const std::wstring& text) override;
    void Started() override;
    void ConverterText(const std::wstring& text, bool ended) override;
    void Progressed(const Progress& progress) override;
    void Ended(const RunOutcome& outcome) override;

    // CONVERT becomes STOP; QUIT waits for the run's end.
    void StartShowingRun();
    // Clicks on CONVERT are ignored until TIMER_CLICK_GUARD fires (in a window only).
    void IgnoreClicksAWhile();
    void OnWatchTick();
    void OnWaitLogTick();
    void ClearLogPane();
    // The status line and the bar empty, as before a first run.
    void ShowNoFigures();

    std::wstring m_strStartDir;
    std::wstring m_strSavedPath;
    std::wstring m_strSavedLine;
    bool m_interactive = false;
    bool m_clicksIgnored = false;
    // From the engine's Started to its Ended: the buttons show a run.
    bool m_runShown = false;
    DialogWindow& m_window;
    Services m_services;
    LineLengthCap m_paneLine;
    std::function<void(const RunOutcome&)> m_onRunEnded;
    FileQueue m_queue;
    // Last, so that it goes first: its destructor may still tell its host nothing more.
    ConversionEngine m_engine;
};

}  // namespace vexlo
