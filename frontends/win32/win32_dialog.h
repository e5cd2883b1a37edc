// The main dialog on Windows: the template IDD_VEXLO_DIALOG from the resource script,
// run by the system's dialog manager. Clicks and timer ticks go to the dialog's logic,
// which reaches the controls back through DialogWindow.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dialog/dialog_layout.h"
#include "core/dialog/dialog_window.h"
#include "core/dialog/file_queue.h"
#include "core/dialog/vexlo_dlg.h"
#include "core/dialog/window_title.h"
#include "frontends/win32/win32_api.h"

struct ITaskbarList3;
struct IAccPropServices;

namespace vexlo {

// Runs a file chooser owned by `owner`: the full path of each file (or folder) chosen,
// none when cancelled. Only a request for `multiple` files may answer more than one.
using FileChooser =
    std::function<std::vector<std::wstring>(HWND owner, const ChooserRequest& request)>;

// The system's file chooser: the newer style where the system has it, else the classic one.
std::vector<std::wstring> RunSystemFileChooser(HWND owner, const ChooserRequest& request);
// A filter's patterns as the choosers take them: "*.avi;*.mp4".
std::wstring PatternList(const ChooserFilter& filter);
// The classic chooser's filter: each name and its patterns, each ending in a null, and the
// whole in one more.
std::wstring ClassicFilter(const ChooserRequest& request);
// What the classic chooser leaves in its buffer: one full path, or with several files the
// folder and then each name, every part ending in a null and the whole in one more.
std::vector<std::wstring> SplitChosenFiles(const wchar_t* buffer, std::size_t size);

// Asks for the user's attention for `window`, which is not the active one.
using AttentionRequest = std::function<void(HWND window)>;
// The system's way: the caption and the taskbar button flash until the window is active.
void FlashUntilActive(HWND window);

// Tells the desktop how a run or a queue ended, for `window`, which is not the active one.
using DesktopNotification =
    std::function<void(HWND window, const std::wstring& summary, const std::wstring& body)>;
// The system's way: a notification from an icon of the window in the taskbar's
// notification area, which stays until the window closes.
void NotifyFromTray(HWND window, const std::wstring& summary, const std::wstring& body);
void RemoveTrayIcon(HWND window);
// Shows the folder of the file `path` in Explorer with the file selected.
using FolderShower = std::function<bool(const std::wstring& path)>;
bool SelectInExplorer(const std::wstring& path);

class Win32Dialog : public DialogWindow {
public:
    // The commands of the log pane's context menu.
    static constexpr int kPaneMenuCopy = 0x8101;
    static constexpr int kPaneMenuSelectAll = 0x8102;
    // Posted when the converter has ended.
    static constexpr UINT kConverterExitedMessage = WM_APP + 1;
    // The text without size that tells a screen reader how a run ended.
    static constexpr int kOutcomeNoticeId = 0x8110;

    Win32Dialog(Services services, std::wstring startDir,
                FileChooser chooser = RunSystemFileChooser);
    ~Win32Dialog() override;
    Win32Dialog(const Win32Dialog&) = delete;
    Win32Dialog& operator=(const Win32Dialog&) = delete;

    // The files to open once the window is there (Vexlo.exe FILE..., "Open with"): one
    // fills the boxes, several are queued.
    void OpenOnShow(std::vector<std::wstring> files) { m_openWith = std::move(files); }
    // Runs the dialog modally and returns when it has closed (IDCANCEL), or -1 when it
    // could not be created.
    INT_PTR DoModal(HWND owner = nullptr);
    // The window while it exists; null before and after.
    HWND Handle() const { return m_hWnd; }
    CVexloDlg& Logic() { return m_dlg; }
    FileQueue& Queue() { return m_dlg.Queue(); }
    // How a run that ends behind another window asks for attention (FlashUntilActive
    // unless a test replaces it).
    void SetAttentionRequest(AttentionRequest request) { m_attention = std::move(request); }
    // How such a run also tells the desktop (NotifyFromTray unless a test replaces it).
    void SetDesktopNotification(DesktopNotification notify) { m_notify = std::move(notify); }
    // How "Open folder" shows the converted file (SelectInExplorer unless replaced).
    void SetFolderShower(FolderShower show) { m_showFolder = std::move(show); }

