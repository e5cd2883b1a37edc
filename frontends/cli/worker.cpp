/*
 * Runs the command line's converters: each Worker takes turns from the runner, converts each job
 * with an engine of its own, and reports the start, the converter's text, the progress and the
 * outcome to the shared view under its lock. WorkerThreads creates the threads stopped on a shared
 * future. Go releases them with the view, and Join releases them without one, in which case they
 * return without converting. PrepareConverters prepares the process for the converters and,
 * without --verbose, writes to stderr any converter that was skipped.
 */
#include "frontends/cli/worker.h"

#include <system_error>

#include "core/common/messages.h"
#include "core/engine/follow_run.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// The converter's files in the worker's private directory; the destination appears only
// once converted, so that a run killed outright leaves nothing that a later
// --skip-existing, or a watch, would take for a finished file.
EngineOptions Options(const std::wstring& privateDirectory) {
    return {CurrentDirectory(), privateDirectory, true};
}

}  // namespace

// engine_ is built from directory_.Path(), so directory_ has to be declared before engine_ in the
// class, as it is; put in the other order, the engine would be given the path of a directory not
// yet constructed.
Worker::Worker(Runner& runner, SharedView& view, std::size_t slot, int selection, bool verbose,
               AfterRun after)
    : runner_(runner),
      view_(view),
      slot_(slot),
      selection_(selection),
      verbose_(verbose),
      after_(std::move(after)),
      engine_(*this, NativeServices(), Options(directory_.Path())) {}

void Worker::Run() {
    // Called by the runner for records it passes on without a turn: each is shown, and only a Done
    // one reaches after_, so a Skipped file is shown but gets no after_ call.
    const auto passed = [this](const JobRecord& record) {
        Show(record.job, record);
        if (after_ && record.state == JobRecord::State::Done) after_(record.job, record.outcome);
    };
    // The loop ends on Ctrl-C or when Next has no turn left.
    while (!Interrupted()) {
        const auto turn = runner_.Next(passed);
        if (!turn) break;
        // job_ points into turn and is cleared once the conversion is over, so converter text or
        // progress arriving outside a run is dropped.
        job_ = &turn->job;
        // Reset so that the first progress report of each new file is always shown.
        shown_.reset();
        view_.Show([&](BatchView& view) { view.TurnCame(slot_, turn->job); });
        const RunOutcome outcome = Convert(turn->job);
        job_ = nullptr;
        // The runner hears of the outcome before the view and after_ do.
        runner_.Finished(turn->index, outcome);
        view_.Show([&](BatchView& view) { view.Finished(slot_, turn->job, outcome); });
        if (after_) after_(turn->job, outcome);
    }
}

void Worker::Show(const Job& job, const JobRecord& record) {
    view_.Show([&](BatchView& view) {
        if (record.state == JobRecord::State::Skipped) return view.Skipped(job);
        view.Finished(slot_, job, record.outcome);
    });
}

RunOutcome Worker::Convert(const Job& job) {
    // If the private directory could not be made, every job this worker takes ends as
    // CouldNotStart, and the engine is never started.
    if (!directory_.Made()) {
        return RunOutcome::CouldNotStart(messages::CannotMakePrivateDirectory(directory_.Result()));
    }
    // The command line was told the destination: it asks no one.
    if (engine_.Start({job.source, job.destination, selection_}) ==
        ConversionEngine::StartResult::Started) {
        view_.Show([&](BatchView& view) { view.Started(slot_, job); });
    }
    // The lambda lets FollowRun see Ctrl-C; when it returns false the running converter is
    // stopped.
    if (!FollowRun(engine_, timers_, [] { return Interrupted(); })) engine_.Stop();
    // With no outcome recorded by the engine, the job ends as Refused with kNothingStarted.
    return engine_.LastOutcome().value_or(RunOutcome::Refused(messages::kNothingStarted));
}

// Converter text is shown only with --verbose, and only while a job is running.
void Worker::ConverterText(const std::wstring& text, bool ended) {
    if (!verbose_ || !job_) return;
    // Ended text gets its line break here: "frame=1" ended becomes "frame=1\n". An unended empty
    // text stays empty and is dropped.
    const std::wstring shown = ended ? text + L"\n" : text;
    if (shown.empty()) return;
    view_.Show([&](BatchView& view) { view.ConverterText(slot_, *job_, shown); });
}

void Worker::Progressed(const Progress& progress) {
    if (!job_ || progress.Empty()) return;
    // A report that changes neither the time shown nor the percentage is not repeated.
    if (shown_ && shown_->time == progress.time && shown_->duration == progress.duration &&
        shown_->Percent() == progress.Percent()) {
        return;
    }
    shown_ = progress;
    view_.Show([&](BatchView& view) { view.Progressed(slot_, *job_, progress); });
}

// Each thread blocks on go_ until Go or Join. If the system refuses a thread, the loop stops and
// the threads already made stay. For example, first=2 and count=3 try slots 2, 3 and 4; if slot 3
// is refused, Start returns 1.
std::size_t WorkerThreads::Start(std::size_t first, std::size_t count) {
    std::size_t started = 0;
    for (std::size_t slot = first; slot < first + count; ++slot) {
        try {
            threads_.emplace_back([this, slot] {
                go_.wait();
                // Released by Join without a view, the thread returns without converting anything.
                if (!view_) return;
                Worker worker(runner_, *view_, slot, selection_, verbose_, after_);
                worker.Run();
            });
            ++started;
        } catch (const std::system_error& refused) {
            refusedWhy_ = NativeCodec().FromEightBit(refused.code().message());
            // EAGAIN from thread creation is taken as the process limit.
            if (refused.code() == std::errc::resource_unavailable_try_again) {
                refusedLimit_ = SystemLimit::Processes;
            }
            break;
        }
    }
    return started;
}

void WorkerThreads::Go(SharedView& view) {
    // A second Go is ignored; setting the promise twice would throw.
    if (released_) return;
    view_ = &view;
    released_ = true;
    viewMade_.set_value();
}

void WorkerThreads::Join() {
    // Threads never released would wait for ever: they end without a view to show.
    if (!released_) {
        released_ = true;
        viewMade_.set_value();
    }
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    // Cleared so that a later Join, such as the destructor's, finds no threads to join.
    threads_.clear();
}

void PrepareConverters(bool verbose) {
    CatchInterrupts();
    NativeLauncher().TieConvertersToProgram();
    // With --verbose the skipped converter is not written to stderr here.
    if (!verbose) {
        const ConverterLocation where = NativeLauncher().LocateConverter(CurrentDirectory());
        if (!where.skipped.empty()) {
            WriteText(stderr, messages::ConverterSkipped(where.skipped, where.skippedWhy,
                                                         where.skippedVia) +
                                  L"\n");
        }
    }
}

}  // namespace vexlo
