/*
 * Keeps each control's text, selection and enabled state in maps keyed by control id, without any
 * window system; setting the status text or the progress range or position calls the matching
 * change hook, and the pane's selection calls go to the pane object.
 */
#include "core/dialog/memory_window.h"

#include "core/dialog/control_ids.h"

namespace vexlo {

// An id that was never set reads as empty text.
std::wstring MemoryWindow::GetItemText(int id) const {
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::wstring() : it->second;
}

void MemoryWindow::SetItemText(int id, const std::wstring& text) {
    texts_[id] = text;
    if (id == IDC_STATUS) {
        OnStatusChanged();
    }
}

// -1 when no selection was ever recorded for the id.
int MemoryWindow::GetCurSel(int id) const {
    const auto it = selection_.find(id);
    return it == selection_.end() ? -1 : it->second;
}

void MemoryWindow::SetProgressRange(int, std::int32_t lower, std::int32_t upper) {
    progressLower_ = lower;
    progressUpper_ = upper;
    OnProgressChanged();
}

void MemoryWindow::SetProgressPos(int, std::int32_t position) {
    progressPos_ = position;
    OnProgressChanged();
}

void MemoryWindow::ReplaceSelection(int, const std::wstring& text) { pane_.ReplaceSelection(text); }

void MemoryWindow::SetSelection(int, int start, int end) { pane_.SetSelection(start, end); }

// A control never enabled counts as disabled.
bool MemoryWindow::IsEnabled(int id) const {
    const auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

}  // namespace vexlo