    // DialogWindow
    std::wstring GetItemText(int id) const override;
    void SetItemText(int id, const std::wstring& text) override;
    void EnableItem(int id, bool enable) override;
    void SetFocusTo(int id) override;
    int GetCurSel(int id) const override;
    void SetCurSel(int id, int index) override;
    void SetListItems(int id, const std::vector<std::wstring>& items) override;
    void ShowInFolder(const std::wstring& path) override;
    void ShowProgress(const Progress& progress) override;
    void SetPaneBackgroundBlack(int id) override;
    void SetSelectionColourWhite(int id) override;
    void ReplaceSelection(int id, const std::wstring& text) override;
    void SetSelection(int id, int start, int end) override;
    void ClearSelection(int id) override;
    PaneRange GetSelection(int id) const override;
    void RestoreSelection(int id, const PaneRange& range) override;
    int GetTextLength(int id) const override;
    void SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override;
    void WatchConverterExit(int descriptor, void* handle) override;
    std::wstring RunFileChooser(const ChooserRequest& request) override;
    bool ConfirmReplace(const std::wstring& path) override;
    CloseAnswer AskCloseDuringRun() override;
    std::vector<std::wstring> RunFilesChooser(const ChooserRequest& request) override;
    void ShowQueuePosition(const std::optional<QueuePosition>& position) override;
    GoOnAnswer AskGoOnAfterStop(std::size_t remaining) override;
    ExistingAnswer AskReplaceExisting(const std::vector<std::wstring>& destinations) override;
    SubfolderAnswer AskIncludeSubfolders(std::size_t here, std::size_t below) override;
    void QueueEnded(const std::wstring& summary) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnCommand(int id, int code);
    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }

    // How the window fits the desktop (win32_desktop.cpp): files dropped on it, the
    // progress in its title and on its taskbar button, attention at a run's end.
    void OnDropFiles(HDROP drop);
    void OnTaskbarButtonCreated();
    void ShowProgressOutside(const Progress& progress);
    // The title and the request for attention for `state`, completed with what the window
    // knows; with attention, the desktop is told `told` (its first line as the summary).
    void ShowTitle(TitleState state, const std::wstring& told = {});
    void OnRunEnded(const RunOutcome& outcome);
    // The log pane's context menu (win32_desktop.cpp): Copy and Select All.
    void OnPaneContextMenu(HWND pane, LPARAM where);
    void OnPaneMenuCommand(int id);
    // Names for screen readers (win32_accessible.cpp): the "..." buttons, the pane, the
    // progress bar with its value as a percentage, and the labelled controls.
    void NameControls();
    void ShowProgressToScreenReaders(int percent);
    // The end of a run said to a screen reader: the outcome in a live region.
    void AnnounceOutcome(const std::wstring& message);
    void ForgetNames();
    void StopExitWatch();
    static void CALLBACK OnExitSignalled(void* window, BOOLEAN timedOut);

    // The window's size (win32_layout.cpp): each control's place at the template's size is
    // recorded once; a new size moves them from there, and the window is never made
    // smaller than the least size.
    void RecordPlaces();
    void FollowSize(int width, int height);
    void GiveLeastSize(MINMAXINFO& info) const;
    struct Placed {
        HWND item;
        int id;
        PixelRect rect;
    };
    std::vector<Placed> m_placed;
    PixelSize m_templateClient{};

    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    FileChooser m_chooser;
    AttentionRequest m_attention = FlashUntilActive;
    DesktopNotification m_notify = NotifyFromTray;
    FolderShower m_showFolder = SelectInExplorer;
    std::vector<std::wstring> m_openWith;
    // Where a queue stands while it runs, for the title.
    std::optional<QueuePosition> m_position;
    int m_lastSpokenPercent = -1;
    ITaskbarList3* m_taskbar = nullptr;
    IAccPropServices* m_accProps = nullptr;
    HWND m_outcomeNotice = nullptr;
    // The converter's end, watched by the system's thread pool: its own copy of the
    // handle, and the registered wait.
    HANDLE m_exitHandle = nullptr;
    HANDLE m_exitWait = nullptr;
    CVexloDlg m_dlg;
};

// The files that Vexlo.exe opens: its only argument, when that names an existing file;
// with several arguments every one, each converted in turn (one gone by then is said in
// the pane); none otherwise. `arguments` come after the program's own name.
std::vector<std::wstring> FilesToOpen(const std::vector<std::wstring>& arguments,
                                      FileSystem& files);
// The program's arguments after its name, split by the system's rules.
std::vector<std::wstring> ProgramArguments(const wchar_t* commandLine);

// Shrinks the window to the work area of the screen it is on when it is larger, and places
// it in the middle of that area (win32_layout.cpp).
void FitAndCentreInWorkArea(HWND window);

}  // namespace vexlo
