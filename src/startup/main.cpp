// The program's entry point: the command line goes to start-up, which opens
// the display (Qt on X11 when built with it) only when the mode needs one.

#include <iostream>
#include <string>
#include <vector>

#include "startup/dispatch.h"

#ifdef PLORVANE_HAVE_QT
#include "platform/qt/qt_platform.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    // There is no Windows display or settings dialog yet: the modes that
    // need a window say so and end; --render, --help and --version work.
    switch (plorvane::decideDispatch(args, std::string()).action) {
        case plorvane::StartAction::Show:
        case plorvane::StartAction::Preview:
        case plorvane::StartAction::PasswordChange:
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
