// What a screen reader announces for the Windows dialog. The system names an edit box by
// the label before it in the tab order, which holds for the two path boxes but not for
// the bit-rate list, whose label comes after it; the "..." buttons, the pane and the bar
// say nothing by their own text. Each gets its name here, as in the Qt window, and the
// bar its value as a percentage.
#include "frontends/win32/win32_api.h"
// After the system's types:
#include <oleacc.h>

#include <string>
#include <vector>

#include "core/dialog/dialog_template.h"
#include "core/dialog/progress.h"
#include "frontends/win32/win32_dialog.h"

namespace vexlo {
namespace {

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

// The annotations are kept by the system for each window; they go with the window.
void Win32Dialog::ForgetNames() {
    if (m_accProps == nullptr) return;
    if (m_hWnd) {
        MSAAPROPID props[] = {PROPID_ACC_NAME, PROPID_ACC_VALUE};
        for (const auto& [window, name] : Names(m_hWnd)) {
            m_accProps->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                       props, 2);
        }
    }
    m_accProps->Release();
    m_accProps = nullptr;
}

}  // namespace vexlo
