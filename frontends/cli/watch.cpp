/*
 * Converts a folder's videos as they arrive, until interrupted. Watch starts the folder notices
 * and the converter threads, then runs a Watcher on this thread. Run waits for notices until the
 * next rescan or settle check is due, and each notice or rescan reaches Look, which reports the
 * name to the Arrivals rules. LookAgain passes names that have settled to Take, which adds them to
 * the runner. The converter threads report each outcome back through RunEnded, so arrivals_ is
 * shared between threads and every use of it takes mutex_.
 */
#include "frontends/cli/watch.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/convert/job_paths.h"
#include "core/queue/runner.h"
#include "core/watch/arrivals.h"
#include "frontends/cli/batch.h"
#include "frontends/cli/json_events.h"
#include "frontends/cli/worker.h"
#include "platform/folder_list.h"
#include "platform/folder_watch.h"
#include "platform/native.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// The reason's name in the events, and its words.
const char* ReasonKey(PassOver why) {
    // NotVideo, and any value outside the listed cases, falls through to "not-video".
    switch (why) {
        case PassOver::Hidden:
            return "hidden";
        case PassOver::Unfinished:
            return "unfinished";
        case PassOver::Temporary:
            return "temporary";
        case PassOver::OfficeLock:
            return "office-lock";
        case PassOver::NotVideo:
            break;
    }
    return "not-video";
}

const wchar_t* ReasonWords(PassOver why) {
    switch (why) {
        case PassOver::Hidden:
            return messages::kPassedHidden;
        case PassOver::Unfinished:
            return messages::kPassedUnfinished;
        case PassOver::Temporary:
            return messages::kPassedTemporary;
        case PassOver::OfficeLock:
            return messages::kPassedOfficeLock;
        case PassOver::NotVideo:
            break;
    }
    return messages::kPassedNotVideo;
}

// The comparison ignores case, so "CLIP.TS" counts. A name shorter than three characters never
// does.
bool EndsWithTs(const std::wstring& name) {
    if (name.size() < 3) return false;
    std::wstring end = name.substr(name.size() - 3);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return end == L".ts";
}

// The folder, its notices and the rules, followed on the program's first thread; the
// converters end their runs on theirs (RunEnded), so the rules are kept behind a lock.
class Watcher {
public:
    // clock_ is declared before arrivals_, so it is already built when arrivals_ is given it here.
    Watcher(const WatchOptions& options, Runner& runner, SharedView& view)
        : options_(options),
          runner_(runner),
          view_(view),
          style_(NativeHostStyle()),
          arrivals_(clock_, options.settle) {}

    int Run(std::unique_ptr<FolderWatch> watch) {
        watch_ = std::move(watch);
        view_.Show([&](BatchView& view) { view.Watching(options_.folder, options_.outDir); });
        Rescan();
        while (!Interrupted()) {
            // Once Lost has dropped the watch, this waits for the folder to come back. It leaves
            // the loop if an interrupt comes first.
            if (!watch_ && !AwaitFolder()) break;
            const auto now = clock_.Now();
            auto until = nextRescan_;
            {
                const std::lock_guard lock(mutex_);
                if (const auto check = arrivals_.NextCheck()) until = std::min(until, *check);
            }
            // The wait is rounded up to whole milliseconds, so the loop does not wake just before
            // the due time and spin. A time already past gives a zero wait.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                until > now ? until - now : Clock::TimePoint::duration::zero());
            for (const FolderChange& change : watch_->Wait(wait)) Follow(change);
            // A notice may have lost the folder (Lost), and the loop condition checks again before
            // anything else uses watch_.
            if (!watch_ || Interrupted()) continue;
            if (clock_.Now() >= nextRescan_) Rescan();
            LookAgain();
        }
        return 0;
    }

    // On a converter's thread, once its run's outcome is shown.
    void RunEnded(const Job& job, const RunOutcome& outcome) {
        // Arrivals knows names within the folder, so the job's full path is cut down to its name.
        const std::wstring name = NamePart(job.source, style_);
        {
            const std::lock_guard lock(mutex_);
            if (outcome.kind == RunOutcome::Kind::Converted) {
                arrivals_.Converted(name);
            } else if (outcome.kind == RunOutcome::Kind::Stopped) {
                arrivals_.NotTaken(name);  // stopped by Ctrl-C: tried at the next start
            } else {
                arrivals_.Failed(name);
            }
        }
        // The move runs after the lock is released, so a slow move does not hold up the watch
        // thread's use of the rules.
        if (outcome.kind == RunOutcome::Kind::Converted && options_.doneDir) MoveDone(job.source);
    }

private:
    std::wstring PathOf(const std::wstring& name) const {
        return options_.folder + style_.separator + name;
    }

    std::wstring DestinationOf(const std::wstring& path) const {
        // Names the destination with the same JobsFor that convert uses, so a watch writes where
        // convert would.
        return JobsFor({path}, options_.outDir, style_).front().destination;
    }

