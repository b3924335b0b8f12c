#pragma once
// The Qt 6 backend on X11. This header includes no Qt header, so that the
// entry point can open the display without knowing the toolkit.

#include <memory>

#include "platform/display_platform.h"

namespace plorvane {

// Connects to the X11 display ($DISPLAY) and starts Qt on it. Null when no
// display can be reached; nothing is printed then.
std::unique_ptr<DisplayPlatform> openQtDisplay(int& argc, char** argv);

}  // namespace plorvane
