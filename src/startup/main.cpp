// The program's entry point: the command line goes to start-up, which opens
// the display (X11 through xcb, Wayland for show mode on a Wayland desktop,
// the dialog's Qt module for "/C", or the Windows display) only when the
// mode needs one.

#include <string>
#include <vector>

#include "platform/big_page_memory.h"
#include "startup/dispatch.h"

#if defined(PLORVANE_HAVE_XCB) || defined(PLORVANE_HAVE_WAYLAND)
#include <signal.h>

#include <ostream>

#include "platform/child_process.h"

#include "startup/standard_streams.h"
#endif
#ifdef PLORVANE_HAVE_XCB
#include "platform/xcb/xcb_platform.h"
#endif
#ifdef PLORVANE_HAVE_WAYLAND
#include "platform/wayland/wayland_platform.h"
#endif
#ifdef PLORVANE_HAVE_SDBUS
#include "platform/sdbus/mutter_idle_monitor.h"
#include "platform/sdbus/screensaver_service.h"
#endif
#ifdef PLORVANE_HAVE_DIALOG_MODULE
#include "platform/qt/dialog_module_loader.h"
#endif
#ifdef _WIN32
#include "platform/win32/process_entry.h"
#endif
#ifdef PLORVANE_HAVE_WIN32
#include "platform/win32/ui/message_box.h"
#include "platform/win32/ui/win32_platform.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    // Before any surface: a full-screen picture painted whole (on Wayland,
    // for --render, in the dialog) then faults in a few big pages instead of
    // two thousand small ones, which the first picture of a run waits for.
    // The X11 display's form, drawn only in part, keeps to small pages.
    plorvane::usePixelMemory(&plorvane::bigPagePixelMemory());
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
        if (!display && !why.empty()) plorvane::standardError() << "plorvane: " << why << '\n';
        return display;
    };
    // --idle on X11; where xscreensaver starts the savers already, the
    // watcher ends with status 0 after saying so.
    env.openX11Idle = [] {
        plorvane::IdleOpening opening;
        bool otherSaverRuns = false;
        opening.session = plorvane::openXcbIdleSession(&opening.why, &otherSaverRuns);
        if (otherSaverRuns) opening.status = 0;
        return opening;
    };
#endif
#ifdef PLORVANE_HAVE_WAYLAND
    // Show mode and the wallpaper on a Wayland desktop.
    env.openWaylandDisplay = [](const std::string& shell) {
        using plorvane::WaylandShell;
        std::string why;
        std::unique_ptr<plorvane::DisplayPlatform> display = plorvane::openWaylandDisplay(
            &why, shell == "layer" ? WaylandShell::Layer : shell == "xdg" ? WaylandShell::Xdg : WaylandShell::Any);
        if (!display && !why.empty()) plorvane::standardError() << "plorvane: " << why << '\n';
        return display;
    };
#endif
#ifdef PLORVANE_HAVE_WAYLAND
    // --idle on Wayland; GNOME's compositor tells the idle time on the
    // session bus alone.
    env.openWaylandIdle = [] {
        plorvane::IdleOpening opening;
#ifdef PLORVANE_HAVE_SDBUS
        opening.session = plorvane::openWaylandIdleSession(&opening.why, plorvane::openMutterIdleMonitor);
#else
        opening.session = plorvane::openWaylandIdleSession(&opening.why);
#endif
        return opening;
    };
#endif
#if defined(PLORVANE_HAVE_XCB) || defined(PLORVANE_HAVE_WAYLAND)
    // --idle: the saver as a child process of the watcher.
    env.startSaver = [] { return plorvane::startSelf({"/S"}); };
    env.stopSaver = [](int pid, bool kill) { return plorvane::signalProcess(pid, kill ? SIGKILL : SIGTERM); };
    // "/S": a signal that comes while it starts waits for its loop.
    env.holdTerminationSignals = plorvane::holdTerminationSignals;
#endif
#ifdef PLORVANE_HAVE_SDBUS
    env.serveInhibitions = [](plorvane::IdleSession& session, std::string* why) {
        return plorvane::serveScreenSaverInhibitions(
            [&session](int fd, std::function<void()> readable) { session.watchDescriptor(fd, std::move(readable)); },
            why);
    };
#endif
#ifdef PLORVANE_HAVE_DIALOG_MODULE
    // The configuration dialog: Qt and its controls come in a module of
    // their own (the package plorvane-settings), loaded only for "/C".
    plorvane::qt::LoadedDialogModule dialog;
    env.dialogUnavailable = [&dialog]() -> std::optional<std::string> {
        dialog = plorvane::qt::loadDialogModule();
        if (dialog.module) return std::nullopt;
        return dialog.error + "; it comes with the package plorvane-settings";
    };
    env.openDialogDisplay = [&dialog, &argc, argv]() -> std::unique_ptr<plorvane::DisplayPlatform> {
        return dialog.module ? dialog.module->openDisplay(argc, argv) : nullptr;
    };
    env.openWaylandDialogDisplay = [&dialog, &argc, argv]() -> std::unique_ptr<plorvane::DisplayPlatform> {
        if (!dialog.module) return nullptr;
        std::string why;
        std::unique_ptr<plorvane::DisplayPlatform> display = dialog.module->openWaylandDisplay(argc, argv, &why);
        if (!display && !why.empty()) plorvane::standardError() << "plorvane: " << why << '\n';
        return display;
    };
    // "/C" that cannot open its dialog says why in Qt's message box where
    // the module and a display for it are there. A marker that cannot be
    // written stops "/C" before the module is loaded: it is loaded for the box.
    env.showMessage = [&dialog, &argc, argv](const std::string& text) {
        if (!dialog.module && dialog.error.empty()) dialog = plorvane::qt::loadDialogModule();
        return dialog.module && dialog.module->showMessage(argc, argv, plorvane::kSettingsMessageTitle, text.c_str());
    };
#endif
#ifdef PLORVANE_HAVE_WIN32
    // One display serves every mode; its dialog form has the system's controls.
    env.openDisplay = [] { return plorvane::openWin32Display(); };
    env.openDialogDisplay = [] { return plorvane::openWin32Display(); };
    env.showMessage = [](const std::string& text) {
        return plorvane::showWin32Message(plorvane::kSettingsMessageTitle, text);
    };
#endif
    return plorvane::runPlorvane(args, env);
}
