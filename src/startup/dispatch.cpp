/*
 * Turns the program's arguments into one start action and runs it. decideDispatch, helped by
 * decideModule for dash options, builds a Dispatch. runPlorvane prints help, version or usage
 * itself, or seeds one random source and hands it to the run function of the chosen mode. Each run
 * function tries displays in the order chooseShowDisplay gives, builds the mode's form on the
 * first that opens and returns its platform's run() status. Every display, stream and hook comes
 * from StartupEnvironment, and an unset display hook counts as a display that cannot be reached.
 */
#include "startup/dispatch.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <ostream>

#include "dialog/shapes5.h"
#include "display/control_form.h"
#include "display/generator_picture_maker.h"
#include "display/main_form.h"
#include "display/sample_picture.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "settings/settings_file.h"
#include "startup/command_line.h"
#include "startup/display_choice.h"
#include "startup/idle_watcher.h"
#include "startup/message_form.h"
#include "startup/module_options.h"
#include "startup/render_command.h"
#include "startup/run_marker.h"
#include "startup/standard_streams.h"
#include "startup/usage.h"
#ifdef _WIN32
#include "platform/win32/password_change.h"
#endif

namespace plorvane {

namespace {

// Both spellings match, so "--root" and "-root" are the same option; the match is exact, so
// "--root=1" is not one.
bool isOption(const std::string& a, const char* name) { return a == std::string("--") + name || a == std::string("-") + name; }

Dispatch usageError(std::string message) {
    Dispatch d;
    d.action = StartAction::UsageError;
    d.error = std::move(message);
    return d;
}

// Options come in any order: --root, --window-id with its value, or a settings option given to
// readModuleOption. The first bad argument ends the parse with a usage error.
Dispatch decideModule(const std::vector<std::string>& args, const std::string& xscreensaverWindow) {
    bool root = false;
    std::optional<std::uint64_t> windowId;
    SettingsOverrides overrides;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isOption(a, "root")) {
            root = true;
        } else if (isOption(a, "window-id")) {
            // The id is the next argument, consumed by ++i; a trailing "--window-id" has none. A
            // repeated --window-id keeps the last value.
            if (i + 1 >= args.size()) return usageError(a + " needs a window id (0x... or decimal)");
            windowId = parseWindowId(args[++i]);
            if (!windowId) return usageError("not a window id: " + args[i]);
        } else {
            std::string error;
            // Read means readModuleOption took the argument and filled overrides; NotAnOption
            // means nothing claimed it.
            switch (readModuleOption(args, i, overrides, error)) {
                case OptionRead::Read: break;
                case OptionRead::Error: return usageError(error);
                case OptionRead::NotAnOption: return usageError("unknown option: " + a);
            }
        }
    }
    // Settings overrides alone have no window to draw in, so one of the two target options is
    // required.
    if (!root && !windowId) return usageError("settings options work only with --root or --window-id");
    Dispatch d;
    d.action = StartAction::Module;
    d.overrides = overrides;
    d.runMode = RunMode::Module;
    // An explicit --window-id wins over $XSCREENSAVER_WINDOW. With --root and no such variable,
    // hostWindow stays 0, which runModule takes as the root window of the display it opens.
    if (windowId) {
        d.hostWindow = *windowId;
    } else if (root && !xscreensaverWindow.empty()) {
        const std::optional<std::uint64_t> id = parseWindowId(xscreensaverWindow);
        if (!id) return usageError("XSCREENSAVER_WINDOW is not a window id: " + xscreensaverWindow);
        d.hostWindow = *id;
    }
    return d;
}

// Microseconds since local midnight fit in 37 bits (at most 86,399,999,999), and the pid is
// shifted to bit 40, so the two never overlap. Example: at 01:00:00.000005 the time part is
// 3,600,000,005.
std::uint64_t seedFromTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // Only the sub-second part of the epoch count is kept, because whole seconds come from the
    // local broken-down time.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1'000'000;
    const std::uint64_t sinceMidnight =
        static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1'000'000u +
        static_cast<std::uint64_t>(micros);
    // Savers started in the same microsecond (one per monitor) still differ.
    return sinceMidnight ^ (static_cast<std::uint64_t>(::getpid()) << 40);
}

