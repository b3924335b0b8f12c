/*
 * Sets up one private, headless KWin session per test and runs helper programs inside it. The
 * constructor copies the programs into a runtime folder owned by the session user, starts the
 * session bus, then starts KWin, and polls for screenshots until one succeeds. Every helper call
 * goes through runHelper, which keeps the helper's log as lastFailure_ when the helper does not
 * exit with 0. The destructor shuts down in the reverse order: KWin first, then the bus.
 */
#include "kwin_test_server.h"

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace plorvane::testing {

namespace fs = std::filesystem;

namespace {

// Used twice: as WAYLAND_DISPLAY, and as the name of the socket file in the runtime folder that
// the readiness check looks for.
constexpr const char* kSocket = "wayland-kwin";

// `value` as KWin's --scale reads it: 1, 1.5, 1.25.
std::string scaleText(double value) {
    // The stream's default formatting drops a trailing zero, so 1.0 becomes "1" and 1.5 stays
    // "1.5".
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// With no session user, the constructor sets why_ and stops here, so ok_ stays false.
KWinTestServer::KWinTestServer(int width, int height, double scale, int outputs) : user_(sessionUser()) {
    if (!user_) {
        why_ = "running as root without the user plorvane-test (scripts/setup.sh makes it)";
        return;
    }
    ::chmod(dir_.path().c_str(), 0755);
    runtime_ = dir_.path() / "run";
    const fs::path bin = runtime_ / "bin";
    fs::create_directories(bin);
    fs::create_directories(runtime_ / "data");
    fs::copy_file(PLORVANE_BIN, program());
    fs::copy_file(PLORVANE_KWIN_BIN, bin / "kwin_wayland");
    fs::copy_file(PLORVANE_KWIN_SCREENSHOT_BIN, bin / "kwin_screenshot");
    fs::copy_file(PLORVANE_FAKE_INPUT_BIN, bin / "fake_input");
    fs::copy_file(PLORVANE_OUTPUT_SWITCH_BIN, bin / "output_switch");
    // Ownership is given to the user first, and only then is the runtime folder narrowed to 0700,
    // so that user can still use everything inside it.
    for (const fs::path& p : {runtime_, bin, runtime_ / "data", program(), bin / "kwin_wayland",
                              bin / "kwin_screenshot", bin / "fake_input", bin / "output_switch"})
        giveTo(p, *user_);
    ::chmod(runtime_.c_str(), 0700);

    // The session bus first, at the place its clients look for by default
    // ($XDG_RUNTIME_DIR/bus).
    bus_ = startSessionBus(PLORVANE_DBUS_DAEMON_BIN, *user_, runtime_, environment(), dir_.path() / "dbus.log", &why_);
    // startSessionBus fills why_ when it fails; returning here leaves ok_ false.
    if (!why_.empty()) return;

    // These two variables let helpers of the session use KWin's screenshot and fake-input
    // interfaces without permission checks.
    kwin_ = Process(*user_,
                    {(bin / "kwin_wayland").string(), "--virtual", "--width", std::to_string(width), "--height",
                     std::to_string(height), "--scale", scaleText(scale), "--output-count", std::to_string(outputs),
                     "--socket", kSocket, "--no-lockscreen",
                     "--no-global-shortcuts", "--no-kactivities"},
                    environment({"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"}),
                    dir_.path() / "kwin.log");
    // Ready when it draws: a screenshot of the empty workspace comes back.
    ok_ = waitUntil(
        [this] {
            // If KWin has exited, the wait ends at once; the check after it then reports the exit
            // status instead of a timeout.
            if (kwin_.poll()) return true;
            // The socket is checked first, so the screenshot helper is not run before KWin
            // listens. A failed screenshot returns an empty one, so a width above 0 means a real
            // picture.
            return fs::exists(runtime_ / kSocket) && screenshot().width > 0;
        },
        std::chrono::seconds(30));
    if (kwin_.poll()) {
        ok_ = false;
        why_ = "KWin ended at its start with status " + std::to_string(*kwin_.poll()) + "; " + compositorLogTail();
    } else if (!ok_) {
        why_ = "KWin gives no screenshot (" + lastFailure_ + "); " + compositorLogTail();
    }
}

// Waits up to 5 s after SIGTERM before forcing SIGKILL; the final wait collects the process either
// way. The bus is stopped after KWin, since KWin is its client.
KWinTestServer::~KWinTestServer() {
    kwin_.signal(SIGTERM);
    if (!kwin_.wait(std::chrono::seconds(5))) kwin_.signal(SIGKILL);
    kwin_.wait();
    // The bus and what it may have started for KWin.
    stopSessionBus(bus_);
}

std::vector<std::string> KWinTestServer::environment(const std::vector<std::string>& extra) const {
    return withEntries(
        {
            "HOME=" + runtime_.string(),
            "XDG_RUNTIME_DIR=" + runtime_.string(),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime_ / "bus").string(),
            "WAYLAND_DISPLAY=" + std::string(kSocket),
            "PATH=/usr/bin:/bin",
            "PLORVANE_HOME=" + dataDir().string(),
            // LeakSanitizer stops the world with ptrace, which a container
            // may refuse; the leak checks run on the unit tests.
            "ASAN_OPTIONS=detect_leaks=0",
        },
        extra);
}

Process KWinTestServer::start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // The counter is incremented before use, so the first run of ".../bin/plorvane" logs to
    // "plorvane-1.log".
    const std::string name = fs::path(args.at(0)).filename().string() + "-" + std::to_string(++runs_) + ".log";
    return Process(*user_, args, environment(extraEnv), runtime_ / name);
}

bool KWinTestServer::run(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    Process p = start(args);
    // True only when the program exits with 0 within the timeout.
    return p.wait(timeout) == 0;
}

bool KWinTestServer::runHelper(const std::vector<std::string>& args) {
    // Its log holds its last run alone.
    const std::string name = fs::path(args.at(0)).filename().string() + ".log";
    std::error_code ec;
    // Any log from an earlier run is removed; the error code keeps a missing file from throwing.
    fs::remove(runtime_ / name, ec);
    Process p(*user_, args, environment(), runtime_ / name);
    if (p.wait(std::chrono::seconds(10)) == 0) return true;
    // Trailing newlines are trimmed. An empty log gives, for example, "kwin_screenshot failed and
    // said nothing", where the name has its ".log" (4 characters) removed.
    lastFailure_ = log(name);
    while (!lastFailure_.empty() && lastFailure_.back() == '\n') lastFailure_.pop_back();
    if (lastFailure_.empty()) lastFailure_ = name.substr(0, name.size() - 4) + " failed and said nothing";
    return false;
}

Screenshot KWinTestServer::screenshot() {
    const fs::path file = runtime_ / "shot.ppm";
    std::error_code ec;
    fs::remove(file, ec);
    if (!runHelper({(runtime_ / "bin" / "kwin_screenshot").string(), file.string()})) return {};
    return readPpm(file);
}

bool KWinTestServer::typeKey(int code) {
    return runHelper({(runtime_ / "bin" / "fake_input").string(), "key", std::to_string(code)});
}

bool KWinTestServer::switchOutput(const std::string& name, bool on) {
    return runHelper({(runtime_ / "bin" / "output_switch").string(), name, on ? "on" : "off"});
}

bool KWinTestServer::click() {
    // A relative move of one pixel comes before the click, so KWin sees a pointer event first.
    return runHelper({(runtime_ / "bin" / "fake_input").string(), "move", "1", "0", "wait", "100", "click"});
}

std::string KWinTestServer::compositorLogTail(std::size_t lines) const {
    // Both logs live in the runtime folder's parent, while log() reads from the runtime folder
    // itself, hence "../".
    std::string said = "KWin's log ends:\n" + lastLines(log("../kwin.log"), lines);
    const std::string bus = log("../dbus.log");
    if (!bus.empty()) said += "\nits session bus said:\n" + lastLines(bus, 5);
    return said;
}

std::string KWinTestServer::log(const std::string& name) const {
    std::ifstream in(runtime_ / name);
    // When the file cannot be opened, the stream reads nothing and the result is "".
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void KWinTestServer::handOver(const fs::path& path) const {
    // Does nothing when there is no session user.
    if (user_) giveTo(path, *user_);
}

}  // namespace plorvane::testing
