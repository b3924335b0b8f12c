#pragma once
// Start-up: reads the command line, brings the run-state marker into the
// state the mode needs, and starts the form that serves the mode.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/picture_maker.h"
#include "drawing/surface.h"
#include "files/data_folder.h"
#include "platform/display_platform.h"
#include "platform/idle_inhibitions.h"
#include "platform/idle_session.h"
#include "settings/run_mode.h"
#include "settings/settings_overrides.h"

namespace plorvane {

enum class StartAction {
    Usage,           // empty or unknown command line: usage on stderr, nothing else
    UsageError,      // a bad option or value: one line on stderr
    Help,            // --help: usage on stdout
    Version,         // --version
    Render,          // --render ...: the picture to a file, no display
    Configure,       // "/C"
    Show,            // "/S"
    Preview,         // "/P id"
    PasswordChange,  // "/A id"
    Module,          // --root, --window-id: inside a screen locker's window
    Idle,            // --idle [TIME]: starts "/S" when the session is idle
};

struct Dispatch {
    StartAction action = StartAction::Usage;
    RunMode runMode = RunMode::Undecided;
    // "/P", "/A": the handle after the switch. Module mode: the window to
    // draw in; 0 for the root window.
    std::uint64_t hostWindow = 0;
    std::string error;  // UsageError: what was wrong
    // Module mode: settings given on the command line for this run.
    SettingsOverrides overrides;
    // --idle: how long the session is idle before the saver starts.
    std::uint32_t idleMs = 0;
};

// The decision alone. `args` are the arguments after the program's name;
// `xscreensaverWindow` is $XSCREENSAVER_WINDOW (empty when not set).
Dispatch decideDispatch(const std::vector<std::string>& args, const std::string& xscreensaverWindow);

// A window id as xscreensaver gives it: "0x" and hex digits, or decimal.
// Nothing for 0, an empty text, trailing junk or a value above 32 bits.
std::optional<std::uint64_t> parseWindowId(const std::string& text);

// What opening the session's idle time for --idle gave: the session; or
// nothing, with why not when the display was reached (empty: it was not),
// and the status to end with (0 where another program starts savers
// already).
struct IdleOpening {
    std::unique_ptr<IdleSession> session;
    std::string why;
    int status = 1;
};

// The title of the window in which "/C" says why it cannot open its dialog.
inline constexpr const char* kSettingsMessageTitle = "Plorvane settings";

struct StartupEnvironment {
    DataFolder data = DataFolder::fromEnvironment();
    // Where text goes; null: the program's standard output and error.
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // Connects to the display; null when there is none.
    std::function<std::unique_ptr<DisplayPlatform>()> openDisplay;
    // Show mode on a Wayland desktop: connects to the Wayland compositor;
    // null when there is none. Unset: the program has no Wayland display.
    // Its argument is $PLORVANE_WAYLAND_SHELL: "layer" or "xdg" for that
    // shell alone, empty for the layer shell where there is one.
    std::function<std::unique_ptr<DisplayPlatform>(const std::string& shell)> openWaylandDisplay;
    // $PLORVANE_PLATFORM, $WAYLAND_DISPLAY and $PLORVANE_WAYLAND_SHELL
    // (empty when not set), which choose the display of show mode and of
    // the wallpaper (startup/display_choice.h).
    std::string platformChoice;
    std::string waylandDisplay;
    std::string waylandShell;
    // Connects to the display with the dialog's controls as well (its
    // createDialogForm() makes forms); null when there is no display. Only
    // the configuration dialog opens this one: the controls cost the
    // display modes nothing.
    std::function<std::unique_ptr<DisplayPlatform>()> openDialogDisplay;
    // The same on the Wayland compositor, where a Wayland desktop puts the
    // dialog as show mode chooses its display; null when there is none.
    // Unset: the dialog has no Wayland display.
    std::function<std::unique_ptr<DisplayPlatform>()> openWaylandDialogDisplay;
    // Where the dialog's controls come in a part of their own, installed
    // apart from the program: nothing when they can be had, else the one
    // line that says why not and how to get them. "/C" then ends with
    // status 2 before it opens the dialog's display. Unset: nothing is
    // missing.
    std::function<std::optional<std::string>()> dialogUnavailable;
    // "/C" cannot open its dialog: shows the reason in the message box of
    // the system or of the dialog's toolkit (the Windows message box; Qt's,
    // through the dialog's module) and returns once the user closed it;
    // false when it cannot be shown there. Then, or when this is unset, a
    // message window of the program's own display (openWaylandDisplay,
    // openDisplay) shows it, where one can be reached; with no display at
    // all the reason goes to stderr alone.
    std::function<bool(const std::string& text)> showMessage;
    PictureMakerFactory makeGenerator;
    std::function<Surface()> samplePicture;
    std::function<int(const std::vector<std::string>&)> render;
    // "/A": shows the system's change-password dialog owned by the window
    // and returns when it closes (or at once when the system has none).
    // Null where passwords belong to the screen locker: a message says so.
    std::function<void(std::uint32_t owner)> changePassword;
    std::string xscreensaverWindow;
    // --idle: the session's idle time from the Wayland compositor and from
    // the X server, chosen as show mode chooses its display. Null when that
    // display cannot be reached, or it tells no idle time, or another
    // program starts savers there (IdleOpening). Unset: the program has no
    // such display.
    std::function<IdleOpening()> openWaylandIdle;
    std::function<IdleOpening()> openX11Idle;
    // --idle: serves applications' holds on the session bus through the
    // session's loop; null (with why not) when it cannot. Unset: no bus.
    std::function<std::unique_ptr<IdleInhibitions>(IdleSession& session, std::string* why)> serveInhibitions;
    // Starts "/S" of this program as a child process (its id, or -1), and
    // asks it to end (or kills it).
    std::function<int()> startSaver;
    // "/S": termination signals wait from before the run-state marker says
    // "running" until the display form can take them, so that one that
    // comes meanwhile ends the run as it would end it later (marker "0").
    // Unset: they end the process at once, as the system does.
    std::function<void()> holdTerminationSignals;
    std::function<bool(int pid, bool kill)> stopSaver;
    // $XDG_RUNTIME_DIR: where the lock of the session's one idle watcher
    // lies (the data folder when it is not set).
    std::string runtimeDir;
    // The seed of the random source; none: from the time of day.
    std::optional<std::uint64_t> seed;
};

// The environment of the real program: the data folder from the
// environment, the real generator, sample picture and render command, the
// standard output and error, and on Windows the system's change-password
// dialog.
// `openDisplay`, `openWaylandDisplay` and `openDialogDisplay` are left for
// main to give.
StartupEnvironment defaultStartupEnvironment();

// The entry point: runs the mode to its end and returns the process's exit
// status. `runMode` (when given) receives the mode that start-up set.
int runPlorvane(const std::vector<std::string>& args, const StartupEnvironment& env,
                RunMode* runMode = nullptr);

}  // namespace plorvane
