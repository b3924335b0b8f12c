// `plorvane --idle` on a private X server: the watcher starts the saver
// after five idle seconds (the shortest time it takes), input and
// applications hold it back, and it leaves the display to xscreensaver
// where that runs.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/screensaver.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using namespace std::chrono_literals;
using testing::kBorderPixel;
using testing::Process;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;

class IdleOnX : public ::testing::Test {
protected:
    IdleOnX() : server(640, 480) {}

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        // The server's own screen saver off (`xset s off`): the watcher does
        // not depend on it.
        xcb_set_screen_saver(server.connection(), 0, 0, XCB_BLANKING_DEFAULT, XCB_EXPOSURES_DEFAULT);
        ASSERT_TRUE(server.xdotool({"mousemove", "320", "240"}));
    }

    // The session bus is the test's own (sessionBus()), never the one of a
    // desktop the tests run on.
    std::vector<std::string> environment() const {
        return {"DISPLAY=" + server.display(),
                "PLORVANE_HOME=" + (dir.path() / "data").string(),
                "XDG_RUNTIME_DIR=" + dir.path().string(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "bus").string(),
                "XSCREENSAVER_WINDOW=",
                "ASAN_OPTIONS=detect_leaks=0"};
    }
    Process watch(const std::string& time = "5s") { return Process({PLORVANE_BIN, "--idle", time}, environment()); }

    std::string marker() const { return readFile(dir.path() / "data" / "Plorvane.tempfile"); }
    // The saver shows: the marker says so and the screen has the picture.
    bool saverShown(std::chrono::milliseconds timeout = 10s) {
        return waitUntil(
            [this] { return marker() == "987\r\n" && server.pixel(server.root(), 0, 0) == kBorderPixel; }, timeout);
    }
    bool saverGone() {
        return waitUntil([this] { return marker() == "0\r\n" && server.topMappedChild(server.root()) == 0; });
    }
    // The watcher's child, the saver; 0 when none runs.
    static pid_t childOf(const Process& watcher) {
        std::ifstream in("/proc/" + std::to_string(watcher.pid()) + "/task/" + std::to_string(watcher.pid()) +
                         "/children");
        pid_t child = 0;
        in >> child;
        return child;
    }
    // No saver comes for `span`, while `during` runs every second.
    void noSaverFor(std::chrono::seconds span, const std::function<void()>& during = nullptr) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            if (during) during();
            std::this_thread::sleep_for(during ? 1000ms : 200ms);
            ASSERT_NE(marker(), "987\r\n") << "the saver came";
        }
    }

    XTestServer server;
    TempDir dir;
};

// Five idle seconds start the saver; a key ends it, and the next five start
// it again. A second watcher ends at once; SIGTERM ends the watcher and its
// saver.
TEST_F(IdleOnX, TheSaverComesAfterEveryIdlePeriod) {
    auto quiet = std::chrono::steady_clock::now();
    Process first = watch();
    Process second = watch();
    // Whichever of the two takes the session's lock watches; the other ends.
    ASSERT_TRUE(waitUntil([&] { return first.poll() || second.poll(); }));
    Process& watcher = first.poll() ? second : first;
    EXPECT_EQ((first.poll() ? first : second).poll(), std::optional<int>(0));
    EXPECT_FALSE(watcher.poll().has_value());
    for (int period = 1; period <= 2; ++period) {
        SCOPED_TRACE(period);
        ASSERT_TRUE(saverShown());
        EXPECT_GE(std::chrono::steady_clock::now() - quiet, 4500ms);
        ASSERT_TRUE(server.xdotool({"key", "a"}));
        quiet = std::chrono::steady_clock::now();
        EXPECT_TRUE(saverGone());
    }
    ASSERT_TRUE(saverShown());
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_EQ(server.topMappedChild(server.root()), 0u);
}