// The standard streams are made only when there is something to say.
std::ostream& errStream(const StartupEnvironment& env) { return env.err ? *env.err : standardError(); }
std::ostream& outStream(const StartupEnvironment& env) { return env.out ? *env.out : standardOutput(); }

// An unset openDisplay hook gives null, the same as a display that cannot be reached.
std::unique_ptr<DisplayPlatform> openDisplay(const StartupEnvironment& env) {
    return env.openDisplay ? env.openDisplay() : nullptr;
}

// Builds the form setup shared by show and module mode. readSettings holds random by reference and
// report holds env by reference, so both must outlive the form; the callers keep them alive across
// platform->run(). The settings file and overrides are copied into the lambda.
MainFormSetup displaySetup(const StartupEnvironment& env, RandomSource& random, RunMode mode,
                           const SettingsOverrides& overrides = {}) {
    MainFormSetup setup;
    setup.runMode = mode;
    setup.readSettings = [file = env.data.settingsFile(), &random, overrides] {
        return readDisplaySettings(file, random, &overrides);
    };
    setup.makeGenerator = env.makeGenerator;
    setup.data = env.data;
    // The stream is made only when there is something to say.
    setup.report = [&env](const std::string& line) { errStream(env) << line << '\n'; };
    // Only show mode gets writeMarkerIdle, which writes the NoDisplay marker and passes any
    // failure back through its error argument.
    if (mode == RunMode::Show)
        setup.writeMarkerIdle = [data = env.data](std::string* error) {
            return writeRunMarker(data, RunMarker::NoDisplay, error);
        };
    return setup;
}

// Returns 2 for a bad display setting, 0 when startShowMode gives no claim, 1 when no display or
// full-screen window can be made, and otherwise the platform loop's status.
int runShow(const StartupEnvironment& env, RandomSource& random) {
    const ShowDisplayChoice choice = chooseShowDisplay(env.platformChoice, env.waylandDisplay, env.waylandShell);
    if (!choice.error.empty()) {
        errStream(env) << "plorvane: " << choice.error << '\n';
        return 2;
    }
    // This must come before startShowMode, so that the hold already covers the moment the claim is
    // taken.
    if (env.holdTerminationSignals) env.holdTerminationSignals();
    // The claim is held until the display form is gone.
    std::optional<DisplayClaim> claim = startShowMode(env.data);
    if (!claim) return 0;  // a display runs already
    std::unique_ptr<DisplayPlatform> platform;
    // A failed Wayland attempt moves on to X11 when the order lists both, which happens when
    // WAYLAND_DISPLAY is set and nothing forces a kind.
    for (DisplayKind kind : choice.order) {
        if (kind == DisplayKind::Wayland)
            platform = env.openWaylandDisplay ? env.openWaylandDisplay(env.waylandShell) : nullptr;
        else
            platform = openDisplay(env);
        if (platform) break;
    }
    if (!platform) {
        // No form will run to write the marker, so it is written here before the report; the
        // result of the write is not checked.
        writeRunMarker(env.data, RunMarker::NoDisplay);
        errStream(env) << "plorvane: no display to show the screensaver on (" << noDisplayReached(choice.order)
                       << ")\n";
        return 1;
    }
    MainForm4 form(*platform, random, displaySetup(env, random, RunMode::Show));
    if (!form.load()) {
        errStream(env) << "plorvane: the full-screen window could not be made\n";
        return 1;
    }
    return platform->run();
}

int runPreview(const StartupEnvironment& env, std::uint64_t host) {
    std::unique_ptr<DisplayPlatform> platform = openDisplay(env);
    if (!platform) return 0;  // no window to show in: the preview ends at once
    // Without a samplePicture hook, the form gets a new Surface of kSampleWidth by kSampleHeight.
    ControlForm4 form(*platform, env.samplePicture ? env.samplePicture() : Surface(kSampleWidth, kSampleHeight));
    // host may be 0 when the "/P" handle was missing or out of range; it is passed on unchanged.
    form.load(host);
    return platform->run();
}

