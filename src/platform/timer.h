#pragma once
// A form's timer: an interval and an enabled flag; each tick calls the
// handler. The interval 0 stops the ticks. Enabling a disabled timer, or
// giving an enabled one a new interval, starts its period anew, so a timer
// enabled inside a handler first ticks one full interval later.
//
// Ticks fall on the platform's timer grid, as on a system whose timers run
// off a 64 Hz clock tick: a tick comes at the first grid step at least one
// interval after the period began (or after the previous tick). So a timer
// with the interval 1 ms ticks once per grid step, 64 times a second, and
// ticks that fall due while a handler runs late are not made up.

#include <cstdint>
#include <functional>

#include "platform/scheduler.h"

namespace plorvane {

// The platform's shortest timer period.
inline constexpr Micros kTimerGrid = kMicrosPerSecond / 64;

// The first grid step at or after t.
constexpr Micros roundUpToTimerGrid(Micros t) {
    const Micros q = t / kTimerGrid;
    const Micros r = t % kTimerGrid;
    if (r == 0) return t;
    return (r > 0 ? q + 1 : q) * kTimerGrid;
}

class Timer {
public:
    explicit Timer(Scheduler& scheduler, std::function<void()> onTick = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setHandler(std::function<void()> onTick) { onTick_ = std::move(onTick); }

    // Interval in milliseconds; 0 (or less) stops the ticks.
    void setInterval(std::int64_t milliseconds) { setIntervalMicros(milliseconds * kMicrosPerMilli); }
    void setIntervalMicros(Micros interval);
    std::int64_t interval() const { return interval_ / kMicrosPerMilli; }
    Micros intervalMicros() const { return interval_; }

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    // When the next tick is due; 0 when no tick is pending.
    Micros nextTick() const { return pending_ ? due_ : 0; }

private:
    void restart();
    void schedule(Micros due);
    void tick();

    Scheduler& scheduler_;
    std::function<void()> onTick_;
    Micros interval_ = 0;
    bool enabled_ = false;
    bool pending_ = false;
    Micros due_ = 0;
    Scheduler::TaskId task_ = 0;
};

}  // namespace plorvane
