#include "frontends/win32/win32_dialog.h"

#include <shobjidl.h>

#include <algorithm>
#include <utility>

#include "core/common/messages.h"
#include "core/convert/bit_rates.h"
#include "core/dialog/dialog_template.h"
#include "frontends/win32/resource.h"

namespace vexlo {
namespace {

// The pane takes a whole converter log: the control's default would cut it at 32,767
// characters without a word.
constexpr LPARAM kPaneTextLimit = 0x7FFFFFFE;

// Sent by the shell once the window's taskbar button exists.
UINT TaskbarButtonCreated() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

}  // namespace

Win32Dialog::Win32Dialog(Services services, std::wstring startDir, FileChooser chooser)
    : m_chooser(std::move(chooser)),
      m_dlg(*this, services, DialogOptions::ForWindow(std::move(startDir))) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    m_hSmallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    // The queue hears of each run's end first, and hands it on.
    m_dlg.SetRunEndedCallback([this](const RunOutcome& outcome) { OnRunEnded(outcome); });
}

Win32Dialog::~Win32Dialog() {
    StopExitWatch();
    ForgetNames();
    if (m_taskbar) m_taskbar->Release();
    if (m_hSmallIcon) DestroyIcon(m_hSmallIcon);
}

INT_PTR Win32Dialog::DoModal(HWND owner) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_VEXLO_DIALOG), owner,
                           DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Win32Dialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Dialog*>(lParam);
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        self->m_hWnd = hWnd;
        return self->OnInitDialog();
    }
    auto* self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (!self) return FALSE;
    const INT_PTR result = self->OnMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) self->m_hWnd = nullptr;
    return result;
}

INT_PTR Win32Dialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && message == TaskbarButtonCreated()) {
        OnTaskbarButtonCreated();
        return TRUE;
    }
    switch (message) {
        case WM_TIMER:
            m_dlg.OnTimer(static_cast<unsigned>(wParam));
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_CLOSE:
            // The close button and Escape in the log pane: the same cancel as QUIT.
            if (m_dlg.OnClose()) EndDialog(m_hWnd, IDCANCEL);
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_CONTEXTMENU:
            // The pane hands its request on to the dialog.
            if (reinterpret_cast<HWND>(wParam) != Item(IDC_LOG)) return FALSE;
            OnPaneContextMenu(Item(IDC_LOG), lParam);
            return TRUE;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) FollowSize(LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        case WM_GETMINMAXINFO:
            GiveLeastSize(*reinterpret_cast<MINMAXINFO*>(lParam));
            return TRUE;
        case kConverterExitedMessage:
            m_dlg.OnConverterExited();
            return TRUE;
        case WM_DESTROY:
            for (unsigned id : {TIMER_WATCH, TIMER_WAIT_LOG, TIMER_READ_LOG, TIMER_CLICK_GUARD,
                                TIMER_QUEUE_NEXT}) {
                ::KillTimer(m_hWnd, id);
            }
            StopExitWatch();
            ForgetNames();
            RemoveTrayIcon(m_hWnd);
            m_outcomeNotice = nullptr;  // a child: it goes with the window
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL Win32Dialog::OnInitDialog() {
    SetWindowTextW(m_hWnd, DialogCaption().c_str());
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(m_hSmallIcon ? m_hSmallIcon : m_hIcon));
    for (const BitRate& rate : BITRATE_KBPS) {
        SendMessageW(Item(IDC_BITRATE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate.label));
    }
    SendMessageW(Item(IDC_LOG), EM_EXLIMITTEXT, 0, kPaneTextLimit);
    SendMessageW(Item(IDC_PROGRESS), PBM_SETRANGE32, 0, kProgressSteps);
    RecordPlaces();
    FitAndCentreInWorkArea(m_hWnd);
    DragAcceptFiles(m_hWnd, TRUE);
    NameControls();
    m_dlg.OnInitDialog();
    if (!m_openWith.empty()) m_dlg.OpenWith(m_openWith);
    // TRUE: the focus goes to the first enabled tab stop, QUIT while CONVERT is disabled.
    return TRUE;
}

