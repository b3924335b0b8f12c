#pragma once
// The Qt 6 backend on X11. This header includes no Qt header, so that the
// entry point can open the display without knowing the toolkit.

#include <memory>

#include "platform/display_platform.h"

namespace plorvane {

enum class QtDisplayKind {
    // The display modes: forms and picture windows on Qt Gui alone.
    Display,
    // The configuration dialog: also createDialogForm(), whose controls
    // (Qt Widgets) come from the dialog module, loaded only for this kind.
    Dialog,
};

// Connects to the X11 display ($DISPLAY) and starts Qt on it. Null when no
// display can be reached; nothing is printed then. When the dialog module
// cannot be used, a Dialog platform still opens; its createDialogForm()
// then says why on stderr and gives null.
std::unique_ptr<DisplayPlatform> openQtDisplay(int& argc, char** argv, QtDisplayKind kind = QtDisplayKind::Display);

}  // namespace plorvane
