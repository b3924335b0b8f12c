#pragma once
// Which display show mode ("/S") and the root window of --root (without
// xscreensaver's window) go to: Wayland on a Wayland desktop, X11
// otherwise, unless PLORVANE_PLATFORM names one. The other display modes
// ("/P", --window-id, --root inside xscreensaver) live in windows of X11
// programs and always go to X11.

#include <string>
#include <vector>

namespace plorvane {

enum class DisplayKind { X11, Wayland };

struct ShowDisplayChoice {
    // The displays to try, in order; the first that can be reached is used.
    std::vector<DisplayKind> order;
    // A PLORVANE_PLATFORM that names no display, or a
    // PLORVANE_WAYLAND_SHELL that names no shell: what to say (order empty).
    std::string error;
};

// `platform` is $PLORVANE_PLATFORM and `waylandDisplay` $WAYLAND_DISPLAY,
// empty when not set. "x11" or "wayland" gives that display alone; without
// it, a set WAYLAND_DISPLAY gives Wayland and then X11 (an X server through
// XWayland, or a WAYLAND_DISPLAY left over from another session), else X11.
// `waylandShell` is $PLORVANE_WAYLAND_SHELL: empty, "layer" or "xdg"; one of
// the two (without PLORVANE_PLATFORM) gives Wayland alone, so that a shell
// asked for and not offered is said, not passed over for X11.
ShowDisplayChoice chooseShowDisplay(const std::string& platform, const std::string& waylandDisplay,
                                    const std::string& waylandShell = "");

// What to say when none of `order` could be reached, naming the variables
// of the displays tried: "neither WAYLAND_DISPLAY nor DISPLAY names one
// that can be reached", or the one of them alone.
std::string noDisplayReached(const std::vector<DisplayKind>& order);

}  // namespace plorvane
