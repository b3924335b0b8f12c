#pragma once
// A private headless KWin for one test, with a session bus of its own, and
// the programs the tests run in its session: the screensaver, screenshots
// through KWin's screenshot D-Bus interface (kwin_screenshot.cpp) and keys
// through its fake input protocol (fake_input.cpp), and outputs turned off
// and on through its output management (output_switch.cpp).
//
// KWin runs as the user of the sway tests: run as root, every program of
// the session (the bus, KWin, the screensaver and the helpers) runs as the
// unprivileged user "plorvane-test" that scripts/setup.sh makes; as any
// other user, as that user. The session's runtime folder is also its home
// (KWin writes its configuration there) and holds copies of the programs:
// the build tree may lie where that user cannot go, and the installed
// kwin_wayland carries a file capability (CAP_SYS_RESOURCE) that
// a container's bounding set may lack, so that exec refuses it with
// "Operation not permitted"; a plain copy has none and runs.
//
// KWin runs with the virtual backend (--virtual: one output, "Virtual-0",
// drawn off screen), no lock screen, no global shortcuts and no Xwayland,
// and with the environment that lets any client of the session use its
// screenshot interface and its fake input.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/end_to_end.h"
#include "support/temp_dir.h"
#include "wayland_test_session.h"

namespace plorvane::testing {

// What KWin shows where no window is: black (no wallpaper without a
// desktop shell).
inline constexpr std::uint32_t kKWinEmptyPixel = 0x000000;

// The evdev codes of the keys the tests press.
inline constexpr int kKeyA = 30;
inline constexpr int kKeySpace = 57;

class KWinTestServer {
public:
    // A headless KWin whose output is `width` x `height` in the layout at
    // `scale`: width * scale x height * scale pixels of its own; with more
    // than one, side by side from the left ("Virtual-0", "Virtual-1", ...).
    KWinTestServer(int width, int height, double scale = 1, int outputs = 1);
    ~KWinTestServer();
    KWinTestServer(const KWinTestServer&) = delete;
    KWinTestServer& operator=(const KWinTestServer&) = delete;

    // Whether KWin runs and answers; when not, why.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

    const std::filesystem::path& runtimeDir() const { return runtime_; }
    std::filesystem::path dataDir() const { return runtime_ / "data"; }
    // The copy of the program under test.
    std::filesystem::path program() const { return runtime_ / "bin" / "plorvane"; }
    // The environment of a program of the session, with `extra` added (or
    // put in place of an entry of the same name).
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

    // Starts a program in the session; its output goes to a log named by
    // its first argument and a count of the programs started so far
    // ("plorvane-1.log").
    Process start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});
    // Runs a program of the session to its end; true when it ended with 0.
    bool run(const std::vector<std::string>& args, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The whole workspace in the output's own pixels, without the pointer;
    // empty on failure (lastFailure() then says why).
    Screenshot screenshot();
    // Presses and releases a key (an evdev code) through fake input.
    bool typeKey(int code);
    // Moves the pointer by a pixel, then presses and releases the left
    // mouse button, through fake input. KWin 5.27 picks the surface under
    // a pointer that has not moved since that surface appeared only on the
    // next pointer event, and may then send it the release alone: the move
    // is that event.
    bool click();
    // Turns an output off (as a monitor unplugged) or on again, through
    // KWin's output management (output_switch.cpp).
    bool switchOutput(const std::string& name, bool on);
    // What the last helper that failed said.
    const std::string& lastFailure() const { return lastFailure_; }

    // The last lines of KWin's log (and of its session bus's when that has
    // something to say), for a failure's message.
    std::string compositorLogTail(std::size_t lines = 15) const;
    // What a file in the runtime folder holds ("" when none).
    std::string log(const std::string& name) const;
    // Gives a file the test made to the session's user.
    void handOver(const std::filesystem::path& path) const;

private:
    bool runHelper(const std::vector<std::string>& args);

    std::optional<ProcessUser> user_;
    TempDir dir_;
    std::filesystem::path runtime_;
    Process bus_;
    Process kwin_;
    bool ok_ = false;
    std::string why_;
    std::string lastFailure_;
    int runs_ = 0;
};

}  // namespace plorvane::testing