// The root window of --root outside xscreensaver: on Wayland the background
// of every output (a live wallpaper), on X11 the root window.
std::unique_ptr<DisplayPlatform> openRootDisplay(const StartupEnvironment& env, int* status) {
    // *status is written only on failure, so the caller's starting value stays in place when a
    // platform is returned.
    const ShowDisplayChoice choice = chooseShowDisplay(env.platformChoice, env.waylandDisplay, env.waylandShell);
    if (!choice.error.empty()) {
        errStream(env) << "plorvane: " << choice.error << '\n';
        *status = 2;
        return nullptr;
    }
    for (DisplayKind kind : choice.order) {
        // A failed X11 attempt moves on to the next kind without a message; the final message
        // names every kind that was tried.
        if (kind == DisplayKind::X11) {
            if (std::unique_ptr<DisplayPlatform> platform = openDisplay(env)) return platform;
            continue;
        }
        std::unique_ptr<DisplayPlatform> platform =
            env.openWaylandDisplay ? env.openWaylandDisplay(env.waylandShell) : nullptr;
        if (!platform) continue;
        // A compositor that can be reached but has no background layer ends the search with status
        // 1 and does not fall back to X11, so the layer-shell message is the one the user sees.
        if (platform->rootWindow() == 0) {
            errStream(env) << "plorvane: the Wayland compositor offers no background layer to draw on "
                              "(zwlr_layer_shell_v1)\n";
            *status = 1;
            return nullptr;
        }
        return platform;
    }
    errStream(env) << "plorvane: no display to draw on (" << noDisplayReached(choice.order) << ")\n";
    *status = 1;
    return nullptr;
}

int runModule(const StartupEnvironment& env, RandomSource& random, std::uint64_t host,
              const SettingsOverrides& overrides) {
    int status = 1;
    // A nonzero host opens only openDisplay, with no Wayland and no display choice. A host of 0
    // goes through openRootDisplay, which reports its own failures and sets status, so only the
    // first path prints a message below.
    std::unique_ptr<DisplayPlatform> platform = host != 0 ? openDisplay(env) : openRootDisplay(env, &status);
    if (!platform) {
        if (host != 0) errStream(env) << "plorvane: no display to draw on (is DISPLAY set?)\n";
        return status;
    }
    MainFormSetup setup = displaySetup(env, random, RunMode::Module, overrides);
    // With host 0 the form draws in the platform's root window: the X11 root, or the Wayland
    // background layer.
    setup.host = host != 0 ? host : platform->rootWindow();
    MainForm4 form(*platform, random, std::move(setup));
    if (!form.load()) {
        errStream(env) << "plorvane: there is no window " << host << " to draw in\n";
        return 1;
    }
    return platform->run();
}

