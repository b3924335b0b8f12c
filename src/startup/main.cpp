// The program's entry point: the command line goes to start-up, which opens
// the display (Qt on X11 when built with it, or the Windows display) only
// when the mode needs one.

#include <string>
#include <vector>

#include "startup/dispatch.h"

#ifdef PLORVANE_HAVE_XCB
#include <iostream>

#include "platform/xcb/xcb_platform.h"
#endif
#ifdef PLORVANE_HAVE_WAYLAND
#include <iostream>

#include "platform/wayland/wayland_platform.h"
#endif
#ifdef PLORVANE_HAVE_QT
#include "platform/qt/qt_platform.h"
#endif
#ifdef _WIN32
#include "platform/win32/process_entry.h"
#endif
#ifdef PLORVANE_HAVE_WIN32
#include "platform/win32/ui/win32_platform.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // A program of the windows subsystem: its text goes to the console it was
    // started from, if any. Its arguments come from the wide-character
    // command line, in UTF-8 like everywhere else.
    plorvane::connectToParentConsole();
    const std::vector<std::string> args = plorvane::processArguments();
#else
    const std::vector<std::string> args(argv + 1, argv + argc);
#endif
    plorvane::StartupEnvironment env = plorvane::defaultStartupEnvironment();
#ifdef PLORVANE_HAVE_XCB
    // The display modes: X11 through xcb alone.
    env.openDisplay = [] {
        std::string why;
        std::unique_ptr<plorvane::DisplayPlatform> display = plorvane::openXcbDisplay(&why);
        if (!display && !why.empty()) std::cerr << "plorvane: " << why << '\n';
        return display;
    };
#endif
#ifdef PLORVANE_HAVE_WAYLAND
    // Show mode on a Wayland desktop.
    env.openWaylandDisplay = [] {
        std::string why;
        std::unique_ptr<plorvane::DisplayPlatform> display = plorvane::openWaylandDisplay(&why);
        if (!display && !why.empty()) std::cerr << "plorvane: " << why << '\n';
        return display;
    };
#endif
#ifdef PLORVANE_HAVE_QT
    env.openDialogDisplay = [&argc, argv] {
        return plorvane::openQtDisplay(argc, argv, plorvane::QtDisplayKind::Dialog);
    };
#endif
#ifdef PLORVANE_HAVE_WIN32
    // One display serves every mode; its dialog form has the system's controls.
    env.openDisplay = [] { return plorvane::openWin32Display(); };
    env.openDialogDisplay = [] { return plorvane::openWin32Display(); };
#endif
    return plorvane::runPlorvane(args, env);
}
