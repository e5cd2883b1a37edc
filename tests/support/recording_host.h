// An engine's host for the tests: its timers on a TimerQueue, its events recorded in the
// order they came.
#pragma once

#include <string>
#include <vector>

#include "core/engine/conversion.h"
#include "core/monitor/timer_queue.h"

namespace vexlo::test {

class RecordingHost : public EngineHost {
public:
    explicit RecordingHost(TimerQueue& timers) : timers_(timers) {}

    void SetTimer(unsigned id, unsigned milliseconds) override { timers_.Set(id, milliseconds); }
    void KillTimer(unsigned id) override { timers_.Kill(id); }
    bool ConfirmReplace(const std::wstring& path) override {
        questions.push_back(path);
        return replace;
    }
    void Notice(const std::wstring& text) override { events.push_back(L"notice " + text); }
    void Started() override { events.emplace_back(L"started"); }
    void ConverterText(const std::wstring& text, bool ended) override {
        events.push_back(L"text " + text + (ended ? L"|" : L""));
    }
    void Progressed(const Progress& progress) override {
        events.push_back(L"progress " + progress.time + L"/" + progress.duration);
        progressions.push_back(progress);
    }
    void Ended(const RunOutcome& outcome) override {
        events.emplace_back(L"ended");
        outcomes.push_back(outcome);
    }

    // The answer to the replace question, and the paths asked about.
    bool replace = false;
    std::vector<std::wstring> questions;
    std::vector<std::wstring> events;
    std::vector<Progress> progressions;
    std::vector<RunOutcome> outcomes;

private:
    TimerQueue& timers_;
};

}  // namespace vexlo::test
