/*
 * Implements a window with no screen. Control texts, selections and enabled flags live in maps
 * keyed by control ID, and the progress range and position are kept in fields. While recording is
 * on, each status and progress change is also logged as a string in displayCalls_. The log pane is
 * one string with a selection. File choosers record each request and hand out queued answers in
 * order, or an empty string once none are left.
 */
#include "ui/headless_window.h"

#include <algorithm>

#include "ui/control_ids.h"

namespace vexlo {

std::wstring HeadlessWindow::GetItemText(int id) const {
    const auto it = texts_.find(id);
    return it == texts_.end() ? std::wstring() : it->second;
}

void HeadlessWindow::SetItemText(int id, const std::wstring& text) {
    texts_[id] = text;
    // Only the status control notifies on change; any other text is just stored.
    if (id == IDC_STATUS) {
        if (recording_) displayCalls_.push_back(L"status:" + text);
        OnStatusChanged();
    }
}

int HeadlessWindow::GetCurSel(int id) const {
    const auto it = selection_.find(id);
    return it == selection_.end() ? -1 : it->second;
}

void HeadlessWindow::SetProgressRange(int, std::int32_t lower, std::int32_t upper) {
    progressLower_ = lower;
    progressUpper_ = upper;
    if (recording_) {
        displayCalls_.push_back(L"range:" + std::to_wstring(lower) + L"," + std::to_wstring(upper));
    }
    OnProgressChanged();
}

void HeadlessWindow::SetProgressPos(int, std::int32_t position) {
    progressPos_ = position;
    if (recording_) displayCalls_.push_back(L"pos:" + std::to_wstring(position));
    OnProgressChanged();
}

void HeadlessWindow::ReplaceSelection(int, const std::wstring& text) {
    if (selStart_ == pane_.size()) {
        pane_.append(text);  // the common case, appending at the end, in amortised constant time
    } else {
        pane_.replace(selStart_, selEnd_ - selStart_, text);
    }
    // The caret collapses to just after the inserted text, so successive calls add text in order;
    // for example, replacing 2..5 with two characters leaves the caret at 4.
    selStart_ = selEnd_ = selStart_ + text.size();
}

void HeadlessWindow::SetSelection(int, int start, int end) {
    const std::size_t size = pane_.size();
    if (start < 0) {
        selStart_ = selEnd_ = size;
        return;
    }
    selStart_ = std::min<std::size_t>(static_cast<std::size_t>(start), size);
    // For example, on a 10-character pane, start 3 with end -1 selects 3..10, end 20 clamps to 10,
    // and end 1 clamps up to 3.
    selEnd_ =
        end < 0 ? size : std::clamp<std::size_t>(static_cast<std::size_t>(end), selStart_, size);
}

std::wstring HeadlessWindow::RunFileChooser(const ChooserRequest& request) {
    chooserRequests_.push_back(request);
    if (chooserAnswers_.empty()) return {};
    std::wstring answer = std::move(chooserAnswers_.front());
    chooserAnswers_.pop_front();
    return answer;
}

bool HeadlessWindow::IsEnabled(int id) const {
    const auto it = enabled_.find(id);
    // An ID never set counts as disabled.
    return it != enabled_.end() && it->second;
}

}  // namespace vexlo