    // Whether the source, as it is now, is to be converted: the one place that decides.
    bool Wanted(const std::wstring& path, const FileStamp& source) const {
        return NeedsConverting(source, NativeFiles().Stat(DestinationOf(path)));
    }

    void Follow(const FolderChange& change) {
        switch (change.kind) {
            case FolderChange::Kind::Changed:
                return Look(change.name, false);
            case FolderChange::Kind::ArrivedWhole:
                return Look(change.name, true);
            case FolderChange::Kind::Removed: {
                const std::lock_guard lock(mutex_);
                arrivals_.Gone(change.name);
                return;
            }
            case FolderChange::Kind::Overflow:
                // An overflow means notices were lost, so the whole folder is listed again.
                return Rescan();
            case FolderChange::Kind::FolderGone:
                return Lost();
        }
    }

    void Look(const std::wstring& name, bool whole) {
        const std::wstring path = PathOf(name);
        // The file is examined before the lock is taken, so a slow file system does not block the
        // converter threads' RunEnded.
        const auto stamp = NativeFiles().Stat(path);
        const std::lock_guard lock(mutex_);
        if (!stamp) return arrivals_.Gone(name);
        // A folder, a device or a pipe is none of the watch's business.
        if (!stamp->regular) return;
        if (const auto why = PassedOver(name, HasHiddenMark(path))) {
            // A .ts is what a watch makes: OUT may be the folder itself.
            if (arrivals_.FirstPassOver(name) &&
                !(*why == PassOver::NotVideo && EndsWithTs(name))) {
                view_.Show([&](BatchView& view) {
                    view.PassedOver(path, ReasonKey(*why), ReasonWords(*why));
                });
            }
            return;
        }
        // A converted one is not kept among the names: it is looked at only when it changes.
        if (!arrivals_.Tracks(name) && !Wanted(path, *stamp)) return;
        // whole is true only for an ArrivedWhole notice.
        arrivals_.Saw(name, SightingOf(*stamp), whole);
    }

    // Each name settling is looked at again once its time may have come; those that
    // settled go to the runner.
    void LookAgain() {
        std::vector<std::wstring> settling;
        {
            const std::lock_guard lock(mutex_);
            const auto check = arrivals_.NextCheck();
            if (!check || *check > clock_.Now()) return;
            settling = arrivals_.Settling();
        }
        // Look takes mutex_ itself, so the names are copied out under the lock and looked at after
        // it is released. std::mutex cannot be locked twice by one thread.
        for (const std::wstring& name : settling) Look(name, false);
        std::vector<std::wstring> ready;
        {
            const std::lock_guard lock(mutex_);
            ready = arrivals_.TakeReady();
        }
        for (const std::wstring& name : ready) Take(name);
    }

    void Take(const std::wstring& name) {
        const std::wstring path = PathOf(name);
        const auto stamp = NativeFiles().Stat(path);
        std::unique_lock lock(mutex_);
        // A file still open for writing goes back to the rules to wait again, not to the runner.
        if (HeldByWriter(path)) return arrivals_.StillHeld(name);
        if (!stamp || !Wanted(path, *stamp)) return arrivals_.NotTaken(name);
        // The lock is released before Add, so a converter ending a run can take it in RunEnded
        // meanwhile.
        lock.unlock();
        // Add answers with another job already holding the same destination. That name is then
        // shown as not converted and counted as failed.
        if (const auto same = runner_.Add({{path, DestinationOf(path)}})) {
            view_.Show([&](BatchView& view) {
                view.Said(
                    "not-converted", path,
                    messages::DestinationInHand(DisplayName(path), DisplayName(same->first.source),
                                                DisplayName(same->first.destination)),
                    true);
            });
            lock.lock();
            arrivals_.Failed(name);
        }
    }

    // The whole folder: the safety net for notices that never came, or were lost.
    void Rescan() {
        // The next rescan is set first, so a failed listing is also tried again only after
        // kRescanEvery.
        nextRescan_ = clock_.Now() + kRescanEvery;
        // Every name: the rules forget those no longer there.
        const FolderListing listing =
            ListFolder(options_.folder, true, std::numeric_limits<std::size_t>::max());
        const std::wstring& reason = listing.reason;
        if (listing.result != FolderListing::Result::Listed) {
            // A listing that fails because the folder no longer exists is treated as a lost
            // folder, not as an unreadable one.
            if (!NativeFiles().Stat(options_.folder)) return Lost();
            // The unreadable folder is reported once, and again only after a listing has succeeded
            // in between.
            if (!unreadable_) {
                view_.Show([&](BatchView& view) {
                    view.Said("folder-unreadable", options_.folder,
                              messages::CannotReadWatchedFolder(options_.folder, reason), true);
                });
            }
            unreadable_ = true;
            return;
        }
        unreadable_ = false;
        std::set<std::wstring> present;
        for (const FolderEntry& entry : listing.entries) present.insert(entry.name);
        {
            const std::lock_guard lock(mutex_);
            // Names no longer listed are dropped before the ones present are looked at.
            arrivals_.KeepOnly(present);
        }
        for (const FolderEntry& entry : listing.entries) Look(entry.name, false);
    }

