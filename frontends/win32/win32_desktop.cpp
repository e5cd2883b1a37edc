// How the Windows dialog fits the desktop: the files it is started on, files dropped on
// it, the progress (and where a queue stands) in its title and on its taskbar button,
// attention when a run or a queue ends behind another window, and the log pane's menu.
#include "frontends/win32/win32_api.h"
// After the system's types:
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <iterator>

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"
#include "core/dialog/window_title.h"
#include "core/monitor/progress.h"
#include "core/queue/jobs.h"
#include "frontends/win32/win32_dialog.h"

namespace vexlo {

std::vector<std::wstring> ProgramArguments(const wchar_t* commandLine) {
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(commandLine, &count);
    if (split == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(split[i]);
    LocalFree(split);
    return arguments;
}

// As `vexlo FILE...` on Linux; a GUI program has no console to print a usage error on, so
// one argument that names no file opens the window as it is. Several are what "Open with"
// passes for a multi-selection: the queue says of each file gone by its turn that it is.
std::vector<std::wstring> FilesToOpen(const std::vector<std::wstring>& arguments,
                                      FileSystem& files) {
    if (arguments.size() == 1) {
        if (arguments.front().empty() || !files.ReadHead(arguments.front(), 0).exists) return {};
        return arguments;
    }
    std::vector<std::wstring> named;
    for (const std::wstring& argument : arguments) {
        if (!argument.empty()) named.push_back(argument);
    }
    return named;
}

// The drop comes to the dialog: the edit boxes do not take files themselves, and the
// log pane registers no drop target of its own without OLE. The point says which
// control the file was dropped on; several files are a queue wherever they land.
void Win32Dialog::OnDropFiles(HDROP drop) {
    POINT point{};
    const bool inClient = DragQueryPoint(drop, &point) != FALSE;
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
        if (!path.empty()) paths.push_back(std::move(path));
    }
    DragFinish(drop);
    if (paths.empty()) return;
    const HWND target =
        inClient ? ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE) : nullptr;
    const int id = target && target != m_hWnd && GetDlgCtrlID(target) == IDC_EDIT_DEST
                       ? IDC_EDIT_DEST
                       : IDC_EDIT_SOURCE;
    m_dlg.OnDropFiles(id, paths);
}

void Win32Dialog::OnTaskbarButtonCreated() {
    if (m_taskbar != nullptr) return;
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar)))) {
        return;
    }
    if (FAILED(taskbar->HrInit())) {
        taskbar->Release();
        return;
    }
    m_taskbar = taskbar;
    ShowProgressOutside(m_dlg.CurrentProgress());
}

// The core says what the title reads and whether to ask for attention; the window only
// adds what it alone knows (whether it is in front) and draws.
void Win32Dialog::ShowTitle(TitleState state, const std::wstring& told) {
    if (!m_hWnd) return;
    state.running = m_dlg.IsRunInProgress();
    state.position = m_position;
    state.queueRunning = m_dlg.Queue().IsRunning();
    state.inFront = GetForegroundWindow() == m_hWnd;
    const WindowTitle title = TitleFor(state);
    SetWindowTextW(m_hWnd, title.text.c_str());
    if (!title.askForAttention) return;
    if (m_attention) m_attention(m_hWnd);
    if (told.empty() || !m_notify) return;
    const std::size_t cut = told.find(L'\n');
    m_notify(m_hWnd, told.substr(0, cut), cut == std::wstring::npos ? L"" : told.substr(cut + 1));
}

void NotifyFromTray(HWND window, const std::wstring& summary, const std::wstring& body) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
    icon.hIcon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    const std::wstring tip = DialogCaption();
    tip.copy(icon.szTip, std::size(icon.szTip) - 1);
    summary.copy(icon.szInfoTitle, std::size(icon.szInfoTitle) - 1);
    body.copy(icon.szInfo, std::size(icon.szInfo) - 1);
    icon.dwInfoFlags = NIIF_INFO;
    // Modified when it is there from an earlier run, added otherwise.
    if (!Shell_NotifyIconW(NIM_MODIFY, &icon)) Shell_NotifyIconW(NIM_ADD, &icon);
}

