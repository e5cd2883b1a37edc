// Every conversion of the command line: one file at a time is a batch with one converter.
// The dialog's logic is single-threaded and timer-driven, so each converter is a dialog of
// its own with its own window, timers and private directory, driven on a thread of its
// own by FollowRun: the converter's end wakes that thread (a pidfd on Linux, the job on
// Windows). One thread for all would need a wait on several converters at once on each
// platform; this way the only thing shared is the view, behind one lock.
#include "frontends/cli/batch.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/common/text.h"
#include "core/dialog/follow_run.h"
#include "core/dialog/memory_window.h"
#include "core/dialog/vexlo_dlg.h"
#include "frontends/cli/batch_view.h"
#include "frontends/cli/json_events.h"
#include "frontends/cli/terminal_text.h"
#include "platform/native.h"
#include "platform/private_dir.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// What the converters share: the list of jobs, the view, and what each file came to.
class Batch {
public:
    Batch(const std::vector<Job>& jobs, std::unique_ptr<BatchView> view)
        : jobs_(jobs), view_(std::move(view)), outcomes_(jobs.size()) {}

    // The next job to convert; none once all are taken or after Ctrl-C.
    std::optional<std::size_t> Take() {
        const std::lock_guard lock(mutex_);
        if (next_ >= jobs_.size() || Interrupted()) return std::nullopt;
        return next_++;
    }

    const Job& JobAt(std::size_t index) const { return jobs_[index]; }

    template <typename Showing>
    void Show(Showing show) {
        const std::lock_guard lock(mutex_);
        show(*view_);
    }

    void Record(std::size_t index, const RunOutcome& outcome) {
        const std::lock_guard lock(mutex_);
        outcomes_[index] = outcome;
    }

    // In the order the files were given, whatever order they finished in. A job without an
    // outcome was never started (Ctrl-C came first).
    Tally Counted() const {
        std::vector<JobRecord> records;
        records.reserve(jobs_.size());
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            records.push_back(outcomes_[i]
                                  ? JobRecord{jobs_[i], JobRecord::State::Done, *outcomes_[i]}
                                  : JobRecord{jobs_[i], JobRecord::State::NotStarted, {}});
        }
        return TallyOf(records);
    }

    BatchView& View() { return *view_; }

private:
    const std::vector<Job>& jobs_;
    std::unique_ptr<BatchView> view_;
    std::vector<std::optional<RunOutcome>> outcomes_;
    std::size_t next_ = 0;
    std::mutex mutex_;
};

// One converter's controls: the progress record becomes the view's progress, the
// log pane's text (not kept: a failure's outcome carries ffmpeg's last lines) its messages.
class BatchWindow : public MemoryWindow {
public:
    BatchWindow(TimerQueue& timers, Batch& batch, std::size_t slot, bool verbose)
        : MemoryWindow(timers), batch_(batch), slot_(slot), verbose_(verbose) {}

    void Begin(const Job& job) {
        job_ = &job;
        shown_.reset();
    }
    void End() { job_ = nullptr; }

    void ReplaceSelection(int, const std::wstring& text) override {
        if (!verbose_ || !job_ || text.empty()) return;
        batch_.Show([&](BatchView& view) { view.ConverterText(slot_, *job_, text); });
    }

protected:
    void OnProgressChanged() override {
        const Progress& progress = ShownProgress();
        if (!job_ || progress.Empty()) return;
        // A report that changes neither the time shown nor the percentage is not repeated.
        if (shown_ && shown_->time == progress.time && shown_->duration == progress.duration &&
            shown_->Percent() == progress.Percent()) {
            return;
        }
        shown_ = progress;
        batch_.Show([&](BatchView& view) { view.Progressed(slot_, *job_, progress); });
    }

private:
    Batch& batch_;
    std::size_t slot_;
    bool verbose_;
    const Job* job_ = nullptr;
    std::optional<Progress> shown_;
};

// One converter of the batch, with everything it needs of its own.
class Worker {
public:
    Worker(Batch& batch, std::size_t slot, int selection, bool verbose)
        : batch_(batch),
          slot_(slot),
          window_(timers_, batch, slot, verbose),
          dlg_(window_, NativeServices(), Options(directory_.Path())) {
        dlg_.OnInitDialog();
        window_.SetCurSel(IDC_BITRATE, selection);
    }

