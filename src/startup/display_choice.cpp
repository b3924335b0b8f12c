#include "startup/display_choice.h"

namespace plorvane {

ShowDisplayChoice chooseShowDisplay(const std::string& platform, const std::string& waylandDisplay,
                                    const std::string& waylandShell) {
    ShowDisplayChoice choice;
    if (!waylandShell.empty() && waylandShell != "layer" && waylandShell != "xdg") {
        choice.error = "PLORVANE_WAYLAND_SHELL is layer or xdg, not " + waylandShell;
    } else if (platform == "x11") {
        choice.order = {DisplayKind::X11};
    } else if (platform == "wayland") {
        choice.order = {DisplayKind::Wayland};
    } else if (!platform.empty()) {
        choice.error = "PLORVANE_PLATFORM is x11 or wayland, not " + platform;
    } else if (!waylandDisplay.empty()) {
        choice.order = {DisplayKind::Wayland, DisplayKind::X11};
    } else {
        choice.order = {DisplayKind::X11};
    }
    return choice;
}

}  // namespace plorvane
