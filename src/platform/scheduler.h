#pragma once
// Time for the forms: a monotonic clock with tasks that run at a given time,
// and the time of day. Everything runs on the one user-interface thread; a
// task runs between two events, never inside another task.

#include <cstdint>
#include <functional>

namespace plorvane {

// Microseconds on a monotonic clock (the origin is the backend's business).
using Micros = std::int64_t;
inline constexpr Micros kMicrosPerSecond = 1'000'000;
inline constexpr Micros kMicrosPerMilli = 1'000;

class Scheduler {
public:
    using TaskId = std::uint64_t;

    virtual ~Scheduler() = default;

    // Now on the monotonic clock.
    virtual Micros now() const = 0;
    // Runs `task` once, as soon as the clock reaches `when` (at once when it
    // already has). Tasks due at the same time run in the order they were
    // given. Returns an id for cancel(); ids are never 0.
    virtual TaskId callAt(Micros when, std::function<void()> task) = 0;
    // Forgets a task that has not run yet; no effect on other ids.
    virtual void cancel(TaskId id) = 0;
};

// The time of day as the display's mouse-move rule reads it.
class TimeOfDaySource {
public:
    virtual ~TimeOfDaySource() = default;
    // Seconds since local midnight, with fractions: 0 <= t < 86400.
    virtual double secondsSinceMidnight() const = 0;
};

}  // namespace plorvane
