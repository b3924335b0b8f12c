#pragma once
// The idle periods of a display server that tells only how long ago the
// last input came (X11's MIT-SCREEN-SAVER): what each reading of that time
// means, and when to read it again. A period is complete when the time
// reaches the timeout; the next one begins only after input. A saver that
// ends by itself (a fault, or a second saver that found the first running)
// therefore does not come again until someone has touched a key or the
// mouse and the session has been idle for the whole time once more.
//
// Readings are few: while no period runs, the next one is taken when the
// time would reach the timeout; during a period, every second while the
// saver runs (to tell `active` soon after the first input) and otherwise
// once a timeout (the earliest a new period can be complete).

#include <functional>

#include "platform/scheduler.h"

namespace plorvane {

class IdlePeriods {
public:
    explicit IdlePeriods(Micros timeout) : timeout_(timeout) {}

    struct Change {
        bool active = false;  // the first input since the period began
        bool idle = false;    // a period is complete
        friend bool operator==(const Change&, const Change&) = default;
    };
    // A reading at `now`: the last input came `sinceInput` ago. `heldBack`
    // tells whether an application holds the session awake (a video player,
    // say); it is asked only when the reading would complete a period.
    Change read(Micros now, Micros sinceInput, const std::function<bool()>& heldBack);

    // When to read again after a reading at `now`.
    Micros nextRead(Micros now, bool saverRuns) const;

    bool idle() const { return idle_; }
    Micros timeout() const { return timeout_; }

    // Between two readings while the saver runs.
    static constexpr Micros kInputPoll = kMicrosPerSecond;

private:
    Micros timeout_;
    bool idle_ = false;
    bool held_ = false;
    Micros lastInput_ = 0;    // when the last input came, on our clock
    Micros periodInput_ = 0;  // the last input before the current period
};

}  // namespace plorvane
