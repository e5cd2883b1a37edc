#include "support/recording_window.h"

#include "core/dialog/control_ids.h"

namespace vexlo::test {

void RecordingWindow::SetItemText(int id, const std::wstring& text) {
    if (recording_ && id == IDC_STATUS) displayCalls_.push_back(L"status:" + text);
    MemoryWindow::SetItemText(id, text);
}

void RecordingWindow::SetProgressRange(int id, std::int32_t lower, std::int32_t upper) {
    if (recording_) {
        displayCalls_.push_back(L"range:" + std::to_wstring(lower) + L"," + std::to_wstring(upper));
    }
    MemoryWindow::SetProgressRange(id, lower, upper);
}

void RecordingWindow::SetProgressPos(int id, std::int32_t position) {
    if (recording_) displayCalls_.push_back(L"pos:" + std::to_wstring(position));
    MemoryWindow::SetProgressPos(id, position);
}

std::wstring RecordingWindow::RunFileChooser(const ChooserRequest& request) {
    chooserRequests_.push_back(request);
    if (chooserAnswers_.empty()) return {};
    std::wstring answer = std::move(chooserAnswers_.front());
    chooserAnswers_.pop_front();
    return answer;
}

}  // namespace vexlo::test
