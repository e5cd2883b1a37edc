// A clock the tests move by hand: time passes only when the timer queue waits for its next
// timer, so that a test of the timers never waits for real time.
#pragma once

#include <algorithm>
#include <chrono>

#include "core/monitor/timer_queue.h"

namespace vexlo {

class ManualClock : public Clock {
public:
    TimePoint Now() const override { return now_; }
    void SleepUntil(TimePoint when) override { now_ = std::max(now_, when); }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_);
    }

private:
    TimePoint start_{};
    TimePoint now_{};
};

}  // namespace vexlo
