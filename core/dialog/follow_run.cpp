#include "core/dialog/follow_run.h"

namespace vexlo {

bool FollowRun(CVexloDlg& dlg, TimerQueue& timers, const std::function<bool()>& interrupted) {
    while (dlg.IsRunInProgress()) {
        if (interrupted && interrupted()) return false;
        const auto due = timers.NextDue();
        if (!due) break;
        // The converter's end wakes the loop before the next tick: the run ends when
        // ffmpeg ends, not up to a read period later.
        // The wait ends early for a request to stop: acted on now, not at the next tick,
        // and before a converter that the stop has ended is taken for a failure.
        const bool exited = dlg.WaitForConverter(*due);
        if (interrupted && interrupted()) return false;
        if (exited) {
            dlg.OnConverterExited();
            if (!dlg.IsRunInProgress()) break;
        }
        const auto id = timers.WaitNext();
        if (!id) break;
        dlg.OnTimer(*id);
    }
    return true;
}

}  // namespace vexlo