// Returns 2 for a bad display setting, 0 when another watcher holds the session lock, 1 when no
// lock or display can be had, or an opener's own status, and otherwise the session loop's status.
int runIdle(const StartupEnvironment& env, std::uint32_t timeoutMs) {
    const ShowDisplayChoice choice = chooseShowDisplay(env.platformChoice, env.waylandDisplay, env.waylandShell);
    if (!choice.error.empty()) {
        errStream(env) << "plorvane: " << choice.error << '\n';
        return 2;
    }
    // One watcher per session.
    const std::filesystem::path folder =
        env.runtimeDir.empty() ? env.data.root() : std::filesystem::path(env.runtimeDir);
    // lock is a local, so it stays held until runIdle returns after session->run(). A second
    // watcher gets HeldElsewhere and ends with status 0.
    FileLock lock;
    // An empty folder, meaning no runtime dir and an empty data root, counts as Unavailable
    // without touching the file system.
    switch (folder.empty() ? FileLock::Outcome::Unavailable
                           : FileLock::tryLock(folder / "plorvane-idle.lock", lock)) {
        case FileLock::Outcome::Locked:
            break;
        case FileLock::Outcome::HeldElsewhere:
            errStream(env) << "plorvane: an idle watcher runs already in this session\n";
            return 0;
        case FileLock::Outcome::Unavailable:
            errStream(env) << "plorvane: the idle watcher's lock cannot be taken in "
                           << (folder.empty() ? std::string("any folder") : folder.string()) << '\n';
            return 1;
    }
    std::unique_ptr<IdleSession> session;
    for (DisplayKind kind : choice.order) {
        const auto& open = kind == DisplayKind::Wayland ? env.openWaylandIdle : env.openX11Idle;
        // An unset opener gives a default IdleOpening, which has no session and an empty why, so
        // the loop goes on to the next kind.
        IdleOpening opening = open ? open() : IdleOpening{};
        session = std::move(opening.session);
        if (session) break;
        // The display is there but the watcher cannot watch it: say why.
        if (!opening.why.empty()) {
            errStream(env) << "plorvane: " << opening.why << '\n';
            return opening.status;
        }
    }
    if (!session) {
        errStream(env) << "plorvane: no display to watch for idle time (" << noDisplayReached(choice.order) << ")\n";
        return 1;
    }
    // Applications' holds on the session bus, where the watcher can serve
    // them; where another program serves them, it holds the saver back
    // through the display server itself.
    std::string why;
    // inhibitions may be null, and the reason left in why is not printed. The unique_ptr is a
    // local, so the raw pointer in the setup stays valid while session->run() runs.
    std::unique_ptr<IdleInhibitions> inhibitions =
        env.serveInhibitions ? env.serveInhibitions(*session, &why) : nullptr;
    IdleWatcherSetup setup;
    setup.inhibitions = inhibitions.get();
    setup.timeoutMs = timeoutMs;
    setup.startSaver = env.startSaver;
    setup.stopSaver = env.stopSaver;
    setup.report = [&env](const std::string& line) { errStream(env) << line << '\n'; };
    IdleWatcher watcher(*session, std::move(setup));
    // The watcher is started before session->run(), and the loop's result becomes the exit status.
    watcher.start();
    return session->run();
}

// "/C" ends before its dialog shows: the reason goes to stderr and, for a
// user who started it from a menu and sees no terminal, into a message
// window on whichever display can be reached (with none, stderr alone).
void sayConfigureFailed(const StartupEnvironment& env, const std::string& why) {
    errStream(env) << "plorvane: " << why << '\n';
    const std::string text = "The settings cannot be shown: " + why + ".";
    // A message box from the system or toolkit is enough when it is shown; the program's own
    // windows are tried only when showMessage is unset or returns false.
    if (env.showMessage && env.showMessage(text)) return;
    ShowDisplayChoice choice = chooseShowDisplay(env.platformChoice, env.waylandDisplay);
    // A bad PLORVANE_PLATFORM leaves the order empty. Choosing again with no platform and no shell
    // setting still lets the message reach Wayland or X11.
    if (!choice.error.empty()) choice = chooseShowDisplay("", env.waylandDisplay);
    for (DisplayKind kind : choice.order) {
        std::unique_ptr<DisplayPlatform> platform;
        if (kind == DisplayKind::Wayland)
            platform = env.openWaylandDisplay ? env.openWaylandDisplay("") : nullptr;
        else
            platform = openDisplay(env);
        // Stops at the first display that shows the window; when none does, stderr already holds
        // the reason.
        if (platform && showMessageWindow(*platform, kSettingsMessageTitle, text)) return;
    }
}

