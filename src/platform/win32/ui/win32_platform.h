#pragma once
// The Windows backend: user32 and gdi32 alone. This header includes no
// system header, so that the entry point can open the display without
// knowing the Windows API.

#include <memory>

#include "platform/display_platform.h"

namespace plorvane {

// The display of the desktop the program runs on, with the dialog's
// controls (the system's own). Null when no window can be made.
std::unique_ptr<DisplayPlatform> openWin32Display();

}  // namespace plorvane
