// Every conversion of `convert`: one file at a time is a batch with one converter. The
// runner holds the files; its converters are workers (worker.h).
#include "frontends/cli/batch.h"

#include <algorithm>
#include <memory>

#include "core/common/messages.h"
#include "frontends/cli/batch_view.h"
#include "frontends/cli/json_events.h"
#include "frontends/cli/worker.h"
#include "platform/terminal.h"

namespace vexlo {

int ConvertBatch(Runner& runner, const BatchOptions& options) {
    PrepareConverters(options.verbose);
    const std::vector<std::wstring> existing = runner.ExistingDestinations();
    runner.Decide(options.skipExisting ? ExistingPolicy::SkipNow : ExistingPolicy::Replace,
                  existing, false);
    const std::size_t toConvert = runner.Remaining();
    const std::size_t asked =
        std::clamp<std::size_t>(options.jobs, 1, std::max<std::size_t>(toConvert, 1));
    // This thread is the first converter; each other one has a thread of its own.
    std::unique_ptr<SharedView> view;
    WorkerThreads others(runner, options.selection, options.verbose);
    const std::size_t slots = others.Start(1, asked - 1) + 1;
    view = std::make_unique<SharedView>(
        options.json ? MakeJsonView()
                     : MakeTextView(slots, slots > 1 || (options.quiet && runner.Count() > 1),
                                    options.verbose, options.quiet));
    if (slots < asked) {
        view->Show([&](BatchView&) {
            WriteText(stderr, messages::FewerConverters(slots, asked, others.RefusedWhy(),
                                                        others.RefusedLimit()) +
                                  L"\n");
        });
    }
    others.Go(*view);
    for (const JobRecord& record : runner.Records()) {
        if (record.state == JobRecord::State::Skipped) {
            view->Show([&](BatchView& shown) { shown.Skipped(record.job); });
        }
    }
    {
        Worker worker(runner, *view, 0, options.selection, options.verbose);
        worker.Run();
    }
    others.Join();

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
