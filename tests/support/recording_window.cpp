/*
 * While recording is on, appends each status text and each progress step count to a list in call
 * order, then hands the call to the memory window. Each chooser records its request and answers
 * from a queue the test fills, one answer per call.
 */
#include "support/recording_window.h"

#include "core/dialog/control_ids.h"

namespace vexlo::test {

void RecordingWindow::SetItemText(int id, const std::wstring& text) {
    // Only the status control's text is recorded.
    if (recording_ && id == IDC_STATUS) displayCalls_.push_back(L"status:" + text);
    MemoryWindow::SetItemText(id, text);
}

void RecordingWindow::ShowProgress(const Progress& progress) {
    if (recording_) displayCalls_.push_back(L"bar:" + std::to_wstring(progress.Steps()));
    MemoryWindow::ShowProgress(progress);
}

std::wstring RecordingWindow::RunFileChooser(const ChooserRequest& request) {
    chooserRequests_.push_back(request);
    // An empty queue answers as a cancelled chooser, an empty path.
    if (chooserAnswers_.empty()) return {};
    std::wstring answer = std::move(chooserAnswers_.front());
    chooserAnswers_.pop_front();
    return answer;
}

std::vector<std::wstring> RecordingWindow::RunFilesChooser(const ChooserRequest& request) {
    chooserRequests_.push_back(request);
    if (filesChooserAnswers.empty()) return {};
    std::vector<std::wstring> answer = std::move(filesChooserAnswers.front());
    filesChooserAnswers.pop_front();
    return answer;
}

}  // namespace vexlo::test
