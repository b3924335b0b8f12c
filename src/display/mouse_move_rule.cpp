#include "display/mouse_move_rule.h"

#include "platform/text_file.h"

namespace plorvane {

bool MouseMoveRule::mouseMoved(MoveTarget target, double timeOfDay) {
    if (MouseMoveCount < 3) ++MouseMoveCount;
    if (MouseMoveCount >= 3) return true;
    std::int32_t& start = target == MoveTarget::Form ? formWindowStart_ : pictureWindowStart_;
    if (start == 0) {
        start = static_cast<std::int32_t>(roundHalfEven(timeOfDay));
    } else if (timeOfDay - start > 10) {
        // A window opened before midnight never closes after it: the
        // difference is then negative.
        start = 0;
        MouseMoveCount = 0;
    }
    return false;
}

}  // namespace plorvane
