#pragma once
// A private headless sway for one test, and the programs the tests run in
// its session: the screensaver, grim for screenshots, wtype for keys,
// swaymsg for outputs, swayidle.
//
// Sway refuses to run as root. Run as root (as CI runs), every program of
// the session runs as the unprivileged user "plorvane-test" that the test
// set-up makes (scripts/setup.sh); as any other user, as that user. The
// session has its own runtime folder, owned by that user, which also holds a
// copy of the program under test (the build tree may lie where that user
// cannot go) and its data folder.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/temp_dir.h"
#include "wayland_test_session.h"

namespace plorvane::testing {

// What sway shows where no window is (its clear colour, with no wallpaper).
inline constexpr std::uint32_t kEmptyPixel = 0x3F3F3F;

class SwayTestServer {
public:
    // A headless sway whose config file holds `config` (one command a line),
    // with one output, HEADLESS-1.
    explicit SwayTestServer(const std::string& config);
    ~SwayTestServer();
    SwayTestServer(const SwayTestServer&) = delete;
    SwayTestServer& operator=(const SwayTestServer&) = delete;

    // Whether sway runs; when not, why.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

    // The session's runtime folder, and the program's data folder in it.
    const std::filesystem::path& runtimeDir() const { return runtime_; }
    std::filesystem::path dataDir() const { return runtime_ / "data"; }
    // The copy of the program under test.
    std::filesystem::path program() const { return runtime_ / "bin" / "plorvane"; }
    // The environment of a program of the session, with `extra` added (in
    // place of the session's own variables of the same names).
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

    // Starts a program in the session; its output goes to a log named by
    // its first argument.
    Process start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});
    // Runs a program of the session to its end; true when it ended with 0.
    bool run(const std::vector<std::string>& args, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The whole layout of the outputs as grim sees it, with the pointer's
    // image drawn in when `withPointer`; empty on failure.
    Screenshot screenshot(bool withPointer = false);
    // One output alone, in its own pixels.
    Screenshot outputScreenshot(const std::string& output);
    // The last lines of the compositor's log, for a failure's message; a
    // compositor that cannot allocate buffers (no writable /dev/shm, say)
    // is named first.
    std::string compositorLogTail(std::size_t lines = 15) const;
    // Presses and releases a key through a virtual keyboard (wtype). The
    // keyboard appears first and the key follows a moment later: a key of
    // a keyboard that comes and goes at once may reach no client.
    bool typeKey(const std::string& key);
    // Starts an application that holds the idle time back for this long
    // (idle_inhibitor.cpp).
    Process idleInhibitor(int milliseconds);
    // Starts the virtual mouse (virtual_pointer.cpp) with these steps.
    Process mouse(const std::vector<std::string>& steps);
    // Runs swaymsg with these arguments; true when it succeeded.
    bool swaymsg(const std::vector<std::string>& args);
    // What a file in the runtime folder holds ("" when none).
    std::string log(const std::string& name) const;
    // Gives a file the test made to the session's user.
    void handOver(const std::filesystem::path& path) const;
    // Ends sway at once, as a crash would.
    void kill();

private:
    // Runs grim with these arguments and the file to write, and reads it.
    Screenshot grab(std::vector<std::string> grim);

    std::optional<ProcessUser> user_;
    TempDir dir_;
    std::filesystem::path runtime_;
    Process sway_;
    std::string waylandDisplay_;
    std::string swaySock_;
    bool ok_ = false;
    std::string why_;
    int runs_ = 0;
};

}  // namespace plorvane::testing
