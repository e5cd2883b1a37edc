#include "core/dialog/follow_run.h"

namespace vexlo {

bool FollowRun(CVexloDlg& dlg, TimerQueue& timers, const std::function<bool()>& interrupted) {
    while (dlg.IsRunInProgress()) {
        if (interrupted && interrupted()) return false;
        const auto id = timers.WaitNext();
        if (!id) break;
        dlg.OnTimer(*id);
    }
    return true;
}

}  // namespace vexlo
