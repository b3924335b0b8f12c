#pragma once
// The process-wide run mode and host window, set once by start-up.

#include <cstdint>

namespace plorvane {

enum class RunMode : int {
    Undecided = 0,
    Show = 1,            // "/S": the full-screen display
    Preview = 2,         // "/P id": the sample picture inside a host window
    PasswordChange = 3,  // "/A id"
    Configure = 4,       // "/C": the configuration dialog
    Module = 5,          // --root / --window-id: pictures in a window given by a screen locker
};

// The window given after "/P" and "/A" (an X11 window id, in decimal).
using HostWindowHandle = std::uint32_t;

}  // namespace plorvane
