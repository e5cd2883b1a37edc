// Every conversion of the command line: one file at a time is a batch with one converter.
// The runner holds the files; each converter is a conversion engine of its own with its
// own timers and private directory, driven on a thread of its own by FollowRun: the
// converter's end wakes that thread (a pidfd on Linux, the job on Windows). One thread for
// all would need a wait on several converters at once on each platform; this way the only
// things shared are the runner and the view, each behind its lock.
#include "frontends/cli/batch.h"

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/common/messages.h"
#include "core/engine/follow_run.h"
#include "frontends/cli/batch_view.h"
#include "frontends/cli/json_events.h"
#include "frontends/cli/terminal_text.h"
#include "platform/native.h"
#include "platform/private_dir.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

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

// One converter of the batch, with everything it needs of its own: the engine's host,
// which hands ffmpeg's messages (with --verbose) and the progress to the view.
class Worker : private EngineHost {
public:
    Worker(Runner& runner, SharedView& view, std::size_t slot, int selection, bool verbose)
        : runner_(runner),
          view_(view),
          slot_(slot),
          selection_(selection),
          verbose_(verbose),
          engine_(*this, NativeServices(), Options(directory_.Path())) {}

    void Run() {
        const auto passed = [this](const JobRecord& record) { Show(record.job, record); };
        while (!Interrupted()) {
            const auto turn = runner_.Next(passed);
            if (!turn) break;
            job_ = &turn->job;
            shown_.reset();
            view_.Show([&](BatchView& view) { view.TurnCame(slot_, turn->job); });
            const RunOutcome outcome = Convert(turn->job);
            job_ = nullptr;
            runner_.Finished(turn->index, outcome);
            view_.Show([&](BatchView& view) { view.Finished(slot_, turn->job, outcome); });
        }
    }

private:
    // The converter's files in the worker's private directory; the destination appears
    // only once converted, so that a run killed outright leaves nothing that a later
    // --skip-existing would take for a finished file.
    static EngineOptions Options(const std::wstring& privateDirectory) {
        return {CurrentDirectory(), privateDirectory, true};
    }

    void Show(const Job& job, const JobRecord& record) {
        view_.Show([&](BatchView& view) {
            if (record.state == JobRecord::State::Skipped) return view.Skipped(job);
            view.Finished(slot_, job, record.outcome);
        });
    }

    RunOutcome Convert(const Job& job) {
        if (!directory_.Made()) {
            return RunOutcome::CouldNotStart(
                messages::CannotMakePrivateDirectory(directory_.Result()));
        }
        // The command line was told the destination: it asks no one.
        if (engine_.Start({job.source, job.destination, selection_}) ==
            ConversionEngine::StartResult::Started) {
            view_.Show([&](BatchView& view) { view.Started(slot_, job); });
        }
        if (!FollowRun(engine_, timers_, [] { return Interrupted(); })) engine_.Stop();
        return engine_.LastOutcome().value_or(RunOutcome::Refused(messages::kNothingStarted));
    }

    void SetTimer(unsigned id, unsigned milliseconds) override { timers_.Set(id, milliseconds); }
    void KillTimer(unsigned id) override { timers_.Kill(id); }
    void Notice(const std::wstring& text) override { ConverterText(text, true); }
    void ConverterText(const std::wstring& text, bool ended) override {
        if (!verbose_ || !job_) return;
        const std::wstring shown = ended ? text + L"\n" : text;
        if (shown.empty()) return;
        view_.Show([&](BatchView& view) { view.ConverterText(slot_, *job_, shown); });
    }
    void Progressed(const Progress& progress) override {
        if (!job_ || progress.Empty()) return;
        // A report that changes neither the time shown nor the percentage is not repeated.
        if (shown_ && shown_->time == progress.time && shown_->duration == progress.duration &&
            shown_->Percent() == progress.Percent()) {
            return;
        }
        shown_ = progress;
        view_.Show([&](BatchView& view) { view.Progressed(slot_, *job_, progress); });
    }
    // The outcome is the engine's last, which the worker shows once the run is over.
    void Ended(const RunOutcome&) override {}

