/*
 * Runs a private headless sway as the session user, inside a temporary folder whose run folder
 * holds copies of the program and its helpers handed to that user. The constructor waits for
 * sway's Wayland and IPC sockets, then for swaymsg to answer, and records the reason in why_ when
 * either fails. Every client goes through start(), which uses the session's environment and a
 * numbered log file. run(), screenshot(), typeKey(), mouse() and swaymsg() all build on start().
 * The destructor sends SIGTERM and falls back to SIGKILL after five seconds.
 */
#include "sway_test_server.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace plorvane::testing {

namespace fs = std::filesystem;

namespace {

// The first entry of `dir` whose name starts with `prefix` and does not end
// with `notSuffix`.
std::string findEntry(const fs::path& dir, const std::string& prefix, const std::string& notSuffix) {
    // With the error_code overload, a missing or unreadable folder yields no entries, and the
    // result is an empty string.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // For example, "wayland-1.lock" is skipped and "wayland-1" is returned.
        if (name.size() >= notSuffix.size() && name.compare(name.size() - notSuffix.size(), notSuffix.size(), notSuffix) == 0)
            continue;
        return name;
    }
    return {};
}

}  // namespace

SwayTestServer::SwayTestServer(const std::string& config) : user_(sessionUser()) {
    if (!user_) {
        why_ = "running as root without the user plorvane-test (scripts/setup.sh makes it)";
        return;
    }
    // The temporary folder is the test's; the runtime folder in it the
    // session user's, private as a runtime folder must be.
    ::chmod(dir_.path().c_str(), 0755);
    runtime_ = dir_.path() / "run";
    fs::create_directories(runtime_ / "bin");
    fs::create_directories(runtime_ / "data");
    fs::copy_file(PLORVANE_BIN, program());
    fs::copy_file(PLORVANE_VIRTUAL_POINTER_BIN, runtime_ / "bin" / "virtual_pointer");
    fs::copy_file(PLORVANE_IDLE_INHIBITOR_BIN, runtime_ / "bin" / "idle_inhibitor");
    {
        // The temporary stream is closed, and so flushed, before the file is handed over and sway
        // reads it.
        std::ofstream(runtime_ / "config") << config << '\n';
    }
    for (const fs::path& p : {runtime_, runtime_ / "bin", runtime_ / "data", program(), runtime_ / "bin" / "virtual_pointer",
                              runtime_ / "bin" / "idle_inhibitor",
                              runtime_ / "config"})
        giveTo(p, *user_);
    ::chmod(runtime_.c_str(), 0700);

    // Sway starts without WAYLAND_DISPLAY or SWAYSOCK; environment() can fill those only after the
    // sockets are found below.
    sway_ = Process(*user_, {PLORVANE_SWAY_BIN, "-c", (runtime_ / "config").string()},
                           {"HOME=" + runtime_.string(), "XDG_RUNTIME_DIR=" + runtime_.string(), "PATH=/usr/bin:/bin",
                            "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                           dir_.path() / "sway.log");
    // Ready when both its sockets are there and it answers.
    const bool up = waitUntil([this] {
        // A sway that has exited ends the wait early; the check after the wait turns this into
        // why_.
        if (sway_.poll()) return true;
        waylandDisplay_ = findEntry(runtime_, "wayland-", ".lock");
        // No file name contains "\n", so this takes the first entry starting with "sway-ipc."
        // whatever its ending.
        swaySock_ = findEntry(runtime_, "sway-ipc.", "\n");
        return !waylandDisplay_.empty() && !swaySock_.empty();
    });
    if (!up || sway_.poll()) {
        why_ = "sway did not start: " + log("../sway.log");
        return;
    }
    // Made absolute because clients receive it as SWAYSOCK.
    swaySock_ = (runtime_ / swaySock_).string();
    // Sway counts as ready only once "swaymsg -t get_outputs" exits with status 0.
    ok_ = waitUntil([this] { return swaymsg({"-t", "get_outputs"}); });
    if (!ok_) why_ = "sway does not answer: " + log("../sway.log");
}

SwayTestServer::~SwayTestServer() {
    sway_.signal(SIGTERM);
    if (!sway_.wait(std::chrono::seconds(5))) sway_.signal(SIGKILL);
    sway_.wait();
}

std::vector<std::string> SwayTestServer::environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env = {
        "HOME=" + runtime_.string(),
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "WAYLAND_DISPLAY=" + waylandDisplay_,
        "SWAYSOCK=" + swaySock_,
        "PATH=/usr/bin:/bin",
        "PLORVANE_HOME=" + dataDir().string(),
        // LeakSanitizer stops the world with ptrace, which a container may
        // refuse; the leak checks run on the unit tests.
        "ASAN_OPTIONS=detect_leaks=0",
    };
    // A variable of `extra` takes the place of the session's own.
    for (const std::string& e : extra) {
        // The name keeps its '='. For example, "PATH=/x" removes only "PATH=..." and leaves a
        // variable such as "PATHX=..." alone.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&name](const std::string& v) { return v.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    return env;
}

Process SwayTestServer::start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // runs_ is shared by every program started here, including swaymsg, grim and wtype, so each
    // log name is unique within the session.
    const std::string name = fs::path(args.at(0)).filename().string() + "-" + std::to_string(++runs_) + ".log";
    return Process(*user_, args, environment(extraEnv), runtime_ / name);
}

// True only on exit status 0; a timeout gives an empty status, which also compares unequal to 0.
bool SwayTestServer::run(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
    Process p = start(args);
    const std::optional<int> status = p.wait(timeout);
    return status == 0;
}

Screenshot SwayTestServer::screenshot(bool withPointer) {
    std::vector<std::string> grim = {PLORVANE_GRIM_BIN, "-t", "ppm"};
    // grim's -c adds the pointer to the capture.
    if (withPointer) grim.push_back("-c");
    return grab(grim);
}

Screenshot SwayTestServer::outputScreenshot(const std::string& output) {
    return grab({PLORVANE_GRIM_BIN, "-t", "ppm", "-o", output});
}

std::string SwayTestServer::compositorLogTail(std::size_t lines) const {
    const std::string all = log("../sway.log");
    std::string said;
    // Adds a hint when sway's log shows it could not allocate buffers.
    if (all.find("Failed to allocate") != std::string::npos)
        said = "the compositor cannot allocate buffers (is /dev/shm writable?); ";
    return said + "the compositor's log ends:\n" + lastLines(all, lines);
}

// The previous shot is removed first, so readPpm cannot read an earlier capture; ec absorbs the
// case where no file is there.
Screenshot SwayTestServer::grab(std::vector<std::string> grim) {
    const fs::path file = runtime_ / "shot.ppm";
    std::error_code ec;
    fs::remove(file, ec);
    grim.push_back(file.string());
    if (!run(grim)) return {};
    return readPpm(file);
}

bool SwayTestServer::typeKey(const std::string& key) {
    // wtype waits 300 ms after its virtual keyboard appears before pressing the key.
    return run({PLORVANE_WTYPE_BIN, "-s", "300", "-k", key});
}

Process SwayTestServer::idleInhibitor(int milliseconds) {
    return start({(runtime_ / "bin" / "idle_inhibitor").string(), std::to_string(milliseconds)});
}

Process SwayTestServer::mouse(const std::vector<std::string>& steps) {
    std::vector<std::string> all = {(runtime_ / "bin" / "virtual_pointer").string()};
    all.insert(all.end(), steps.begin(), steps.end());
    return start(all);
}

bool SwayTestServer::swaymsg(const std::vector<std::string>& args) {
    std::vector<std::string> all = {PLORVANE_SWAYMSG_BIN};
    all.insert(all.end(), args.begin(), args.end());
    return run(all);
}

// Does nothing without a session user, in which case the constructor has already failed.
void SwayTestServer::handOver(const fs::path& path) const {
    if (user_) giveTo(path, *user_);
}

// Kills sway at once, with no SIGTERM, and reaps it.
void SwayTestServer::kill() {
    sway_.signal(SIGKILL);
    sway_.wait();
}

// A missing file reads as an empty string. Names are relative to the run folder, so "../sway.log"
// reaches the log in the temporary folder.
std::string SwayTestServer::log(const std::string& name) const {
    std::ifstream in(runtime_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace plorvane::testing
