// Drives an engine's timers without a window system until its run in progress ends.
#pragma once

#include <functional>

#include "core/engine/conversion.h"
#include "core/monitor/timer_queue.h"

namespace vexlo {

// The engine's host arms its timers on `timers`; each tick goes to the engine. Returns
// false when `interrupted` asked to stop before the run had ended.
bool FollowRun(ConversionEngine& engine, TimerQueue& timers,
               const std::function<bool()>& interrupted = {});

// The same where other timers share the queue (a dialog's): each tick goes to `tick`,
// which hands the engine's own on.
bool FollowRunTicking(ConversionEngine& engine, TimerQueue& timers,
                      const std::function<void(unsigned)>& tick,
                      const std::function<bool()>& interrupted = {});

}  // namespace vexlo
