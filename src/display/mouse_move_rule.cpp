#include "display/mouse_move_rule.h"

#include "files/text_file.h"

namespace plorvane {

bool MouseMoveRule::mouseMoved(MoveTarget target, double timeOfDay) {
    std::int32_t& start = target == MoveTarget::Form ? formWindowStart_ : pictureWindowStart_;
    if (start == 0) {
        start = static_cast<std::int32_t>(roundHalfEven(timeOfDay));
    } else if (timeOfDay - start > 10) {
        // The window is over: it closes, the count is cleared and this move
        // is not counted. (A window opened before midnight never closes
        // after it: the difference is then negative.)
        start = 0;
        MouseMoveCount = 0;
        return false;
    }
    if (MouseMoveCount < 3) ++MouseMoveCount;
    return MouseMoveCount >= 3;
}

}  // namespace plorvane
