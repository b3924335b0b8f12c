// The idle watcher on a private headless mutter (GNOME's compositor), with a
// session bus of its own and no X server. Mutter offers no idle protocol to
// Wayland clients; its session bus tells the idle time instead, and its
// remote desktop service types the keys (remote_keyboard.cpp). Every
// program of the session runs as the user of the other Wayland tests.
//
// Mutter offers no layer shell: the saver is a full-screen xdg toplevel
// like any window, started by a program in the background while another
// window has the focus. It must take the focus (and so the keys) from that
// window: the key that ends the saver must not reach the window.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/end_to_end.h"
#include "support/temp_dir.h"
#include "wayland_test_session.h"

namespace plorvane {
namespace {

namespace fs = std::filesystem;
using testing::lastLines;
using testing::Process;
using testing::ProcessUser;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;

constexpr const char* kSocket = "wayland-mutter";
constexpr int kKeyA = 30;

class MutterSession : public ::testing::Test {
protected:
    MutterSession() : user_(testing::sessionUser()) {
        if (!user_) {
            why_ = "running as root without the user plorvane-test (scripts/setup.sh makes it)";
            return;
        }
        ::chmod(dir_.path().c_str(), 0755);
        runtime_ = dir_.path() / "run";
        fs::create_directories(runtime_ / "bin");
        for (const char* data : {"data", "window"}) fs::create_directories(runtime_ / data);
        fs::copy_file(PLORVANE_BIN, program());
        fs::copy_file(PLORVANE_REMOTE_KEYBOARD_BIN, runtime_ / "bin" / "remote_keyboard");
        fs::copy_file(PLORVANE_SESSION_MANAGER_BIN, runtime_ / "bin" / "session_manager");
        for (const fs::path& p : {runtime_, runtime_ / "bin", runtime_ / "data", runtime_ / "window", program(),
                                  runtime_ / "bin" / "remote_keyboard", runtime_ / "bin" / "session_manager"})
            testing::giveTo(p, *user_);
        ::chmod(runtime_.c_str(), 0700);

        bus_ = testing::startSessionBus(PLORVANE_DBUS_DAEMON_BIN, *user_, runtime_, environment(),
                                        dir_.path() / "dbus.log", &why_);
        if (!why_.empty()) return;
        mutter_ = Process(*user_,
                          {PLORVANE_MUTTER_BIN, "--wayland", "--headless", "--no-x11", "--virtual-monitor", "1024x768",
                           "--wayland-display", kSocket},
                          environment(), dir_.path() / "mutter.log");
        // Ready when its keyboard is: the remote desktop session answers.
        const bool up = waitUntil(
            [this] {
                if (mutter_.poll() || !fs::exists(runtime_ / kSocket)) return mutter_.poll().has_value();
                keyboard_ = start({helper("remote_keyboard").string(), std::to_string(kKeyA)});
                keyboardLog_ = lastLog_;
                waitUntil([this] { return keyboard_.poll() || log(keyboardLog()).find("ready") != std::string::npos; });
                return !keyboard_.poll();
            },
            std::chrono::seconds(30));
        if (!up || mutter_.poll())
            why_ = "mutter did not start, or its remote desktop gives no keyboard: " + mutterLogTail() + "\n" +
                   log(keyboardLog());
        else
            ok_ = true;
    }

    ~MutterSession() override {
        keyboard_.signal(SIGTERM);
        keyboard_.wait(std::chrono::seconds(5));
        mutter_.signal(SIGTERM);
        if (!mutter_.wait(std::chrono::seconds(5))) mutter_.signal(SIGKILL);
        mutter_.wait();
        testing::stopSessionBus(bus_);
    }

    void SetUp() override {
        if (!ok_) GTEST_SKIP() << why_;
    }

    fs::path program() const { return runtime_ / "bin" / "plorvane"; }
    fs::path helper(const char* name) const { return runtime_ / "bin" / name; }

    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        return testing::withEntries(
            {
                "HOME=" + runtime_.string(),
                "XDG_RUNTIME_DIR=" + runtime_.string(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime_ / "bus").string(),
                "WAYLAND_DISPLAY=" + std::string(kSocket),
                "PATH=/usr/bin:/bin",
                "PLORVANE_HOME=" + (runtime_ / "data").string(),
                // As on KWin: LeakSanitizer's ptrace may be refused.
                "ASAN_OPTIONS=detect_leaks=0",
            },
            extra);
    }

    fs::path dataDir(const char* name) const { return runtime_ / name; }

    // A program of the session; its output goes to a log named by its first
    // argument and a count ("plorvane-2.log"), lastLog() after the call.
    Process start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
        lastLog_ = fs::path(args.at(0)).filename().string() + "-" + std::to_string(++runs_) + ".log";
        return Process(*user_, args, environment(extraEnv), runtime_ / lastLog_);
    }

