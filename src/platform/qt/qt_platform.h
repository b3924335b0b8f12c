#pragma once
// The Qt 6 platform on X11 or Wayland, inside the dialog module: Qt's event
// loop and timers, and the full-screen configuration dialog with its
// controls (Qt Widgets) and the sprite of its test run. The display modes do not use it:
// they run on platform/xcb, without Qt. This header includes no Qt header.

#include <memory>
#include <string>

#include "platform/display_platform.h"

namespace plorvane::qt {

// Connects to the X11 display ($DISPLAY) and starts Qt on it. Null when no
// display can be reached; nothing is printed then. The platform makes no
// display forms: only createDialogForm() and what the dialog needs.
std::unique_ptr<DisplayPlatform> openQtDialogDisplay(int& argc, char** argv);

// Connects to the Wayland compositor ($WAYLAND_DISPLAY) and starts Qt's
// Wayland platform on it: the same dialog, its pictures shown through Qt.
// Null when no compositor can be reached (nothing is said then), or when
// Qt's Wayland platform is not installed (`why` says so).
std::unique_ptr<DisplayPlatform> openQtWaylandDialogDisplay(int& argc, char** argv, std::string* why);
// Qt's message box with `text`, titled `title` (see DialogModule::showMessage).
bool showQtMessage(int& argc, char** argv, const char* title, const char* text);

}  // namespace plorvane::qt
