// The window's size: it opens at the template's size, or as large as the work area when
// that is smaller, and the user may resize it; the controls follow as the core's layout
// says.
#include <algorithm>

#include "core/dialog/dialog_template.h"
#include "frontends/win32/win32_dialog.h"

namespace vexlo {

void FitAndCentreInWorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT frame{};
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
        !GetWindowRect(window, &frame)) {
        return;
    }
    const RECT& area = monitor.rcWork;
    const PixelSize size = OpeningSize({frame.right - frame.left, frame.bottom - frame.top},
                                       {area.right - area.left, area.bottom - area.top});
    const int x =
        area.left + std::max(0, static_cast<int>(area.right - area.left) - size.width) / 2;
    const int y =
        area.top + std::max(0, static_cast<int>(area.bottom - area.top) - size.height) / 2;
    SetWindowPos(window, nullptr, x, y, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Dialog::RecordPlaces() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_templateClient = {client.right, client.bottom};
    m_placed.clear();
    for (const ControlTemplate& c : kDialogControls) {
        const HWND item = Item(c.id);
        RECT r{};
        if (!item || !GetWindowRect(item, &r)) continue;
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        // A drop-down list's height is its open list's, which a new size must keep.
        if (c.kind == ControlKind::ComboBox || c.kind == ControlKind::DropList) {
            RECT list{0, 0, 0, c.height};
            MapDialogRect(m_hWnd, &list);
            r.bottom = r.top + list.bottom;
        }
        m_placed.push_back({item, c.id, {r.left, r.top, r.right - r.left, r.bottom - r.top}});
    }
}

void Win32Dialog::FollowSize(int width, int height) {
    if (m_placed.empty()) return;
    const int dx = width - m_templateClient.width;
    const int dy = height - m_templateClient.height;
    HDWP moves = BeginDeferWindowPos(static_cast<int>(m_placed.size()));
    for (const Placed& placed : m_placed) {
        const PixelRect r = Follow(placed.rect, placed.id, dx, dy);
        const Anchor anchor = AnchorOf(placed.id);
        const UINT keepSize = anchor.growX || anchor.growY ? 0 : SWP_NOSIZE;
        if (moves) {
            moves = DeferWindowPos(moves, placed.item, nullptr, r.x, r.y, r.width, r.height,
                                   SWP_NOZORDER | SWP_NOACTIVATE | keepSize);
        }
    }
    if (moves) EndDeferWindowPos(moves);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Called by the system before any size change; the least size is the window's whose
// client area is the least dialog, never more than the template's.
void Win32Dialog::GiveLeastSize(MINMAXINFO& info) const {
    if (m_placed.empty()) return;
    RECT least{0, 0, std::min(kMinDialogWidthDu, kDialogWidthDu),
               std::min(kMinDialogHeightDu, kDialogHeightDu)};
    MapDialogRect(m_hWnd, &least);
    AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    info.ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
}

}  // namespace vexlo