// Input every second holds the saver back, and so does an application's
// XResetScreenSaver every second (a video player's way); once both stop,
// it comes.
TEST_F(IdleOnX, InputAndScreenSaverResetsHoldItBack) {
    Process watcher = watch();
    noSaverFor(6s, [this] { ASSERT_TRUE(server.xdotool({"mousemove_relative", "1", "1"})); });
    xcb_connection_t* c = server.connection();
    noSaverFor(6s, [c] {
        xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
        xcb_flush(c);
    });
    EXPECT_TRUE(saverShown());
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}

// An application holding the server's screen saver back
// (XScreenSaverSuspend) holds the saver back; when it goes, the saver
// comes five seconds later.
TEST_F(IdleOnX, AnApplicationsSuspensionHoldsItBackUntilItEnds) {
    xcb_connection_t* player = xcb_connect(server.display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(player));
    std::free(xcb_screensaver_query_version_reply(player, xcb_screensaver_query_version(player, 1, 1), nullptr));
    xcb_screensaver_suspend(player, 1);
    std::free(xcb_get_input_focus_reply(player, xcb_get_input_focus(player), nullptr));
    Process watcher = watch();
    noSaverFor(8s);
    const auto gone = std::chrono::steady_clock::now();
    xcb_disconnect(player);
    ASSERT_TRUE(saverShown());
    EXPECT_GE(std::chrono::steady_clock::now() - gone, 4500ms);
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}

// A saver that ends without input (a fault) does not come again until
// there was input and another idle period.
TEST_F(IdleOnX, ASaverThatDiesIsNotRestartedBeforeInput) {
    Process watcher = watch();
    ASSERT_TRUE(saverShown());
    const pid_t saver = childOf(watcher);
    ASSERT_GT(saver, 0);
    ::kill(saver, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return childOf(watcher) == 0; }));
    const auto until = std::chrono::steady_clock::now() + 7s;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(childOf(watcher), 0) << "the saver was started again without input";
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_TRUE(waitUntil([&] { return childOf(watcher) > 0; }, 10s));
    EXPECT_TRUE(saverShown());
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}

// The X server goes away while the saver runs: the watcher ends with
// status 1, and the saver with it.
TEST_F(IdleOnX, ALostDisplayEndsTheWatcherAndItsSaver) {
    Process watcher = watch();
    ASSERT_TRUE(saverShown());
    const pid_t saver = childOf(watcher);
    ASSERT_GT(saver, 0);
    server.stop();
    EXPECT_EQ(watcher.wait(), std::optional<int>(1));
    EXPECT_NE(::kill(saver, 0), 0) << "the saver runs on";
    EXPECT_EQ(marker(), "0\r\n");
}

// xscreensaver's daemon starts the savers on this display already: the
// watcher says so in one line, pointing to the README, and ends.
TEST_F(IdleOnX, WhereXscreensaverRunsTheWatcherLeavesItToIt) {
#ifndef PLORVANE_XSCREENSAVER_BIN
    GTEST_SKIP() << "xscreensaver is not installed";
#else
    const testing::ProcessUser self{::getuid(), ::getgid(), false};
    std::filesystem::create_directories(dir.path() / "home");
    Process daemon(self, {PLORVANE_XSCREENSAVER_BIN, "-no-splash"},
                   {"DISPLAY=" + server.display(), "HOME=" + (dir.path() / "home").string(),
                    std::string("PATH=") + std::getenv("PATH")},
                   dir.path() / "xscreensaver.log");
    xcb_connection_t* c = server.connection();
    ASSERT_TRUE(waitUntil([&] {
        static constexpr char kName[] = "_SCREENSAVER_VERSION";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
        const xcb_atom_t version = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        if (version == XCB_ATOM_NONE) return false;
        for (xcb_window_t w : server.children(server.root())) {
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, version, XCB_ATOM_ANY, 0, 0), nullptr);
            const bool has = p && p->type != XCB_ATOM_NONE;
            std::free(p);
            if (has) return true;
        }
        return false;
    })) << readFile(dir.path() / "xscreensaver.log");
    Process watcher(self, {PLORVANE_BIN, "--idle", "5s"}, environment(), dir.path() / "out.log");
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
    const std::string said = readFile(dir.path() / "out.log");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("xscreensaver already starts"), std::string::npos) << said;
    EXPECT_NE(said.find("\"With xscreensaver\""), std::string::npos) << said;
    daemon.signal(SIGTERM);
    daemon.wait();
