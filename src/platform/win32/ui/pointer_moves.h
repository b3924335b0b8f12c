#pragma once
// Which mouse-move messages are moves. The system sends a mouse-move message
// whenever the window under the pointer changes: when a window appears under
// a still pointer, or when the sprite slides under it. Only a change of the
// pointer's place on the screen counts as a move. One filter serves all the
// windows of the program, so a message that only says "now over the sprite"
// at the place last seen over the form is no move either.

#include <optional>

#include "platform/window.h"

namespace plorvane::win32 {

class PointerMoves {
public:
    // The pointer is at `where` before any message comes (where it stood
    // when the window was made); nothing: the first message counts.
    void reset(std::optional<ScreenPoint> where) { last_ = where; }

    // A mouse-move message with the pointer at `where`: true when the pointer
    // went somewhere else since the last one.
    bool moved(ScreenPoint where) {
        if (last_ && *last_ == where) return false;
        last_ = where;
        return true;
    }

private:
    std::optional<ScreenPoint> last_;
};

}  // namespace plorvane::win32
