// The window system as the dialog's logic sees it: controls reached by id, the log
// pane's rich-text operations, the dialog's timers and the file chooser. Each front end
// implements it; the logic never names a toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/monitor/progress.h"

namespace vexlo {

// A file-type choice of a chooser: its name and its patterns ("*.mp4"); "*.*" is every file.
struct ChooserFilter {
    std::wstring name;
    std::vector<std::wstring> patterns;
};

struct ChooserRequest {
    bool save = false;  // a save chooser, else an open chooser
    std::wstring title;
    // In the order offered; the first is in force when the chooser opens.
    std::vector<ChooserFilter> filters;
    bool confirmOverwrite = true;
    // Where the chooser opens and the name it suggests; empty for the toolkit's default.
    std::wstring initialDirectory;
    std::wstring initialName;
    // An open chooser that takes several files at once.
    bool multiple = false;
    // A chooser of a folder, not of a file.
    bool folder = false;
};

// The log pane's selection in its own positions, start <= end. `caretAtStart` marks one
// made upwards, its caret at the start and its anchor at the end (a reader's Shift+Down
// then gives back lines from the start), where the window can tell.
struct PaneRange {
    int start = 0;
    int end = 0;
    bool caretAtStart = false;
};

// What the user wants when the window is closed while a conversion runs.
enum class CloseAnswer { StopConversion, LetItFinish, KeepWindowOpen };

// A queue of files: after STOP, whether the files not yet converted still are.
enum class GoOnAnswer { GoOn, DropRest };
// A queue whose destinations exist in part: asked once for the whole queue.
enum class ExistingAnswer { ReplaceAll, SkipExisting, Cancel };

// A folder whose sub-folders hold videos too: whether those are queued as well.
enum class SubfolderAnswer { Include, OnlyThisFolder, Cancel };

// Where a queue stands: the file in hand, counted from 1, of `count`, by its shown name.
struct QueuePosition {
    std::size_t number = 0;
    std::size_t count = 0;
    std::wstring name;
};

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    virtual std::wstring GetItemText(int id) const = 0;
    virtual void SetItemText(int id, const std::wstring& text) = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual void SetFocusTo(int id) = 0;

    // The bit-rate list: the 0-based selection, -1 when no entry is selected.
    virtual int GetCurSel(int id) const = 0;
    virtual void SetCurSel(int id, int index) = 0;

    // Where the run stands, after each progress report and at the run's start and end:
    // the bar (IDC_PROGRESS) shows `progress.Steps()` of kProgressSteps, and a front end
    // shows the rest of the record wherever it shows progress.
    virtual void ShowProgress(const Progress& progress) = 0;

    // The log pane. Selections use the rich-edit convention: (0, -1) selects everything,
    // (-1, -1) leaves an empty selection at the end and brings the end into view.
    virtual void SetPaneBackgroundBlack(int id) = 0;
    virtual void SetSelectionColourWhite(int id) = 0;
    virtual void ReplaceSelection(int id, const std::wstring& text) = 0;
    virtual void SetSelection(int id, int start, int end) = 0;
    virtual void ClearSelection(int id) = 0;
    // The selection as it is (a caret is an empty one), and the length of the text, both
    // in the positions SetSelection takes.
    virtual PaneRange GetSelection(int id) const = 0;
    virtual int GetTextLength(int id) const = 0;
    // A selection as GetSelection gave it, made again in its direction; the view stays.
    virtual void RestoreSelection(int id, const PaneRange& range) = 0;

    // One-shot use of the dialog's timers; intervals below 10 ms become 10 ms.
    virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void KillTimer(unsigned id) = 0;

    // From CONVERT until the run's end: a descriptor that becomes readable, or a system
    // handle that is signalled, once the converter has ended; -1 and null when there is
    // none (any more). A front end that can watch one calls CVexloDlg::OnConverterExited
    // then, so that the run ends when ffmpeg ends; one that cannot leaves it to the
    // timers, which find the end a little later.
    virtual void WatchConverterExit(int /*descriptor*/, void* /*handle*/) {}

    // The list of queued files (IDC_QUEUE_FILES): its entries, none to empty it.
    virtual void SetListItems(int /*id*/, const std::vector<std::wstring>& /*items*/) {}
    // Shows the folder holding the file `path` in the desktop's file manager, the file
    // selected where the file manager can.
    virtual void ShowInFolder(const std::wstring& /*path*/) {}

    // Runs the platform's file chooser modally; the full path, or empty when cancelled.
    virtual std::wstring RunFileChooser(const ChooserRequest& request) = 0;

    // Questions asked modally. Whether to replace the existing file `path` (the text to
    // show is messages::ReplaceQuestion); what to do with a run when the window closes.
    virtual bool ConfirmReplace(const std::wstring& path) = 0;
    virtual CloseAnswer AskCloseDuringRun() = 0;

    // A queue of files. A window that offers none keeps these defaults: its chooser takes
    // one file, and nothing is replaced or converted without the user's yes.
    //
    // The open chooser with `request.multiple`: every file chosen, none when cancelled.
    virtual std::vector<std::wstring> RunFilesChooser(const ChooserRequest& request) {
        std::wstring path = RunFileChooser(request);
        if (path.empty()) return {};
        return {std::move(path)};
    }
    // Where the queue stands, at each file's start (also the window's title, say); none
    // once the queue has ended (the text is messages::QueuePosition).
    virtual void ShowQueuePosition(const std::optional<QueuePosition>& /*position*/) {}
    // STOP stopped the file in hand; `remaining` files are still to come
    // (messages::GoOnQuestion, kGoOn, kDropRest).
    virtual GoOnAnswer AskGoOnAfterStop(std::size_t /*remaining*/) { return GoOnAnswer::DropRest; }
    // Before a queue starts, the destinations that exist (messages::ExistingQuestion,
    // kReplaceAll, kSkipExisting).
    virtual ExistingAnswer AskReplaceExisting(const std::vector<std::wstring>& /*destinations*/) {
        return ExistingAnswer::Cancel;
    }
    // Folders dropped, chosen or given to open hold `here` videos themselves and `below` in
    // their sub-folders (messages::SubfoldersQuestion, kIncludeSubfolders, kOnlyThisFolder).
    // A window that does not ask takes what the folder itself holds.
    virtual SubfolderAnswer AskIncludeSubfolders(std::size_t /*here*/, std::size_t /*below*/) {
        return SubfolderAnswer::OnlyThisFolder;
    }
    // The queue has ended, its summary is in the pane (`summary`, to be announced as a run's
    // outcome is): a window behind another asks for attention.
    virtual void QueueEnded(const std::wstring& /*summary*/) {}
};

}  // namespace vexlo