// Returns 2 when the dialog's controls are missing or the display setting is bad, 1 when no
// display or dialog form can be made, and otherwise the platform loop's status. A bad display
// setting goes only to stderr; the other failures also go through sayConfigureFailed.
int runConfigure(const StartupEnvironment& env, RandomSource& random) {
    if (env.dialogUnavailable) {
        if (const std::optional<std::string> why = env.dialogUnavailable()) {
            sayConfigureFailed(env, *why);
            return 2;
        }
    }
    // The display with the dialog's controls, chosen as show mode chooses
    // its display (the Wayland shell aside); a backend whose one display
    // has them (the headless one) gives it through openDisplay.
    const ShowDisplayChoice choice = chooseShowDisplay(env.platformChoice, env.waylandDisplay);
    if (!choice.error.empty()) {
        errStream(env) << "plorvane: " << choice.error << '\n';
        return 2;
    }
    std::unique_ptr<DisplayPlatform> platform;
    for (DisplayKind kind : choice.order) {
        if (kind == DisplayKind::Wayland)
            platform = env.openWaylandDialogDisplay ? env.openWaylandDialogDisplay() : nullptr;
        else
            platform = env.openDialogDisplay ? env.openDialogDisplay() : openDisplay(env);
        if (platform) break;
    }
    if (!platform) {
        sayConfigureFailed(env, "no display to show the settings on (" + noDisplayReached(choice.order) + ")");
        return 1;
    }
    std::unique_ptr<DialogForm> dialog = platform->createDialogForm();
    if (!dialog) {
        sayConfigureFailed(env, "the settings dialog cannot be shown on this display");
        return 1;
    }
    Shapes5Setup setup;
    setup.runMode = RunMode::Configure;
    setup.data = env.data;
    setup.errors = &errStream(env);
    shapes5 form(*platform, random, std::move(dialog), std::move(setup));
    form.activate();
    return platform->run();
}

}  // namespace

// For example, "0x1A" is hex with digits "1A": 1*16+10 = 26. "0x" alone has size 2, so it is read
// as decimal and fails on 'x'. "4294967296" passes the length check but is above 0xFFFFFFFF.
std::optional<std::uint64_t> parseWindowId(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // At most ten digits keeps the sum below 16^10, so the loop cannot overflow a uint64. It also
    // rejects zero padding beyond ten digits.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(v);
    }
    // 0 is refused, which leaves it free to mean the root window in Dispatch::hostWindow.
    if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
    return value;
}

// Checks run in this order: empty args give Usage, then help or -h, version, exactly "--render"
// (not "-render"), idle, then any other dash argument longer than one character for module
// options. Everything else is joined and read as a slash switch.
Dispatch decideDispatch(const std::vector<std::string>& args, const std::string& xscreensaverWindow) {
    Dispatch d;
    if (args.empty()) return d;
    const std::string& first = args[0];
    if (isOption(first, "help") || first == "-h") {
        d.action = StartAction::Help;
        return d;
    }
    if (isOption(first, "version")) {
        d.action = StartAction::Version;
        return d;
    }
    if (first == "--render") {
        d.action = StartAction::Render;
        return d;
    }
    if (isOption(first, "idle")) {
        if (args.size() > 2) return usageError("--idle takes one time at most");
        const std::optional<std::uint32_t> ms = args.size() == 2 ? parseIdleTime(args[1]) : kDefaultIdleMs;
        if (!ms)
            return usageError("--idle takes a time from 5 seconds to 24 hours: minutes (5), or 90s, 10m, 1h; not " +
                              args[1]);
        d.action = StartAction::Idle;
        d.idleMs = *ms;
        return d;
    }
    // A lone "-" is not an option. It falls through to the switch path, where it matches no mode
    // and leaves Usage.
    if (first.size() > 1 && first[0] == '-') return decideModule(args, xscreensaverWindow);

    // The command line as the system gives it: one text after the name.
    std::string line;
    // Example: {"/p", "1234"} becomes "/p 1234", which gives the switch "/P" and hands " 1234" to
    // the handle parser.
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? " " : "") + args[i];
    const CommandLine cl = parseCommandLine(line);
    // Any other switch, including a short or empty one, leaves the default action Usage.
    if (cl.modeSwitch == "/C") {
        d.action = StartAction::Configure;
        d.runMode = RunMode::Configure;
    } else if (cl.modeSwitch == "/S") {
        d.action = StartAction::Show;
        d.runMode = RunMode::Show;
    } else if (cl.modeSwitch == "/P") {
        d.action = StartAction::Preview;
        d.runMode = RunMode::Preview;
        // Only "/P" and "/A" take the handle; for "/S" and "/C", any text after the switch is
        // ignored.
        d.hostWindow = cl.hostWindow;
    } else if (cl.modeSwitch == "/A") {
        d.action = StartAction::PasswordChange;
        d.runMode = RunMode::PasswordChange;
        d.hostWindow = cl.hostWindow;
    }
    return d;
}

