// The dialog's timers without a window system: the command-line mode runs them on the
// steady clock, the tests on a clock they move by hand (tests/support/manual_clock.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexlo {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepUntil(TimePoint when) = 0;
};

class SteadyClock : public Clock {
public:
    TimePoint Now() const override;
    void SleepUntil(TimePoint when) override;
};

// A window system's timers do not tick faster than every 10 ms; every timer of the program
// keeps that floor, so that "as soon as possible" means the same everywhere.
inline constexpr unsigned kTimerFloorMs = 10;
inline unsigned TimerIntervalMs(unsigned requested) {
    return requested < kTimerFloorMs ? kTimerFloorMs : requested;
}

class TimerQueue {
public:
    explicit TimerQueue(Clock& clock) : clock_(clock) {}

    // Arms (or re-arms) a periodic timer, as a window timer is; below 10 ms counts as 10 ms.
    void Set(unsigned id, unsigned milliseconds);
    void Kill(unsigned id);
    bool IsArmed(unsigned id) const;
    std::optional<Clock::TimePoint> NextDue() const;

    // Waits until the earliest timer is due and returns its id; empty when none is armed.
    std::optional<unsigned> WaitNext();

private:
    struct Entry {
        unsigned id;
        std::chrono::milliseconds interval;
        Clock::TimePoint due;
        std::uint64_t order;
    };
    const Entry* Earliest() const;

    Clock& clock_;
    std::vector<Entry> entries_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace vexlo
