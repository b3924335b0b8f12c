#pragma once
// The pointer's show count of a display backend (DisplayPlatform::showCursor):
// the pointer is visible while the count is 0 or more. A change of
// visibility is handed to the backend once control is back in its event
// loop, as the count then stands, so a count lowered and raised again inside
// one handler never hides the pointer.

#include <functional>
#include <utility>

#include "platform/scheduler.h"

namespace plorvane {

class DeferredCursorCount {
public:
    // `apply` shows or hides the pointer as hidden() says at that time.
    DeferredCursorCount(Scheduler& scheduler, std::function<void()> apply)
        : scheduler_(scheduler), apply_(std::move(apply)) {}

    // Raises (show) or lowers the count; returns the new count.
    int change(bool show) {
        const bool wasHidden = hidden();
        count_ += show ? 1 : -1;
        if (hidden() != wasHidden && !applyPending_) {
            applyPending_ = true;
            scheduler_.callAt(scheduler_.now(), [this] {
                applyPending_ = false;
                apply_();
            });
        }
        return count_;
    }

    bool hidden() const { return count_ < 0; }

private:
    Scheduler& scheduler_;
    std::function<void()> apply_;
    int count_ = 0;
    bool applyPending_ = false;
};

}  // namespace plorvane
