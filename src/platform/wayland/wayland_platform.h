#pragma once
// The display platform on Wayland, for show mode and the live wallpaper: a
// surface on every output (above everything, or on the background), the sprite as a subsurface, input, the pointer hidden over
// our windows, and one poll() loop for the connection, the timers and the
// termination signals. This header includes no Wayland header, so that the
// entry point can open the display without knowing the protocol.

#include <memory>
#include <string>

#include "platform/display_platform.h"
#include "platform/idle_session.h"

namespace plorvane {

// Which surfaces the forms are: layer surfaces where the compositor offers
// the layer shell (above every window in show mode, on the background as a
// wallpaper), else full-screen xdg toplevels (Any); or one of them alone.
enum class WaylandShell { Any, Layer, Xdg };

// Connects to the Wayland compositor ($WAYLAND_DISPLAY). Null when none can
// be reached, or it lacks what the backend needs (the layer shell too, with
// WaylandShell::Layer); `why` (when given) then says what it lacks.
std::unique_ptr<DisplayPlatform> openWaylandDisplay(std::string* why = nullptr,
                                                    WaylandShell shell = WaylandShell::Any);

// The session's idle time from the Wayland compositor ($WAYLAND_DISPLAY);
// where it offers no idle protocol, from `otherSource` when that opens one.
// Null when none can be reached, or nothing tells the idle time; `why`
// (when given) then says what it lacks.
std::unique_ptr<IdleSession> openWaylandIdleSession(std::string* why = nullptr,
                                                    const IdleTimeSourceOpener& otherSource = nullptr);

}  // namespace plorvane
