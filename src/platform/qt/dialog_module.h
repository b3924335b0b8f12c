#pragma once
// The seam between the program and the configuration dialog's module
// (plorvane-qt-dialog.so). The dialog needs Qt (Gui and Widgets), which the
// program must not pay for: the module carries the whole Qt platform, its
// event loop and the dialog's controls, and the program loads it only for
// "/C". The two sides meet through the display platform's interface alone,
// by virtual calls, so the module needs no symbol of the program.

#include <memory>
#include <string>

#include "platform/display_platform.h"

namespace plorvane::qt {

struct DialogModule {
    // Names the build of the interfaces both sides were made with (the
    // version and a digest of the headers they share, given by the build):
    // a module of another build is not used.
    const char* interfaceId = nullptr;
    // Connects to the X11 display ($DISPLAY) and starts Qt on it: a display
    // platform whose createDialogForm() makes the full-screen dialog with
    // its controls. Null when no display can be reached; nothing is printed
    // then. Made once; it lives until the process ends.
    std::unique_ptr<DisplayPlatform> (*openDisplay)(int& argc, char** argv) = nullptr;
    // The same on the Wayland compositor ($WAYLAND_DISPLAY) with Qt's
    // Wayland platform. Null when no compositor can be reached (nothing is
    // said then) or Qt's Wayland platform is missing (`why` says so).
    std::unique_ptr<DisplayPlatform> (*openWaylandDisplay)(int& argc, char** argv, std::string* why) = nullptr;
    // Shows `text` in Qt's message box titled `title`, on the display
    // openDisplay() would use (or the one Qt runs on already), and returns
    // once the user closed it; false, with nothing printed, when no display
    // can be reached.
    bool (*showMessage)(int& argc, char** argv, const char* title, const char* text) = nullptr;
};

}  // namespace plorvane::qt

// The module's one entry point, looked up by this name.
#define PLORVANE_DIALOG_MODULE_ENTRY "plorvane_qt_dialog_module"
extern "C" const plorvane::qt::DialogModule* plorvane_qt_dialog_module();