    // Presses and releases A once, and waits until it was sent.
    bool typeKey() {
        const std::size_t before = count(log(keyboardLog()), "typed");
        keyboard_.signal(SIGUSR1);
        return waitUntil([&] { return count(log(keyboardLog()), "typed") > before; });
    }

    const std::string& lastLog() const { return lastLog_; }
    std::string marker(const char* data) const { return readFile(runtime_ / data / "Plorvane.tempfile"); }
    std::string log(const std::string& name) const {
        std::ifstream in(runtime_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string mutterLogTail() const { return "mutter's log ends:\n" + lastLines(log("../mutter.log"), 15); }

private:
    static std::size_t count(const std::string& text, const std::string& word) {
        std::size_t n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }
    const std::string& keyboardLog() const { return keyboardLog_; }

    std::optional<ProcessUser> user_;
    TempDir dir_;
    fs::path runtime_;
    Process bus_;
    Process mutter_;
    bool ok_ = false;
    std::string why_;
    int runs_ = 0;
    std::string lastLog_;
    std::string keyboardLog_;
    Process keyboard_;
};

// `--idle 5s` on GNOME: the saver comes after five idle seconds above a
// window that has the focus (another full-screen toplevel, of a program of
// its own data folder), takes the key that ends it, and comes again after
// the next five; the window lives on through both.
TEST_F(MutterSession, TheIdleWatcherStartsTheSaverAboveAFocusedWindow) {
    Process window = start({program().string(), "/S"},
                           {"PLORVANE_WAYLAND_SHELL=xdg", "PLORVANE_HOME=" + dataDir("window").string()});
    ASSERT_TRUE(waitUntil([&] { return marker("window") == "987\r\n"; })) << mutterLogTail();
    // The window takes the focus (it gets the seat's keyboard), the watcher
    // starts in the background.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Process watcher = start({program().string(), "--idle", "5s"});
    const std::string watcherLog = lastLog();
    for (int period = 1; period <= 2; ++period) {
        SCOPED_TRACE(period);
        const auto quiet = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitUntil([&] { return marker("data") == "987\r\n"; }, std::chrono::seconds(15)))
            << log(watcherLog) << mutterLogTail();
        EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(3000));
        // Let the saver take the focus before the key comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(typeKey());
        EXPECT_TRUE(waitUntil([&] { return marker("data") == "0\r\n"; })) << "the saver did not get the key";
        EXPECT_FALSE(window.poll().has_value()) << "the window beneath took the key";
        EXPECT_EQ(marker("window"), "987\r\n");
    }
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0)) << log(watcherLog);
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(), std::optional<int>(128 + SIGTERM));
}

// An application's hold that GNOME's session manager keeps (a video player
// playing, say) holds the saver back; when it goes, the saver comes after
// the idle time more.
TEST_F(MutterSession, AnApplicationsHoldOnTheSessionManagerHoldsTheSaverBack) {
    Process manager = start({helper("session_manager").string(), "9000"});
    const std::string managerLog = lastLog();
    ASSERT_TRUE(waitUntil([&] { return log(managerLog).find("holding") != std::string::npos; })) << log(managerLog);
    Process watcher = start({program().string(), "--idle", "5s"});
    const std::string watcherLog = lastLog();
    ASSERT_TRUE(waitUntil([&] { return log(managerLog).find("released") != std::string::npos; },
                          std::chrono::seconds(15)));
    const auto released = std::chrono::steady_clock::now();
    EXPECT_NE(marker("data"), "987\r\n") << "the saver came during the hold";
    ASSERT_TRUE(waitUntil([&] { return marker("data") == "987\r\n"; }, std::chrono::seconds(15)))
        << log(watcherLog) << mutterLogTail();
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(3500));
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0)) << log(watcherLog);
    EXPECT_EQ(marker("data"), "0\r\n");
    manager.signal(SIGTERM);
    EXPECT_EQ(manager.wait(), std::optional<int>(0));
}

// Mutter without its session bus tells no idle time at all: one line that
// names what the compositor lacks, status 1.
TEST_F(MutterSession, WithoutTheSessionBusTheWatcherSaysThatNothingTellsTheIdleTime) {
    Process watcher = start({program().string(), "--idle", "5s"},
                            {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dataDir("no-bus").string()});
    const std::string watcherLog = lastLog();
    EXPECT_EQ(watcher.wait(), std::optional<int>(1));
    EXPECT_EQ(log(watcherLog),
              "plorvane: the Wayland compositor tells no idle time (it offers neither ext_idle_notifier_v1 nor "
              "org_kde_kwin_idle)\n");
}

}  // namespace
}  // namespace plorvane
