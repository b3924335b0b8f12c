#include "platform/idle_periods.h"

#include <algorithm>

namespace plorvane {

IdlePeriods::Change IdlePeriods::read(Micros now, Micros sinceInput, const std::function<bool()>& heldBack) {
    Change change;
    const Micros lastInput = now - sinceInput;
    if (idle_) {
        // Without input the last input stays where it was, give or take the
        // time a reply takes to come back; input moves it on by a whole
        // timeout at least, as the period began a timeout after it.
        if (lastInput - periodInput_ < timeout_ / 2) return change;
        idle_ = false;
        change.active = true;
    }
    lastInput_ = lastInput;
    held_ = false;
    if (sinceInput >= timeout_) {
        if (heldBack && heldBack()) {
            held_ = true;
            return change;
        }
        idle_ = true;
        periodInput_ = lastInput;
        change.idle = true;
    }
    return change;
}

Micros IdlePeriods::nextRead(Micros now, bool saverRuns) const {
    if (idle_) return now + (saverRuns ? kInputPoll : timeout_);
    // While held back the time goes on growing; the end of the hold sets it
    // back to nothing (as the X server does), and a period can then be
    // complete one timeout later at the earliest.
    if (held_) return now + timeout_;
    return std::max(now + 1, lastInput_ + timeout_);
}

}  // namespace plorvane