void Win32Dialog::OnCommand(int id, int code) {
    // A click, or a command of a menu (the same code, 0).
    if (code != BN_CLICKED) return;
    switch (id) {
        case IDOK:
            // CONVERT never ends the dialog.
            m_dlg.OnBnClickedConvert();
            break;
        case IDCANCEL:
            // QUIT, Enter on the default button, Escape. Like the Qt window, during a run
            // the logic asks whether to stop the conversion or let it finish.
            if (m_dlg.OnClose()) EndDialog(m_hWnd, IDCANCEL);
            break;
        case IDC_BROWSE_SOURCE:
            m_dlg.OnBnClickedBrowseSource();
            break;
        case IDC_BROWSE_DEST:
            m_dlg.OnBnClickedBrowseDest();
            break;
        case IDC_BROWSE_FOLDER:
            m_dlg.OnBnClickedBrowseFolder();
            break;
        case IDC_QUEUE_REMOVE:
            m_dlg.OnBnClickedRemoveQueued();
            break;
        case IDC_OPEN_FOLDER:
            m_dlg.OnBnClickedOpenFolder();
            break;
        case kPaneMenuCopy:
        case kPaneMenuSelectAll:
            OnPaneMenuCommand(id);
            break;
        default:
            break;
    }
}

std::wstring Win32Dialog::GetItemText(int id) const {
    const HWND item = Item(id);
    const int length = GetWindowTextLengthW(item);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

void Win32Dialog::SetItemText(int id, const std::wstring& text) {
    SetWindowTextW(Item(id), text.c_str());
}

void Win32Dialog::EnableItem(int id, bool enable) { EnableWindow(Item(id), enable); }

void Win32Dialog::SetFocusTo(int id) { SetFocus(Item(id)); }

int Win32Dialog::GetCurSel(int id) const {
    return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
}

void Win32Dialog::SetCurSel(int id, int index) {
    SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32Dialog::SetListItems(int id, const std::vector<std::wstring>& items) {
    const HWND list = Item(id);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
}

void Win32Dialog::ShowProgress(const Progress& progress) {
    SendMessageW(Item(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(progress.Steps()), 0);
    ShowProgressOutside(progress);
}

void Win32Dialog::SetPaneBackgroundBlack(int id) {
    SendMessageW(Item(id), EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0));
}

// Only the colour: font and size stay the pane's, the dialog font.
void Win32Dialog::SetSelectionColourWhite(int id) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = RGB(255, 255, 255);
    SendMessageW(Item(id), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// The control brings its caret into view after a replacement; the view stays where the
// reader has it, and only a selection of the end (-1, -1) brings the end into view.
void Win32Dialog::ReplaceSelection(int id, const std::wstring& text) {
    const HWND pane = Item(id);
    POINT before{};
    SendMessageW(pane, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&before));
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(pane, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&before));
}

// The end brought into view also while another control has the focus, the lines' starts
// staying where the reader scrolled them: the pane never scrolls sideways by itself. Any
// other selection the dialog makes leaves the view as the reader has it.
void Win32Dialog::SetSelection(int id, int start, int end) {
    const HWND pane = Item(id);
    POINT before{};
    SendMessageW(pane, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&before));
    CHARRANGE range{start, end};
    SendMessageW(pane, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    POINT view = before;
    if (start < 0) {
        SendMessageW(pane, EM_SCROLLCARET, 0, 0);
        POINT after{};
        SendMessageW(pane, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&after));
        view.y = after.y;
    }
    SendMessageW(pane, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&view));
}

