/*
 * Armed timers live in a plain vector that each call scans once. Set removes any timer with the
 * same id and stamps a rising order number that settles ties. WaitNext sleeps on the injected
 * clock until the earliest timer is due, then moves that timer's due time forward.
 */
#include "core/monitor/timer_queue.h"

#include <algorithm>
#include <thread>

namespace vexlo {

Clock::TimePoint SteadyClock::Now() const { return std::chrono::steady_clock::now(); }

void SteadyClock::SleepUntil(TimePoint when) { std::this_thread::sleep_until(when); }

void TimerQueue::Set(unsigned id, unsigned milliseconds) {
    Kill(id);
    const std::chrono::milliseconds interval(TimerIntervalMs(milliseconds));
    entries_.push_back({id, interval, clock_.Now() + interval, nextOrder_++});
}

void TimerQueue::Kill(unsigned id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

bool TimerQueue::IsArmed(unsigned id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& e) { return e.id == id; });
}

const TimerQueue::Entry* TimerQueue::Earliest() const {
    const Entry* best = nullptr;
    for (const auto& e : entries_) {
        // Equal due times go to the timer armed first, so two 10 ms timers set at the same instant
        // fire in the order Set was called.
        if (!best || e.due < best->due || (e.due == best->due && e.order < best->order)) {
            best = &e;
        }
    }
    return best;
}

std::optional<Clock::TimePoint> TimerQueue::NextDue() const {
    const Entry* e = Earliest();
    if (!e) return std::nullopt;
    return e->due;
}

std::optional<unsigned> TimerQueue::WaitNext() {
    const Entry* e = Earliest();
    if (!e) return std::nullopt;
    const unsigned id = e->id;
    clock_.SleepUntil(e->due);
    // Window timers repeat until killed; the dialog kills each one as it ticks.
    for (auto& entry : entries_) {
        // A late wake queues no catch-up ticks: with a 10 ms interval due at 100 ms and a wake at
        // 135 ms, the next due time is max(110, 135) = 135.
        if (entry.id == id) entry.due = std::max(entry.due + entry.interval, clock_.Now());
    }
    return id;
}

}  // namespace vexlo
