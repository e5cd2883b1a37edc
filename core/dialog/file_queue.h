// The windows' queue: several files converted one after another by the dialog's engine,
// each as CONVERT converts one (the same script, log, checks and messages), the files and
// what became of them held by the runner. It is a part of CVexloDlg, which hands it the
// events that mean something for a queue; the window knows only the dialog.
//
// A queue starts when several files are dropped, chosen or given to open. The source box
// then names them (messages::QueueSourceText) and the destination box holds a folder for
// every NAME.ts, or nothing for NAME.ts beside each source; changing the source box ends
// the queue. CONVERT refuses two sources that would give one destination, asks once about
// destinations that exist, and converts each file in turn; STOP stops the file in hand
// and asks whether to go on; the summary goes into the pane at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dialog/dialog_window.h"
#include "core/queue/runner.h"
#include "platform/services.h"

namespace vexlo {

// The queue's own timer: the next file starts on its tick, once the run before has ended
// and the dialog has finished with it.
inline constexpr unsigned TIMER_QUEUE_NEXT = 4;
inline constexpr unsigned kQueueNextMs = 10;

class CVexloDlg;

class FileQueue {
public:
    FileQueue(CVexloDlg& dlg, DialogWindow& window, Services services);
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    // The dialog's events as far as they concern a queue: true when the queue took it.
    // CONVERT: starts the queued files, or stops the file in hand and asks about the rest.
    bool OnConvert();
    // The destination's "...": a folder for every NAME.ts.
    bool OnBrowseDestination();
    // The window is closing while a queue runs: whether it may.
    bool OnClose();
    // The queue's timer: the next file.
    void OnNextTick();
    // The file in hand has ended; the next is scheduled once the window has heard of it.
    void OnFileEnded(const RunOutcome& outcome);
    void AfterFileEnded();

    // Several files to convert in turn; one file goes to the source box as today.
    void Take(const std::vector<std::wstring>& sources);
    // Before CONVERT: the queued file at `index` (in the list's order) is taken out; the
    // one file left, if so, is then in the boxes as a single file is.
    void Remove(std::size_t index);
    // The list of queued files and its Remove button, usable while files are queued and
    // not yet under way; emptied once the source box names no queue.
    void UpdateList();

    // Files are queued and the source box still names them.
    bool IsQueued() const;
    // From CONVERT on a queue until its summary.
    bool IsRunning() const { return m_running; }
    // What became of each file of the last queue started.
    std::vector<JobRecord> Records() const {
        return m_loaded ? m_runner.Records() : std::vector<JobRecord>{};
    }

private:
    // The source box and the list show the queued files.
    void ShowQueued();
    void Start();
    void StartNext();
    void AfterStop();
    void End();
    void ScheduleNext() { m_window.SetTimer(TIMER_QUEUE_NEXT, kQueueNextMs); }

    CVexloDlg& m_dlg;
    DialogWindow& m_window;
    Services m_services;
    std::vector<std::wstring> m_sources;
    std::wstring m_sourceText;  // what the source box shows for the queue
    bool m_listed = false;      // the list of queued files holds entries
    Runner m_runner;
    // The runner holds the files of a queue that CONVERT started (not of one refused).
    bool m_loaded = false;
    std::size_t m_current = 0;  // the file in hand while running
    bool m_running = false;
    // The file in hand has ended.
    bool m_fileEnded = false;
    // The run's end is handled where it was caused: STOP, closing the window.
    bool m_holdNext = false;
};

}  // namespace vexlo