    void Lost() {
        // A second call finds watch_ empty, so the folder is reported gone only once.
        if (!watch_) return;
        watch_.reset();
        {
            const std::lock_guard lock(mutex_);
            arrivals_.KeepOnly({});
        }
        view_.Show([&](BatchView& view) {
            view.Said("folder-gone", options_.folder, messages::WatchedFolderGone(options_.folder),
                      true);
        });
    }

    // Waits for the folder to be back: true once it is watched again.
    bool AwaitFolder() {
        // Tries again every kLookForFolderEvery until an interrupt ends the wait.
        while (!WaitForInterrupt(kLookForFolderEvery)) {
            WatchStart started = WatchFolder(options_.folder);
            if (!started.watch) continue;
            watch_ = std::move(started.watch);
            view_.Show([&](BatchView& view) {
                view.Said("folder-back", options_.folder,
                          messages::WatchedFolderBack(options_.folder), false);
            });
            // Files that came while the folder was gone raised no notice, so the whole folder is
            // listed.
            Rescan();
            return true;
        }
        return false;
    }

    void MoveDone(const std::wstring& source) {
        const std::wstring moved = *options_.doneDir + style_.separator + NamePart(source, style_);
        const MoveOutcome outcome = MoveWithoutReplacing(source, moved);
        view_.Show([&](BatchView& view) {
            switch (outcome.result) {
                case MoveOutcome::Result::Moved:
                    return view.Said(
                        "moved", source,
                        messages::MovedToDoneDir(DisplayName(source), DisplayName(moved)), false);
                case MoveOutcome::Result::AnotherFileInPlace:
                    return view.Said(
                        "not-moved", source,
                        messages::DoneNameTaken(DisplayName(source), DisplayName(moved)), true);
                case MoveOutcome::Result::Failed:
                // Failed and Unsupported both fall through to the message that carries the
                // outcome's reason.
                case MoveOutcome::Result::Unsupported:
                    break;
            }
            view.Said("not-moved", source,
                      messages::CannotMoveToDoneDir(DisplayName(source), outcome.reason), true);
        });
    }

    const WatchOptions& options_;
    Runner& runner_;
    SharedView& view_;
    HostStyle style_;
    SteadyClock clock_;
    std::mutex mutex_;
    // Guarded by mutex_: the watch thread and every converter thread use it.
    Arrivals arrivals_;
    std::unique_ptr<FolderWatch> watch_;
    // Set by the Rescan at the start of Run, before the loop first reads it.
    Clock::TimePoint nextRescan_{};
    bool unreadable_ = false;
};

}  // namespace

int Watch(const WatchOptions& options) {
    // The folder is watched before any converter starts, so a folder that cannot be watched ends
    // the run with nothing to stop.
    WatchStart started = WatchFolder(options.folder);
    if (!started.watch) {
        WriteLine(stderr, messages::CannotWatch(options.folder, started.reason));
        return kExitFailed;
    }
    PrepareConverters(options.verbose);
    Runner runner(NativeFiles(), NativeHostStyle());
    runner.KeepOpen(kFailuresNamed);
    std::unique_ptr<SharedView> view;
    std::unique_ptr<Watcher> watcher;
    // Every converter on a thread of its own: this one follows the folder.
    WorkerThreads converters(
        runner, options.selection, options.verbose,
        [&watcher](const Job& job, const RunOutcome& outcome) { watcher->RunEnded(job, outcome); });
    // Asks for at least one converter, even when jobs is 0.
    const std::size_t asked = std::max<std::size_t>(options.jobs, 1);
    const std::size_t slots = converters.Start(0, asked);
    view = std::make_unique<SharedView>(
        options.json
            ? MakeJsonView()
            : MakeTextView(std::max<std::size_t>(slots, 1), true, options.verbose, options.quiet));
    if (slots < asked) {
        view->Show([&](BatchView&) {
            WriteLine(stderr, messages::FewerConverters(slots, asked, converters.RefusedWhy(),
                                                        converters.RefusedLimit()));
        });
    }
    if (slots == 0) return kExitFailed;
    watcher = std::make_unique<Watcher>(options, runner, *view);
    converters.Go(*view);
    watcher->Run(std::move(started.watch));

    // Ctrl-C or a termination request: the converters stop their runs (the engine removes
    // what they made) and start no other, also one added just before.
    runner.DropWaiting();
    runner.Close();
    converters.Join();
    Tally tally = runner.Counted();
    tally.interrupted = true;
    const bool stopped =
        std::any_of(tally.failures.begin(), tally.failures.end(),
                    [](const auto& f) { return f.second.kind == RunOutcome::Kind::Stopped; });
    view->Show([&](BatchView& shown) {
        // The interruption is shown only when some run was actually cut short.
        if (stopped) shown.Interrupted(slots);
        shown.WatchSummary(tally);
    });
    InterruptHandled();
    return kExitInterrupted;
}

}  // namespace vexlo
