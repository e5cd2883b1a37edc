// The in-memory window with what tests look at: the display operations in the order
// they happened, and answers for the file choosers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/dialog/memory_window.h"

namespace vexlo::test {

class RecordingWindow : public MemoryWindow {
public:
    using MemoryWindow::MemoryWindow;

    void SetItemText(int id, const std::wstring& text) override;
    void ShowProgress(const Progress& progress) override;
    std::wstring RunFileChooser(const ChooserRequest& request) override;
    bool ConfirmReplace(const std::wstring& path) override {
        replaceQuestions.push_back(path);
        return replaceAnswer;
    }
    CloseAnswer AskCloseDuringRun() override {
        ++closeQuestions;
        return closeAnswer;
    }

    bool replaceAnswer = false;
    std::vector<std::wstring> replaceQuestions;
    CloseAnswer closeAnswer = CloseAnswer::StopConversion;
    int closeQuestions = 0;

    // The display operations as "status:..." and "bar:n" (the bar's steps of
    // kProgressSteps); only kept while recording is on.
    void RecordDisplay(bool on) { recording_ = on; }
    const std::vector<std::wstring>& DisplayCalls() const { return displayCalls_; }
    // Answers for the next file choosers; an empty answer is a cancelled chooser.
    void QueueChooserAnswer(std::wstring path) { chooserAnswers_.push_back(std::move(path)); }
    const std::vector<ChooserRequest>& ChooserRequests() const { return chooserRequests_; }

private:
    bool recording_ = false;
    std::vector<std::wstring> displayCalls_;
    std::deque<std::wstring> chooserAnswers_;
    std::vector<ChooserRequest> chooserRequests_;
};

}  // namespace vexlo::test
