#include "core/dialog/memory_window.h"

#include <algorithm>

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

void MemoryWindow::ShowProgress(const Progress& progress) {
    progress_ = progress;
    OnProgressChanged();
}

void MemoryWindow::ReplaceSelection(int, const std::wstring& text) {
    if (selStart_ == pane_.size()) {
        pane_.append(text);  // the common case, appending at the end, in amortised constant time
    } else {
        pane_.replace(selStart_, selEnd_ - selStart_, text);
    }
    selStart_ = selEnd_ = selStart_ + text.size();
}

void MemoryWindow::SetSelection(int, int start, int end) {
    const std::size_t size = pane_.size();
    if (start < 0) {
        selStart_ = selEnd_ = size;
        return;
    }
    selStart_ = std::min<std::size_t>(static_cast<std::size_t>(start), size);
    selEnd_ =
        end < 0 ? size : std::clamp<std::size_t>(static_cast<std::size_t>(end), selStart_, size);
}

bool MemoryWindow::IsEnabled(int id) const {
    const auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

}  // namespace vexlo
