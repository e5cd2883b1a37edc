// A window with no window system for the tests: the controls' state held in memory, the
// timers on a TimerQueue.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/dialog/dialog_window.h"
#include "core/monitor/timer_queue.h"
#include "core/pane/pane_text.h"

namespace vexlo {

class MemoryWindow : public DialogWindow {
public:
    explicit MemoryWindow(TimerQueue& timers) : timers_(timers) {}

    std::wstring GetItemText(int id) const override;
    void SetItemText(int id, const std::wstring& text) override;
    void EnableItem(int id, bool enable) override {
        if (IsEnabled(id) != enable) ++enableChanges_[id];
        enabled_[id] = enable;
    }
    void SetFocusTo(int id) override { focus_ = id; }
    int GetCurSel(int id) const override;
    void SetCurSel(int id, int index) override { selection_[id] = index; }
    void SetListItems(int id, const std::vector<std::wstring>& items) override {
        lists_[id] = items;
        selection_[id] = -1;
    }
    void ShowProgress(const Progress& progress) override;
    void SetPaneBackgroundBlack(int) override {}
    void SetSelectionColourWhite(int) override {}  // the pane here holds text without colours
    void ReplaceSelection(int id, const std::wstring& text) override;
    void SetSelection(int id, int start, int end) override;
    void ClearSelection(int id) override { ReplaceSelection(id, L""); }
    PaneRange GetSelection(int) const override {
        return {pane_.SelectionStart(), pane_.SelectionEnd(), pane_.Caret() < pane_.Anchor()};
    }
    void RestoreSelection(int, const PaneRange& range) override {
        if (range.caretAtStart) return pane_.Select(range.end, range.start);
        pane_.Select(range.start, range.end);
    }
    int GetTextLength(int) const override { return pane_.Size(); }
    void SetTimer(unsigned id, unsigned milliseconds) override { timers_.Set(id, milliseconds); }
    void KillTimer(unsigned id) override { timers_.Kill(id); }
    // There is no one to ask: every chooser is cancelled.
    std::wstring RunFileChooser(const ChooserRequest&) override { return {}; }
    // Nothing is replaced without a yes, and a run never outlives the program.
    bool ConfirmReplace(const std::wstring&) override { return false; }
    CloseAnswer AskCloseDuringRun() override { return CloseAnswer::StopConversion; }

    bool IsEnabled(int id) const;
    // How often a control went from enabled to disabled or back: each is an event a screen
    // reader hears and a moment the control cannot take the focus.
    int EnableChanges(int id) const {
        const auto found = enableChanges_.find(id);
        return found == enableChanges_.end() ? 0 : found->second;
    }
    int Focus() const { return focus_; }
    // The pane keeps the line breaks as they came, a CR LF pair as two characters.
    std::wstring PaneText() const { return std::wstring(pane_.Text()); }
    std::size_t CaretStart() const { return static_cast<std::size_t>(pane_.SelectionStart()); }
    std::size_t CaretEnd() const { return static_cast<std::size_t>(pane_.SelectionEnd()); }
    // The progress record last shown.
    const Progress& ShownProgress() const { return progress_; }
    // A list's entries as last set.
    std::vector<std::wstring> ListItems(int id) const {
        const auto found = lists_.find(id);
        return found == lists_.end() ? std::vector<std::wstring>{} : found->second;
    }

protected:
    // For views that show the progress as it changes.
    virtual void OnProgressChanged() {}

private:
    TimerQueue& timers_;
    std::map<int, std::wstring> texts_;
    std::map<int, bool> enabled_;
    std::map<int, int> enableChanges_;
    std::map<int, int> selection_;
    std::map<int, std::vector<std::wstring>> lists_;
    int focus_ = 0;
    vexlo::PaneText<wchar_t> pane_;
    Progress progress_;
};

}  // namespace vexlo