    void Run() {
        while (const auto index = batch_.Take()) {
            const Job& job = batch_.JobAt(*index);
            batch_.Show([&](BatchView& view) { view.Started(slot_, job); });
            const RunOutcome outcome = Convert(job);
            batch_.Record(*index, outcome);
            batch_.Show([&](BatchView& view) { view.Finished(slot_, job, outcome); });
        }
    }

private:
    // The converter's files in the worker's private directory; the destination appears
    // only once converted, so that a run killed outright leaves nothing that a later
    // --skip-existing would take for a finished file.
    static DialogOptions Options(const std::wstring& privateDirectory) {
        DialogOptions options(CurrentDirectory(), privateDirectory);
        options.partialOutput = true;
        return options;
    }

    RunOutcome Convert(const Job& job) {
        if (!directory_.Made()) {
            return RunOutcome::CouldNotStart(
                messages::CannotMakePrivateDirectory(directory_.Error()));
        }
        window_.SetItemText(IDC_EDIT_SOURCE, job.source);
        window_.SetItemText(IDC_EDIT_DEST, job.destination);
        if (auto refusal = RefuseInputs(job)) return *refusal;
        window_.Begin(job);
        dlg_.OnBnClickedConvert();
        if (!FollowRun(dlg_, timers_, [] { return Interrupted(); })) dlg_.StopRun();
        window_.End();
        return dlg_.LastOutcome().value_or(RunOutcome::Refused(messages::kNothingStarted));
    }

    Batch& batch_;
    std::size_t slot_;
    // Removed when the converter is done, also after Ctrl-C.
    PrivateDirectory directory_{kPrivateDirPrefix};
    SteadyClock clock_;
    TimerQueue timers_{clock_};
    BatchWindow window_;
    CVexloDlg dlg_;
};

}  // namespace

std::optional<RunOutcome> RefuseInputs(const Job& job) {
    if (job.source.empty()) return RunOutcome::Refused(messages::kSourceMissing);
    if (!HasTsExtension(job.destination)) return RunOutcome::Refused(messages::kDestinationNotTs);
    return std::nullopt;
}

void WriteSummary(const Tally& tally) {
    const std::vector<std::wstring> lines = SummaryLines(tally, [](const RunOutcome& outcome) {
        std::wstring reason = MessageText(outcome.message);
        std::replace(reason.begin(), reason.end(), L'\n', L' ');
        return reason;
    });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WriteText(stdout, (i == 0 ? L"\n" : L"") + lines[i] + L"\n");
    }
}

int ConvertBatch(const std::vector<Job>& given, const BatchOptions& options) {
    CatchInterrupts();
    NativeLauncher().TieConvertersToProgram();
    // The window says in its pane when it passed over an ffmpeg it does not trust; here the
    // pane is shown only with --verbose, so it is said once on its own.
    if (!options.verbose) {
        const ConverterLocation where = NativeLauncher().LocateConverter(CurrentDirectory());
        if (!where.skipped.empty()) {
            WriteText(stderr, messages::ConverterSkipped(where.skipped, where.skippedWhy) + L"\n");
        }
    }
    std::vector<Job> jobs;
    std::vector<Job> skipped;
    for (const Job& job : given) {
        (options.skipExisting && HoldsFinishedFile(NativeFiles(), job.destination) ? skipped : jobs)
            .push_back(job);
    }
    const std::size_t slots =
        std::clamp<std::size_t>(options.jobs, 1, std::max<std::size_t>(jobs.size(), 1));
    Batch batch(jobs,
                options.json ? MakeJsonView() : MakeTextView(slots, slots > 1, options.verbose));
    for (const Job& job : skipped) batch.View().Skipped(job);
    std::vector<std::thread> converters;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        converters.emplace_back([&batch, slot, &options] {
            Worker worker(batch, slot, options.selection, options.verbose);
            worker.Run();
        });
    }
    for (auto& converter : converters) converter.join();

    Tally tally = batch.Counted();
    tally.skipped = skipped.size();
    if (Interrupted()) {
        tally.interrupted = true;
        batch.View().Interrupted(slots);
        batch.View().Summary(tally);
        InterruptHandled();
        return kExitInterrupted;
    }
    batch.View().Summary(tally);
    return tally.failures.empty() ? kExitConverted : kExitFailed;
}

}  // namespace vexlo