    Runner& runner_;
    SharedView& view_;
    std::size_t slot_;
    int selection_;
    bool verbose_;
    const Job* job_ = nullptr;
    std::optional<Progress> shown_;
    // Removed when the converter is done, also after Ctrl-C.
    PrivateDirectory directory_{kPrivateDirPrefix};
    SteadyClock clock_;
    TimerQueue timers_{clock_};
    ConversionEngine engine_;
};

}  // namespace

int ConvertBatch(Runner& runner, const BatchOptions& options) {
    CatchInterrupts();
    NativeLauncher().TieConvertersToProgram();
    // The window says in its pane when it passed over an ffmpeg it does not trust; here the
    // pane is shown only with --verbose, so it is said once on its own.
    if (!options.verbose) {
        const ConverterLocation where = NativeLauncher().LocateConverter(CurrentDirectory());
        if (!where.skipped.empty()) {
            WriteText(stderr, messages::ConverterSkipped(where.skipped, where.skippedWhy,
                                                         where.skippedVia) +
                                  L"\n");
        }
    }
    const std::vector<std::wstring> existing = runner.ExistingDestinations();
    runner.Decide(options.skipExisting ? ExistingPolicy::SkipNow : ExistingPolicy::Replace,
                  existing, false);
    const std::size_t toConvert = runner.Remaining();
    const std::size_t asked =
        std::clamp<std::size_t>(options.jobs, 1, std::max<std::size_t>(toConvert, 1));
    // This thread is the first converter; each other one has a thread of its own, held until
    // the view is made for as many as started. A thread the system refuses (a process limit)
    // leaves the batch with fewer converters, never an abort that leaves the files of the
    // converters already running behind.
    std::unique_ptr<SharedView> view;
    std::promise<void> viewMade;
    const std::shared_future<void> go = viewMade.get_future().share();
    std::vector<std::thread> converters;
    std::wstring refusedWhy;
    SystemLimit refusedLimit = SystemLimit::None;
    for (std::size_t slot = 1; slot < asked; ++slot) {
        try {
            converters.emplace_back([&runner, &view, go, slot, &options] {
                go.wait();
                Worker worker(runner, *view, slot, options.selection, options.verbose);
                worker.Run();
            });
        } catch (const std::system_error& refused) {
            refusedWhy = NativeCodec().FromEightBit(refused.code().message());
            if (refused.code() == std::errc::resource_unavailable_try_again) {
                refusedLimit = SystemLimit::Processes;
            }
            break;
        }
    }
    const std::size_t slots = converters.size() + 1;
    view = std::make_unique<SharedView>(
        options.json ? MakeJsonView()
                     : MakeTextView(slots, slots > 1 || (options.quiet && runner.Count() > 1),
                                    options.verbose, options.quiet));
    if (slots < asked) {
        view->Show([&](BatchView&) {
            WriteText(stderr,
                      messages::FewerConverters(slots, asked, refusedWhy, refusedLimit) + L"\n");
        });
    }
    viewMade.set_value();
    for (const JobRecord& record : runner.Records()) {
        if (record.state == JobRecord::State::Skipped) {
            view->Show([&](BatchView& shown) { shown.Skipped(record.job); });
        }
    }
    {
        Worker worker(runner, *view, 0, options.selection, options.verbose);
        worker.Run();
    }
    for (auto& converter : converters) converter.join();

    // A file whose turn had not come when Ctrl-C came was never started.
    runner.DropWaiting();
    Tally tally = runner.Counted();
    if (Interrupted()) {
        tally.interrupted = true;
        view->Show([&](BatchView& shown) {
            shown.Interrupted(slots);
            shown.Summary(tally);
        });
        InterruptHandled();
        return kExitInterrupted;
    }
    view->Show([&](BatchView& shown) { shown.Summary(tally); });
    return tally.failures.empty() ? kExitConverted : kExitFailed;
}

}  // namespace vexlo
