// The in-memory window with what tests look at: the display operations in the order
// they happened, and answers for the file choosers.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/memory_window.h"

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

    void ShowInFolder(const std::wstring& path) override { shownInFolder.push_back(path); }
    std::vector<std::wstring> shownInFolder;

    bool replaceAnswer = false;
    std::vector<std::wstring> replaceQuestions;
    CloseAnswer closeAnswer = CloseAnswer::StopConversion;
    int closeQuestions = 0;

    // The queue's questions and what it shows, with the answers a test gives.
    std::vector<std::wstring> RunFilesChooser(const ChooserRequest& request) override;
    void ShowQueuePosition(const std::optional<QueuePosition>& position) override {
        positions.push_back(position);
    }
    GoOnAnswer AskGoOnAfterStop(std::size_t remaining) override {
        goOnQuestions.push_back(remaining);
        return goOnAnswer;
    }
    ExistingAnswer AskReplaceExisting(const std::vector<std::wstring>& destinations) override {
        existingQuestions.push_back(destinations);
        return existingAnswer;
    }
    void QueueEnded(const std::wstring& summary) override {
        ++queueEnds;
        queueSummaries.push_back(summary);
    }

    // Answers for the next open choosers of several files; empty is a cancelled chooser.
    std::deque<std::vector<std::wstring>> filesChooserAnswers;
    std::vector<std::optional<QueuePosition>> positions;
    GoOnAnswer goOnAnswer = GoOnAnswer::GoOn;
    std::vector<std::size_t> goOnQuestions;
    std::vector<std::wstring> queueSummaries;  // as announced
    ExistingAnswer existingAnswer = ExistingAnswer::Cancel;
    std::vector<std::vector<std::wstring>> existingQuestions;
    int queueEnds = 0;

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
