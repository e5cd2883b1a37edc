/*
 * Keeps each control's text, selection and enabled flag in maps keyed by control id, while every
 * pane call works on one shared pane whatever the id. An id never set reads as empty text,
 * selection -1 and disabled.
 */
#include "support/memory_window.h"

#include <algorithm>

#include "core/dialog/control_ids.h"

namespace vexlo {

std::wstring MemoryWindow::GetItemText(int id) const {
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::wstring() : it->second;
}

void MemoryWindow::SetItemText(int id, const std::wstring& text) { texts_[id] = text; }

int MemoryWindow::GetCurSel(int id) const {
    const auto it = selection_.find(id);
    return it == selection_.end() ? -1 : it->second;
}

// The record is stored before OnProgressChanged, so an override reading ShownProgress sees the new
// one.
void MemoryWindow::ShowProgress(const Progress& progress) {
    progress_ = progress;
    OnProgressChanged();
}

void MemoryWindow::ReplaceSelection(int, const std::wstring& text) { pane_.ReplaceSelection(text); }

void MemoryWindow::SetSelection(int, int start, int end) { pane_.SetSelection(start, end); }

bool MemoryWindow::IsEnabled(int id) const {
    const auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

}  // namespace vexlo
