// Drives the dialog's timers without a window system until the run in progress ends.
#pragma once

#include <functional>

#include "core/dialog/vexlo_dlg.h"
#include "core/monitor/timer_queue.h"

namespace vexlo {

// Returns false when `interrupted` asked to stop before the run had ended.
bool FollowRun(CVexloDlg& dlg, TimerQueue& timers, const std::function<bool()>& interrupted = {});

}  // namespace vexlo