void RemoveTrayIcon(HWND window) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    Shell_NotifyIconW(NIM_DELETE, &icon);
}

// The folder opens with the file selected; false when the shell opens none (a name it
// cannot parse, no Explorer).
bool SelectInExplorer(const std::wstring& path) {
    const PIDLIST_ABSOLUTE item = ILCreateFromPathW(path.c_str());
    if (item == nullptr) return false;
    const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    return SUCCEEDED(shown);
}

void Win32Dialog::ShowInFolder(const std::wstring& path) {
    if (m_showFolder && !m_showFolder(path)) m_dlg.OnFolderNotShown();
}

// During a run the title starts with the percentage and the taskbar button shows it.
void Win32Dialog::ShowProgressOutside(const Progress& progress) {
    const int percent = progress.Percent();
    ShowProgressToScreenReaders(percent);
    TitleState state;
    state.percent = percent;
    ShowTitle(state);
    if (m_hWnd && m_taskbar != nullptr && m_dlg.IsRunInProgress()) {
        m_taskbar->SetProgressState(m_hWnd, TBPF_NORMAL);
        m_taskbar->SetProgressValue(m_hWnd, static_cast<ULONGLONG>(progress.Steps()),
                                    kProgressSteps);
    }
}

void FlashUntilActive(HWND window) {
    FLASHWINFO flash{sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
}

void Win32Dialog::OnRunEnded(const RunOutcome& outcome) {
    if (!m_hWnd) return;
    const std::wstring spoken =
        SpokenRunOutcome(outcome, m_position ? m_position->name : L"", m_dlg.SavedLine());
    AnnounceOutcome(spoken);
    if (m_taskbar != nullptr) m_taskbar->SetProgressState(m_hWnd, TBPF_NOPROGRESS);
    // The queue's file in hand has ended; the next one shows its own place.
    m_position.reset();
    TitleState state;
    state.ended = TitleState::Ended::Run;
    // A desktop notification says what a screen reader hears.
    ShowTitle(state, spoken);
}

// Shown in the title from the file's start, before ffmpeg has said anything, as the
// Qt window does.
void Win32Dialog::ShowQueuePosition(const std::optional<QueuePosition>& position) {
    m_position = position;
    ShowTitle({});
}

void Win32Dialog::QueueEnded(const std::wstring& summary) {
    if (m_hWnd) AnnounceOutcome(summary);
    TitleState state;
    state.ended = TitleState::Ended::Queue;
    ShowTitle(state, summary);
}

// The rich-edit control shows no menu of its own; this one matches the Qt window's.
// From the keyboard (Shift+F10, the menu key) the place is -1, -1: the menu opens at the
// pane's top left corner.
void Win32Dialog::OnPaneContextMenu(HWND pane, LPARAM where) {
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (where == -1) {
        point = {0, 0};
        ClientToScreen(pane, &point);
    }
    CHARRANGE selection{};
    SendMessageW(pane, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    // Each entry with its key after a tab, as the system's menus show it.
    const std::wstring copy = std::wstring(messages::kPaneCopy) + L"\tCtrl+C";
    const std::wstring selectAll = std::wstring(messages::kPaneSelectAll) + L"\tCtrl+A";
    AppendMenuW(menu, MF_STRING | (selection.cpMin == selection.cpMax ? MF_GRAYED : 0),
                kPaneMenuCopy, copy.c_str());
    AppendMenuW(menu, MF_STRING, kPaneMenuSelectAll, selectAll.c_str());
    // The choice comes back as a WM_COMMAND from the menu.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void Win32Dialog::OnPaneMenuCommand(int id) {
    const HWND pane = Item(IDC_LOG);
    if (id == kPaneMenuCopy) SendMessageW(pane, WM_COPY, 0, 0);
    if (id == kPaneMenuSelectAll) SendMessageW(pane, EM_SETSEL, 0, -1);
}

}  // namespace vexlo
