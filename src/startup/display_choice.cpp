/*
 * Decides which display kinds show mode tries, and in which order, from PLORVANE_PLATFORM,
 * WAYLAND_DISPLAY and PLORVANE_WAYLAND_SHELL. It also words the message for when no kind in that
 * order could be reached.
 */
#include "startup/display_choice.h"

#include <algorithm>

namespace plorvane {

ShowDisplayChoice chooseShowDisplay(const std::string& platform, const std::string& waylandDisplay,
                                    const std::string& waylandShell) {
    ShowDisplayChoice choice;
    // A bad shell name is an error even when the platform forces X11; any error leaves the order
    // empty.
    if (!waylandShell.empty() && waylandShell != "layer" && waylandShell != "xdg") {
        choice.error = "PLORVANE_WAYLAND_SHELL is layer or xdg, not " + waylandShell;
    } else if (platform == "x11") {
        choice.order = {DisplayKind::X11};
    } else if (platform == "wayland") {
        choice.order = {DisplayKind::Wayland};
    } else if (!platform.empty()) {
        choice.error = "PLORVANE_PLATFORM is x11 or wayland, not " + platform;
    } else if (!waylandShell.empty()) {
        // A Wayland shell asked for by name: Wayland alone.
        choice.order = {DisplayKind::Wayland};
    } else if (!waylandDisplay.empty()) {
        // Example: with WAYLAND_DISPLAY set and nothing forced, Wayland is tried first, then X11.
        choice.order = {DisplayKind::Wayland, DisplayKind::X11};
    } else {
        choice.order = {DisplayKind::X11};
    }
    return choice;
}

std::string noDisplayReached(const std::vector<DisplayKind>& order) {
    const bool wayland = std::find(order.begin(), order.end(), DisplayKind::Wayland) != order.end();
    const bool x11 = std::find(order.begin(), order.end(), DisplayKind::X11) != order.end();
    if (wayland && x11) return "neither WAYLAND_DISPLAY nor DISPLAY names one that can be reached";
    // An empty order also gets the DISPLAY wording.
    return wayland ? "WAYLAND_DISPLAY names none that can be reached" : "DISPLAY names none that can be reached";
}

}  // namespace plorvane
