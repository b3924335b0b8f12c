// "/C" of the real program when its dialog's module cannot be loaded: the
// reason shows in the program's own message window on the X server, with
// and without a window manager, until a key, a click on OK, the window's
// close or the server's end; with no display at all it is one line on
// stderr.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/text_file.h"
#include "startup/message_form.h"
#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using testing::Process;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr std::uint32_t kStripe = 0xC80000;      // the window's red edge, as 0x00RRGGBB
constexpr std::uint32_t kBackground = 0xF0F0F0;  // its face
constexpr std::uint32_t kText = 0x000000;

// The program alone in a folder of its own, beside a "module" that is no
// library: loading it fails whatever is installed elsewhere.
class MessageOnX : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        if (GetParam()) {
            const std::string openbox = PLORVANE_OPENBOX_BIN;
            if (openbox.empty()) GTEST_SKIP() << "openbox is not installed";
            const std::filesystem::path ready = dir / "wm-ready";
            wm = Process({openbox, "--sm-disable", "--startup", "touch " + ready.string()},
                         {"DISPLAY=" + server.display(), "HOME=" + dir.path().string(),
                          "XDG_CONFIG_HOME=" + (dir / "config").string()});
            ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); })) << "openbox did not start";
        }
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::copy_file(PLORVANE_BIN, program());
        std::ofstream(dir / "bin" / "plorvane-qt-dialog.so") << "not a library\n";
    }

    std::filesystem::path program() const { return dir / "bin" / "plorvane"; }
    std::string said() const { return readFile(dir / "stderr"); }

    // Starts "/C" and waits for its window to show its picture: the red
    // edge, the face, and words on it.
    void start() {
        dialog = Process({"/bin/sh", "-c", "exec \"$0\" /C 2>\"$1\"", program().string(), (dir / "stderr").string()},
                         {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + (dir / "data").string(),
                          "XDG_RUNTIME_DIR=" + dir.path().string(), "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_TRUE(waitUntil(
            [&] {
                place = server.windowNamed("Plorvane settings");
                if (!place) return false;
                const std::vector<std::uint32_t> all = server.image(server.root(), kWidth, kHeight);
                if (place->x < 0 || place->y < 0 || place->x + place->width > kWidth ||
                    place->y + place->height > kHeight)
                    return false;
                const auto at = [&](int x, int y) {
                    return all[static_cast<std::size_t>(place->y + y) * kWidth + place->x + x];
                };
                int text = 0;
                for (int y = 0; y < place->height; ++y)
                    for (int x = 0; x < place->width; ++x) text += at(x, y) == kText;
                return at(2, place->height / 2) == kStripe && at(place->width - 3, place->height - 3) == kBackground &&
                       text > 500;
            },
            std::chrono::seconds(10)))
            << "no message window showed; the program said: " << said();
        // The keys go to it: the window manager's focus, or its own.
        ASSERT_TRUE(waitUntil([&] { return focusedWindow() == place->window; }))
            << "the message window did not get the keyboard";
    }

    xcb_window_t focusedWindow() {
        xcb_connection_t* c = server.connection();
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        std::free(r);
        return w;
    }

    xcb_atom_t atom(const char* name) {
        xcb_connection_t* c = server.connection();
        const auto length = static_cast<std::uint16_t>(std::strlen(name));
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }

    // The window manager's close (its button), or without one the close
    // message as a window manager sends it.
    void askToClose() {
        xcb_connection_t* c = server.connection();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = place->window;
        if (GetParam()) {
            message.type = atom("_NET_CLOSE_WINDOW");
            message.data.data32[1] = 2;
            xcb_send_event(c, 0, server.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
        } else {
            message.type = atom("WM_PROTOCOLS");
            message.data.data32[0] = atom("WM_DELETE_WINDOW");
            xcb_send_event(c, 0, place->window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        }
        xcb_flush(c);
    }

    XTestServer server{kWidth, kHeight};
    TempDir dir;
    Process wm;
    Process dialog;
    std::optional<XTestServer::Place> place;
};

TEST_P(MessageOnX, TheReasonShowsUntilTheUserClosesItAndTheStatusIsTheLines) {
    struct Case {
        const char* name;
        std::function<bool()> close;
    };
    const Case cases[] = {
        {"Return", [&] { return server.xdotool({"key", "Return"}); }},
        {"Escape", [&] { return server.xdotool({"key", "Escape"}); }},
        {"space", [&] { return server.xdotool({"key", "space"}); }},
        {"a click on OK",
         [&] {
             const int x = place->x + place->width / 2;
             const int y = place->y + place->height - MessageLayout::kMargin - MessageLayout::kButtonHeight / 2;
             return server.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
         }},
        {"the window's close",
         [&] {
             askToClose();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (::testing::Test::HasFatalFailure()) return;
        // Without a window manager it lies in the middle of the screen.
        if (!GetParam()) {
            EXPECT_EQ(place->x, (kWidth - place->width) / 2);
            EXPECT_EQ(place->y, (kHeight - place->height) / 2);
        }
        // Another key, or a click beside the button, leaves it open.
        ASSERT_TRUE(server.xdotool({"key", "a"}));
        ASSERT_TRUE(server.xdotool(
            {"mousemove", std::to_string(place->x + 30), std::to_string(place->y + 30), "click", "1"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(dialog.poll().has_value());
        ASSERT_TRUE(c.close());
        EXPECT_EQ(dialog.wait(), std::optional<int>(2));
        const std::string line = said();
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_NE(line.find("plorvane: the settings dialog " + (dir / "bin" / "plorvane-qt-dialog.so").string() +
                            " cannot be loaded"),
                  std::string::npos)
            << line;
        EXPECT_FALSE(server.windowNamed("Plorvane settings").has_value());
    }
}

TEST_P(MessageOnX, TheServerGoingAwayEndsIt) {
    start();
    if (::testing::Test::HasFatalFailure()) return;
    wm = Process();
    server.stop();
    EXPECT_EQ(dialog.wait(), std::optional<int>(2));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MessageOnX, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "NoWindowManager";
                         });

// With no display at all the reason is one line on stderr, and nothing
// waits.
TEST(MessageWithoutDisplay, IsOneLineOnStderr) {
    TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(PLORVANE_BIN, dir / "bin" / "plorvane");
    std::ofstream(dir / "bin" / "plorvane-qt-dialog.so") << "not a library\n";
    const std::filesystem::path log = dir / "stderr";
    Process p({"/bin/sh", "-c", "exec \"$0\" /C 2>\"$1\"", (dir / "bin" / "plorvane").string(), log.string()},
              {"DISPLAY=", "WAYLAND_DISPLAY=", "PLORVANE_HOME=" + (dir / "data").string()});
    EXPECT_EQ(p.wait(std::chrono::seconds(10)), std::optional<int>(2));
    const std::string said = readFile(log);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be loaded"), std::string::npos) << said;
}

}  // namespace
}  // namespace plorvane
