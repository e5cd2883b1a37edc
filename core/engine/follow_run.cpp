#include "core/engine/follow_run.h"

namespace vexlo {

bool FollowRun(ConversionEngine& engine, TimerQueue& timers,
               const std::function<bool()>& interrupted) {
    return FollowRunTicking(
        engine, timers, [&engine](unsigned id) { engine.OnTimer(id); }, interrupted);
}

bool FollowRunTicking(ConversionEngine& engine, TimerQueue& timers,
                      const std::function<void(unsigned)>& tick,
                      const std::function<bool()>& interrupted) {
    while (engine.IsRunning()) {
        if (interrupted && interrupted()) return false;
        const auto due = timers.NextDue();
        if (!due) break;
        // The converter's end wakes the loop before the next tick: the run ends when
        // ffmpeg ends, not up to a read period later.
        // The wait ends early for a request to stop: acted on now, not at the next tick,
        // and before a converter that the stop has ended is taken for a failure.
        const bool exited = engine.WaitForConverter(*due);
        if (interrupted && interrupted()) return false;
        if (exited) {
            engine.OnConverterExited();
            if (!engine.IsRunning()) break;
        }
        const auto id = timers.WaitNext();
        if (!id) break;
        tick(*id);
    }
    return true;
}

}  // namespace vexlo
