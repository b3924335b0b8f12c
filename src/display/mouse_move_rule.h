#pragma once
// The mouse-move rule of a display run: the third counted move ends the run.
// The count is shared by the form and the sprite; each keeps its own
// 10-second window, opened by a move and closed (with the count cleared) by
// the first move more than 10 seconds after it opened. That late move is
// looked at before it is counted, so two moves, a pause of 11 seconds and a
// third move leave the run going with the count at 0.

#include <cstdint>

namespace plorvane {

enum class MoveTarget { Form, Picture1 };

class MouseMoveRule {
public:
    // One mouse move on `target` at `timeOfDay` (seconds since midnight).
    // True when the run must end.
    bool mouseMoved(MoveTarget target, double timeOfDay);

    // The count is cleared around every new picture.
    void clearCount() { MouseMoveCount = 0; }
    std::int16_t count() const { return MouseMoveCount; }
    // Start of the target's window in whole seconds; 0 when none is open.
    std::int32_t windowStart(MoveTarget target) const {
        return target == MoveTarget::Form ? formWindowStart_ : pictureWindowStart_;
    }

private:
    std::int16_t MouseMoveCount = 0;
    std::int32_t formWindowStart_ = 0;
    std::int32_t pictureWindowStart_ = 0;
};

}  // namespace plorvane
