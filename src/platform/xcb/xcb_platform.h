#pragma once
// The display platform on X11 through xcb alone, for the display modes:
// the full-screen form over every monitor, forms inside another program's
// window (the preview, xscreensaver's window), picture windows whose pixels
// live in the X server, input, the pointer, and one poll() loop for the
// connection, the timers and the termination signals. This header includes
// no xcb header, so that the entry point can open the display without
// knowing the protocol.

#include <memory>
#include <string>

#include "platform/display_platform.h"
#include "platform/idle_session.h"

namespace plorvane {

// Connects to the X11 display ($DISPLAY). Null when none can be reached or
// its pixel format is not one this backend shows; `why` (when given) then
// says which.
std::unique_ptr<DisplayPlatform> openXcbDisplay(std::string* why = nullptr);

// The session's idle time from the X server ($DISPLAY), through its
// MIT-SCREEN-SAVER extension. Null when no server can be reached; when one
// can but it tells no idle time, or xscreensaver's daemon runs there (and
// starts the savers already: `otherSaverRuns`), `why` (when given) says so.
std::unique_ptr<IdleSession> openXcbIdleSession(std::string* why = nullptr, bool* otherSaverRuns = nullptr);

}  // namespace plorvane
