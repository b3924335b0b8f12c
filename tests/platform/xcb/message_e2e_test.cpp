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

// The program alone in the folder `bin`, beside a "module" that is no
// library: loading it fails whatever is installed elsewhere.
void placeProgram(const std::filesystem::path& bin) {
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(PLORVANE_BIN, bin / "plorvane");
    std::ofstream(bin / "plorvane-qt-dialog.so") << "not a library\n";
}

// Starts "/C" of the program in `bin` on `server`, its stderr to `dir`/stderr.
Process startConfigure(const XTestServer& server, const TempDir& dir, const std::filesystem::path& bin) {
    return Process({"/bin/sh", "-c", "exec \"$0\" /C 2>\"$1\"", (bin / "plorvane").string(), (dir / "stderr").string()},
                   {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + (dir / "data").string(),
                    "XDG_RUNTIME_DIR=" + dir.path().string(), "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"});
}

// Waits for the message window to show its picture on the screen: the red
// edge, the face, and words on it. Nothing when none shows in 10 s.
std::optional<XTestServer::Place> shownMessage(XTestServer& server) {
    std::optional<XTestServer::Place> place;
    const bool shown = waitUntil(
        [&] {
            place = server.windowNamed("Plorvane settings");
            if (!place) return false;
            const std::vector<std::uint32_t> all = server.image(server.root(), kWidth, kHeight);
            if (place->x < 0 || place->y < 0 || place->x + place->width > kWidth || place->y + place->height > kHeight)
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
        std::chrono::seconds(10));
    return shown ? place : std::nullopt;
}

// The program alone in a folder of its own, on a screen of the standard
// density.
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
        placeProgram(dir / "bin");
    }

    std::filesystem::path program() const { return dir / "bin" / "plorvane"; }
    std::string said() const { return readFile(dir / "stderr"); }

    // Starts "/C" and waits for its window to show its picture.
    void start() {
        dialog = startConfigure(server, dir, dir / "bin");
        place = shownMessage(server);
        ASSERT_TRUE(place) << "no message window showed; the program said: " << said();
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
             const MessageLayout layout = MessageLayout::of("");
             const int y = place->y + place->height - layout.margin - layout.buttonHeight / 2;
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

// At 192 dpi, told by the screen's size (Xvfb -dpi) or by Xft.dpi, the
// window is twice its size at 96 and shows the same picture with each of
// its pixels a square of 2: the text as legible, accents included (the
// program lies under a folder "josé"). A click in the middle of its OK
// closes it.
TEST(MessageOnDenseX, IsTwiceAsLargeWithThePictureAt96Doubled) {
    struct Shot {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // the window's, row-major
        std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };
    TempDir dir;
    const std::filesystem::path bin = dir / "jos\xc3\xa9";
    placeProgram(bin);
    const auto shoot = [&](int dpi, bool byXft) {
        SCOPED_TRACE(dpi == 96 ? "96 dpi" : byXft ? "Xft.dpi 192" : "Xvfb -dpi 192");
        Shot shot;
        XTestServer server(kWidth, kHeight, byXft ? 0 : dpi);
        if (!server.ok()) {
            ADD_FAILURE() << "Xvfb did not start";
            return shot;
        }
        if (byXft) {
            const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
            xcb_change_property(server.connection(), XCB_PROP_MODE_REPLACE, server.root(), XCB_ATOM_RESOURCE_MANAGER,
                                XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
            xcb_flush(server.connection());
        }
        Process dialog = startConfigure(server, dir, bin);
        const std::optional<XTestServer::Place> place = shownMessage(server);
        if (!place) {
            ADD_FAILURE() << "no message window showed; the program said: " << readFile(dir / "stderr");
            return shot;
        }
        shot.width = place->width;
        shot.height = place->height;
        const std::vector<std::uint32_t> all = server.image(server.root(), kWidth, kHeight);
        for (int y = 0; y < place->height; ++y)
            for (int x = 0; x < place->width; ++x)
                shot.pixels.push_back(all[static_cast<std::size_t>(place->y + y) * kWidth + place->x + x]);
        const MessageLayout layout = MessageLayout::of("", dpi);
        const int x = place->x + place->width / 2;
        const int y = place->y + place->height - layout.margin - layout.buttonHeight / 2;
        EXPECT_TRUE(server.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
        EXPECT_EQ(dialog.wait(), std::optional<int>(2));
        return shot;
    };
    const Shot at96 = shoot(96, false);
    ASSERT_GT(at96.width, 0);
    const std::string said = readFile(dir / "stderr");
    EXPECT_NE(said.find("jos\xc3\xa9/plorvane-qt-dialog.so"), std::string::npos) << said;
    for (const bool byXft : {false, true}) {
        const Shot at192 = shoot(192, byXft);
        ASSERT_EQ(at192.width, 2 * at96.width) << byXft;
        ASSERT_EQ(at192.height, 2 * at96.height) << byXft;
        // The text: everything above the button (its top 20 + 30 + 8
        // pixels above the bottom at 96).
        int differ = 0;
        for (int y = 0; y < at192.height - 2 * (20 + 30 + 8); ++y)
            for (int x = 0; x < at192.width; ++x) differ += at192.at(x, y) != at96.at(x / 2, y / 2);
        EXPECT_EQ(differ, 0) << byXft;
    }
}

// With no display at all the reason is one line on stderr, and nothing
// waits.
TEST(MessageWithoutDisplay, IsOneLineOnStderr) {
    TempDir dir;
    placeProgram(dir / "bin");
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
