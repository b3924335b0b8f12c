// The program's entry point: the command line goes to start-up, which opens
// the display (Qt on X11 when built with it) only when the mode needs one.

#include <iostream>
#include <string>
#include <vector>

#include "startup/dispatch.h"

#ifdef PLORVANE_HAVE_QT
#include "platform/qt/qt_platform.h"
#endif
#ifdef _WIN32
#include "platform/win32/process_entry.h"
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
#ifdef _WIN32
    // There is no Windows display or settings dialog yet: the modes that
    // need a window say so and end; --render, --help, --version and "/A" work.
    switch (plorvane::decideDispatch(args, std::string()).action) {
        case plorvane::StartAction::Show:
        case plorvane::StartAction::Preview:
        case plorvane::StartAction::Configure:
        case plorvane::StartAction::Module:
            std::cerr << "plorvane: the Windows display is not built yet\n";
            return 1;
        default:
            break;
    }
#endif
    plorvane::StartupEnvironment env = plorvane::defaultStartupEnvironment();
#ifdef PLORVANE_HAVE_QT
    env.openDisplay = [&argc, argv] { return plorvane::openQtDisplay(argc, argv); };
    env.openDialogDisplay = [&argc, argv] {
        return plorvane::openQtDisplay(argc, argv, plorvane::QtDisplayKind::Dialog);
    };
#endif
    return plorvane::runPlorvane(args, env);
}
