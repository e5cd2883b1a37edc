// What a screen reader announces for the Windows dialog. The system names an edit box by
// the label before it in the tab order, which holds for the two path boxes but not for
// the bit-rate list, whose label comes after it; the "..." buttons, the pane and the bar
// say nothing by their own text. Each gets its name here, as in the Qt window, the bar
// its value as a percentage, the status line the role of a status bar; a run's outcome is
// said through a live region.
#include "frontends/win32/win32_api.h"
// After the system's types:
#include <oleacc.h>

#include <string>
#include <vector>

#include "core/common/outcome.h"
#include "core/dialog/dialog_template.h"
#include "core/monitor/progress.h"
#include "frontends/win32/win32_dialog.h"

namespace vexlo {
namespace {

// UI Automation's LiveSetting property, which the system's headers here do not define,
// and its value Assertive: the change is said at once.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kAssertive = 2;

// The windows that carry a name of ours, each with the name.
std::vector<std::pair<HWND, const wchar_t*>> Names(HWND dialog) {
    std::vector<std::pair<HWND, const wchar_t*>> names;
    for (const ControlTemplate& c : kDialogControls) {
        if (const wchar_t* name = AccessibleName(c.id)) {
            names.emplace_back(GetDlgItem(dialog, c.id), name);
        }
    }
    for (const ControlLabel& pair : kControlLabels) {
        const wchar_t* label = kDialogControls[pair.label].text;
        const HWND control = GetDlgItem(dialog, pair.control);
        names.emplace_back(control, label);
        // The bit-rate list's field is a window of its own, and takes the focus.
        if (const HWND field = FindWindowExW(control, nullptr, L"Edit", nullptr)) {
            names.emplace_back(field, label);
        }
    }
    return names;
}

}  // namespace

void Win32Dialog::NameControls() {
    if (m_accProps != nullptr) return;
    // Needs COM on this thread; without it the controls keep the system's own names.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&m_accProps)))) {
        m_accProps = nullptr;
        return;
    }
    for (const auto& [window, name] : Names(m_hWnd)) {
        m_accProps->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                   PROPID_ACC_NAME, name);
    }
    VARIANT role{};
    role.vt = VT_I4;
    role.lVal = ROLE_SYSTEM_STATUSBAR;
    m_accProps->SetHwndProp(Item(IDC_STATUS), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                            PROPID_ACC_ROLE, role);
    m_lastSpokenPercent = -1;
    ShowProgressToScreenReaders(m_dlg.CurrentProgress().Percent());
}

// The value changes only when the whole percentage does: a screen reader is told once
// per step, not for every report ffmpeg writes.
void Win32Dialog::ShowProgressToScreenReaders(int percent) {
    if (m_accProps == nullptr || !m_hWnd || percent == m_lastSpokenPercent) return;
    m_lastSpokenPercent = percent;
    const HWND bar = Item(IDC_PROGRESS);
    const std::wstring value = std::to_wstring(percent) + L"%";
    m_accProps->SetHwndPropStr(bar, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                               PROPID_ACC_VALUE, value.c_str());
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, bar, OBJID_CLIENT, CHILDID_SELF);
}

// A static text without size under the status line, made at the first announcement: its
// text is the outcome, and a screen reader is told that the live region changed, as
// UI Automation asks of a Win32 window that announces.
void Win32Dialog::AnnounceOutcome(const std::wstring& message) {
    if (!m_hWnd) return;
    if (m_outcomeNotice == nullptr) {
        RECT status{};
        GetWindowRect(Item(IDC_STATUS), &status);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&status), 2);
        m_outcomeNotice = CreateWindowExW(
            0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, status.left, status.top, 0, 0,
            m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOutcomeNoticeId)),
            GetModuleHandleW(nullptr), nullptr);
        if (m_outcomeNotice == nullptr) return;
        if (m_accProps != nullptr) {
            VARIANT live{};
            live.vt = VT_I4;
            live.lVal = kAssertive;
            m_accProps->SetHwndProp(m_outcomeNotice, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                    kLiveSettingProperty, live);
        }
    }
    SetWindowTextW(m_outcomeNotice, SpokenOutcome(message).c_str());
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, m_outcomeNotice, OBJID_CLIENT, CHILDID_SELF);
}

// The annotations are kept by the system for each window; they go with the window.
void Win32Dialog::ForgetNames() {
    if (m_accProps == nullptr) return;
    if (m_hWnd) {
        MSAAPROPID props[] = {PROPID_ACC_NAME, PROPID_ACC_VALUE};
        for (const auto& [window, name] : Names(m_hWnd)) {
            m_accProps->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                       props, 2);
        }
        MSAAPROPID role = PROPID_ACC_ROLE;
        m_accProps->ClearHwndProps(Item(IDC_STATUS), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                   &role, 1);
        if (m_outcomeNotice != nullptr) {
            MSAAPROPID live = kLiveSettingProperty;
            m_accProps->ClearHwndProps(m_outcomeNotice, static_cast<DWORD>(OBJID_CLIENT),
                                       CHILDID_SELF, &live, 1);
        }
    }
    m_accProps->Release();
    m_accProps = nullptr;
}

}  // namespace vexlo
