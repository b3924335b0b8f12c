#pragma once
// The display platform on Wayland, for show mode: a full-screen window on
// every output, the sprite as a subsurface, input, the pointer hidden over
// our windows, and one poll() loop for the connection, the timers and the
// termination signals. This header includes no Wayland header, so that the
// entry point can open the display without knowing the protocol.

#include <memory>
#include <string>

#include "platform/display_platform.h"

namespace plorvane {

// Connects to the Wayland compositor ($WAYLAND_DISPLAY). Null when none can
// be reached, or it lacks what the backend needs; `why` (when given) then
// says what it lacks.
std::unique_ptr<DisplayPlatform> openWaylandDisplay(std::string* why = nullptr);

}  // namespace plorvane