StartupEnvironment defaultStartupEnvironment() {
    StartupEnvironment env;
    env.makeGenerator = makeShapeGenerator;
    env.samplePicture = makeSamplePicture;
    env.render = renderCommand;
    // Each variable is read once here; an unset variable leaves its field an empty string.
    if (const char* w = std::getenv("XSCREENSAVER_WINDOW")) env.xscreensaverWindow = w;
    if (const char* p = std::getenv("PLORVANE_PLATFORM")) env.platformChoice = p;
    if (const char* w = std::getenv("WAYLAND_DISPLAY")) env.waylandDisplay = w;
    if (const char* w = std::getenv("PLORVANE_WAYLAND_SHELL")) env.waylandShell = w;
    // $XDG_RUNTIME_DIR is taken only when it is an absolute path; otherwise runIdle puts its lock
    // in the data folder.
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && r[0] == '/') env.runtimeDir = r;
#ifdef _WIN32
    // This hook is set only on Windows; elsewhere it stays null and "/A" prints a message instead.
    env.changePassword = [](std::uint32_t owner) { changeScreenSaverPassword(owner); };
#endif
    return env;
}

int runPlorvane(const std::vector<std::string>& args, const StartupEnvironment& env, RunMode* runMode) {
    const Dispatch d = decideDispatch(args, env.xscreensaverWindow);
    switch (d.action) {
        // Actions that need no display return before the random source exists, so they do not
        // depend on env.seed or the clock.
        case StartAction::Usage:
            errStream(env) << usageText();
            return 2;
        case StartAction::UsageError:
            errStream(env) << "plorvane: " << d.error << " (plorvane --help lists the options)\n";
            return 2;
        case StartAction::Help:
            outStream(env) << usageText();
            return 0;
        case StartAction::Version:
            outStream(env) << versionText();
            return 0;
        case StartAction::Render:
            return env.render ? env.render(args) : 2;
        default:
            break;
    }

    // 1. One random source for the whole run, seeded from the time of day.
    SeededRandom random(env.seed ? *env.seed : seedFromTimeOfDay());
    // The mode is passed to the caller before the mode runs, so the caller has it even while that
    // mode has not yet returned.
    if (runMode) *runMode = d.runMode;

    // The marker writes of configure, preview and password change come
    // first and are not guarded: a failure ends the program with a report.
    std::string error;
    // Reports a failed marker write on stderr only; error is shared with the Configure branch
    // below.
    const auto clearMarker = [&] {
        if (writeRunMarker(env.data, RunMarker::NoDisplay, &error)) return true;
        errStream(env) << "plorvane: " << error << '\n';
        return false;
    };
    switch (d.action) {
        case StartAction::Show:
            return runShow(env, random);
        case StartAction::Configure:
            // Configure does not use clearMarker, because sayConfigureFailed can also put the
            // failure in a message window.
            if (!writeRunMarker(env.data, RunMarker::NoDisplay, &error)) {
                sayConfigureFailed(env, error);
                return 1;
            }
            return runConfigure(env, random);
        case StartAction::Preview:
            if (!clearMarker()) return 1;
            return runPreview(env, d.hostWindow);
        case StartAction::PasswordChange:
            if (!clearMarker()) return 1;
            if (env.changePassword) {
                // The cast loses nothing: "/A" handles come from CommandLine::hostWindow, which is
                // already 32-bit.
                env.changePassword(static_cast<std::uint32_t>(d.hostWindow));
                return 0;
            }
            outStream(env) << "plorvane: passwords are managed by the system's screen locker; there is nothing to change here\n";
            return 0;
        case StartAction::Module:
            return runModule(env, random, d.hostWindow, d.overrides);
        case StartAction::Idle:
            return runIdle(env, d.idleMs);
        // Actions not listed here, all of which returned above, end with 2.
        default:
            return 2;
    }
}

}  // namespace plorvane
