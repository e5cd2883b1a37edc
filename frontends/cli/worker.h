// One converter of the command line, and the view its converters share: `convert`
// runs as many as --jobs asks for over the files it was given, `watch` as many over the
// files that arrive. Each converter is a conversion engine of its own with its own timers
// and private directory, driven on a thread of its own by FollowRun: the converter's end
// wakes that thread (a pidfd on Linux, the job on Windows). One thread for all would need a
// wait on several converters at once on each platform; this way the only things shared
// are the runner and the view, each behind its lock.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/conversion.h"
#include "core/monitor/timer_queue.h"
#include "core/queue/runner.h"
#include "frontends/cli/batch_view.h"
#include "platform/private_dir.h"

namespace vexlo {

// Each converter of the command line keeps its script and log in a directory of its own,
// named with this prefix under the user's temporary directory.
inline constexpr const wchar_t* kPrivateDirPrefix = L"vexlo-";

// The view, shown by one converter at a time.
class SharedView {
public:
    explicit SharedView(std::unique_ptr<BatchView> view) : view_(std::move(view)) {}

    template <typename Showing>
    void Show(Showing show) {
        const std::lock_guard lock(mutex_);
        show(*view_);
    }

private:
    std::unique_ptr<BatchView> view_;
    std::mutex mutex_;
};

// One converter, with everything it needs of its own: the engine's host, which hands
// ffmpeg's messages (with --verbose) and the progress to the view. It takes turns from the
// runner until there are none, or an interrupt.
class Worker : private EngineHost {
public:
    // Called with each file's outcome once it is shown, on the worker's thread.
    using AfterRun = std::function<void(const Job&, const RunOutcome&)>;

    Worker(Runner& runner, SharedView& view, std::size_t slot, int selection, bool verbose,
           AfterRun after = {});

    void Run();

private:
    void Show(const Job& job, const JobRecord& record);
    RunOutcome Convert(const Job& job);

    void SetTimer(unsigned id, unsigned milliseconds) override { timers_.Set(id, milliseconds); }
    void KillTimer(unsigned id) override { timers_.Kill(id); }
    void Notice(const std::wstring& text) override { ConverterText(text, true); }
    void ConverterText(const std::wstring& text, bool ended) override;
    void Progressed(const Progress& progress) override;
    // The outcome is the engine's last, which the worker shows once the run is over.
    void Ended(const RunOutcome&) override {}

    Runner& runner_;
    SharedView& view_;
    std::size_t slot_;
    int selection_;
    bool verbose_;
    AfterRun after_;
    const Job* job_ = nullptr;
    std::optional<Progress> shown_;
    // Removed when the converter is done, also after Ctrl-C.
    PrivateDirectory directory_{kPrivateDirPrefix};
    SteadyClock clock_;
    TimerQueue timers_{clock_};
    ConversionEngine engine_;
};

// Workers on threads of their own, held until the view is made for as many as the system
// started: a thread it refuses (a process limit) leaves fewer converters, never an abort that
// leaves the files of the converters already running behind.
class WorkerThreads {
public:
    WorkerThreads(Runner& runner, int selection, bool verbose, Worker::AfterRun after = {})
        : runner_(runner), selection_(selection), verbose_(verbose), after_(std::move(after)) {}
    ~WorkerThreads() { Join(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Up to `count` workers, with the slots from `first` on: how many the system started.
    std::size_t Start(std::size_t first, std::size_t count);
    // The system's words for the thread it refused; empty when it refused none.
    const std::wstring& RefusedWhy() const { return refusedWhy_; }
    SystemLimit RefusedLimit() const { return refusedLimit_; }
    // The workers take their turns, shown in `view`, which outlives them.
    void Go(SharedView& view);
    void Join();

private:
    Runner& runner_;
    int selection_;
    bool verbose_;
    Worker::AfterRun after_;
    SharedView* view_ = nullptr;
    std::promise<void> viewMade_;
    std::shared_future<void> go_ = viewMade_.get_future().share();
    bool released_ = false;
    std::vector<std::thread> threads_;
    std::wstring refusedWhy_;
    SystemLimit refusedLimit_ = SystemLimit::None;
};

// Before the first converter: the interrupts caught, the converters tied to the program, and
// an ffmpeg passed over as untrusted said once (the pane that says it is shown only with
// --verbose).
void PrepareConverters(bool verbose);

}  // namespace vexlo