// The control's messages tell the selection's range but not the end its caret is at (its
// text object model does, on Windows only: wine's leaves that out), so a selection reads as
// one made downwards.
PaneRange Win32Dialog::GetSelection(int id) const {
    CHARRANGE range{};
    SendMessageW(Item(id), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return {static_cast<int>(range.cpMin), static_cast<int>(range.cpMax), false};
}

// EM_SETSEL takes the anchor first and the caret second: a selection made upwards is made
// again so. The view stays where the reader has it.
void Win32Dialog::RestoreSelection(int id, const PaneRange& range) {
    const HWND pane = Item(id);
    POINT view{};
    SendMessageW(pane, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&view));
    const int anchor = range.caretAtStart ? range.end : range.start;
    const int caret = range.caretAtStart ? range.start : range.end;
    SendMessageW(pane, EM_SETSEL, static_cast<WPARAM>(anchor), static_cast<LPARAM>(caret));
    SendMessageW(pane, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&view));
}

// A line break counts as one, as in the selection's positions.
int Win32Dialog::GetTextLength(int id) const {
    GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return static_cast<int>(
        SendMessageW(Item(id), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0));
}

void Win32Dialog::ClearSelection(int id) { SendMessageW(Item(id), WM_CLEAR, 0, 0); }

// The system raises intervals below 10 ms to 10 ms itself.
void Win32Dialog::SetTimer(unsigned id, unsigned milliseconds) {
    ::SetTimer(m_hWnd, id, milliseconds, nullptr);
}

void Win32Dialog::KillTimer(unsigned id) { ::KillTimer(m_hWnd, id); }

// The modal loop is the system's: a wait in the thread pool posts the converter's end to
// it, so that the run ends when ffmpeg ends rather than at the next read of the log.
void Win32Dialog::WatchConverterExit(int /*descriptor*/, void* handle) {
    StopExitWatch();
    if (!handle || !m_hWnd) return;
    // A copy of its own: the run may close its handle before the wait is taken down.
    if (!DuplicateHandle(GetCurrentProcess(), static_cast<HANDLE>(handle), GetCurrentProcess(),
                         &m_exitHandle, SYNCHRONIZE, FALSE, 0)) {
        m_exitHandle = nullptr;
        return;
    }
    if (!RegisterWaitForSingleObject(&m_exitWait, m_exitHandle, OnExitSignalled, m_hWnd, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
        m_exitWait = nullptr;
        StopExitWatch();
    }
}

void CALLBACK Win32Dialog::OnExitSignalled(void* window, BOOLEAN /*timedOut*/) {
    PostMessageW(static_cast<HWND>(window), kConverterExitedMessage, 0, 0);
}

void Win32Dialog::StopExitWatch() {
    // Waits for a callback under way, so that none runs after this.
    if (m_exitWait) UnregisterWaitEx(m_exitWait, INVALID_HANDLE_VALUE);
    m_exitWait = nullptr;
    if (m_exitHandle) CloseHandle(m_exitHandle);
    m_exitHandle = nullptr;
}

std::wstring Win32Dialog::RunFileChooser(const ChooserRequest& request) {
    ChooserRequest one = request;
    one.multiple = false;
    const std::vector<std::wstring> chosen = RunFilesChooser(one);
    return chosen.empty() ? std::wstring() : chosen.front();
}

std::vector<std::wstring> Win32Dialog::RunFilesChooser(const ChooserRequest& request) {
    if (!m_chooser) return {};
    std::vector<std::wstring> chosen = m_chooser(m_hWnd, request);
    if (!request.multiple && chosen.size() > 1) chosen.resize(1);
    return chosen;
}

bool Win32Dialog::ConfirmReplace(const std::wstring& path) {
    return MessageBoxW(m_hWnd, messages::ReplaceQuestion(path).c_str(), DialogCaption().c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

CloseAnswer Win32Dialog::AskCloseDuringRun() {
    const std::wstring question =
        std::wstring(messages::kCloseRunning) + L"\n\n" + messages::kCloseYesNoCancel;
    const int answer = MessageBoxW(m_hWnd, question.c_str(), DialogCaption().c_str(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) return CloseAnswer::StopConversion;
    if (answer == IDNO) return CloseAnswer::LetItFinish;
    return CloseAnswer::KeepWindowOpen;
}

}  // namespace vexlo