#endif
}

#if defined(PLORVANE_SCREENSAVER_CALLER_BIN) && defined(PLORVANE_SESSION_BUS_BIN)
class IdleOnXWithABus : public IdleOnX {
protected:
    void SetUp() override {
        IdleOnX::SetUp();
        ASSERT_TRUE(waitUntil([this] { return std::filesystem::exists(dir.path() / "bus"); }))
            << "dbus-daemon did not start";
    }
    // A program of the session that uses the bus's screensaver name.
    Process caller(const std::vector<std::string>& args) {
        std::vector<std::string> call = {PLORVANE_SCREENSAVER_CALLER_BIN};
        call.insert(call.end(), args.begin(), args.end());
        return Process(call, environment());
    }

    Process bus{{PLORVANE_SESSION_BUS_BIN, "--session", "--nofork", "--nopidfile",
                 "--address=unix:path=" + (dir.path() / "bus").string()},
                {}};
};

// An application's hold on the session bus (Inhibit on
// org.freedesktop.ScreenSaver, which the watcher serves when no other
// program does) keeps the saver away; once the hold goes, by UnInhibit or by
// its caller leaving the bus, the saver comes an idle period later.
TEST_F(IdleOnXWithABus, AHoldOnTheBusHoldsItBackUntilItGoes) {
    for (const bool uninhibit : {true, false}) {
        SCOPED_TRACE(uninhibit ? "UnInhibit" : "the caller leaves the bus");
        ASSERT_TRUE(server.xdotool({"mousemove_relative", "1", "1"}));
        Process watcher = watch();
        ASSERT_EQ(caller({"owned", "5000"}).wait(), std::optional<int>(0)) << "the watcher did not take the name";
        std::vector<std::string> hold = {"8000"};
        if (uninhibit) hold.push_back("uninhibit");
        Process player = caller(hold);
        noSaverFor(7s);
        ASSERT_EQ(player.wait(), std::optional<int>(0));
        const auto released = std::chrono::steady_clock::now();
        ASSERT_TRUE(saverShown());
        EXPECT_GE(std::chrono::steady_clock::now() - released, 4000ms);
        watcher.signal(SIGTERM);
        EXPECT_EQ(watcher.wait(), std::optional<int>(0));
        ASSERT_TRUE(saverGone());
    }
}

// Where the desktop's own service has the name (and would let another
// program replace it), the watcher leaves the name to it and starts the
// saver all the same.
TEST_F(IdleOnXWithABus, WhereTheDesktopServesTheNameTheWatcherLeavesItThere) {
    Process desktop = caller({"own", "9000"});
    ASSERT_EQ(caller({"owned", "5000"}).wait(), std::optional<int>(0)) << "the desktop's service did not start";
    Process watcher = watch();
    ASSERT_TRUE(saverShown());
    EXPECT_FALSE(watcher.poll().has_value());
    EXPECT_EQ(desktop.wait(15s), std::optional<int>(0)) << "the desktop's service lost its name";
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}
#endif

// No display at all: one line, status 1.
TEST(IdleWithoutDisplay, SaysSoInOneLine) {
    TempDir dir;
    const testing::ProcessUser self{::getuid(), ::getgid(), false};
    Process watcher(self, {PLORVANE_BIN, "--idle", "5s"},
                    {"PLORVANE_HOME=" + (dir.path() / "data").string(), "XDG_RUNTIME_DIR=" + dir.path().string(),
                     "ASAN_OPTIONS=detect_leaks=0"},
                    dir.path() / "out.log");
    EXPECT_EQ(watcher.wait(), std::optional<int>(1));
    const std::string said = readFile(dir.path() / "out.log");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no display to watch for idle time"), std::string::npos) << said;
}

}  // namespace
}  // namespace plorvane
