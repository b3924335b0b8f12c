// The dialog's controls on a private X server, with and without a window
// manager: the probe program (dialog_probe.cpp) shows a form with one
// control of each kind; xdotool types, clicks and opens menus; the probe's
// log and the screen tell what happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The probe's surface pattern at (x, y) of the drawing area, as the server
// stores it (0x00RRGGBB); `blue` is 0xAA once a right click drew it anew.
std::uint32_t patternPixel(int x, int y, std::uint32_t blue = 0x55u) {
    return (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) | blue;
}

class DialogEndToEnd : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        if (GetParam()) {
            const std::string openbox = PLORVANE_OPENBOX_BIN;
            if (openbox.empty()) GTEST_SKIP() << "openbox is not installed";
            // Openbox runs the start-up command once it manages the screen.
            const std::filesystem::path ready = dir / "wm-ready";
            wm = Process({openbox, "--sm-disable", "--startup", "touch " + ready.string()},
                         {"DISPLAY=" + server.display(), "HOME=" + dir.path().string(),
                          "XDG_CONFIG_HOME=" + (dir / "config").string()});
            ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ready); })) << "openbox did not start";
            ASSERT_TRUE(rootHas("_NET_SUPPORTING_WM_CHECK"));
        }
        std::filesystem::create_directory(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        probe = Process({PLORVANE_DIALOG_PROBE_BIN, logPath()},
                        {"DISPLAY=" + server.display(), "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                         "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_TRUE(waitUntil([this] { return !linesStartingWith("ready").empty(); })) << "the probe did not start";
        std::istringstream ready(linesStartingWith("ready").front());
        std::string word, longText;
        ready >> word >> areaWidth >> areaHeight >> longText;
        longFieldText = longText.substr(longText.find('=') + 1);
        barHeight = kHeight - areaHeight;
        // Shown once the pattern is on the screen.
        ASSERT_TRUE(waitUntil([this] { return server.pixel(server.root(), 500, barHeight + 400) == patternPixel(500, 400); }))
            << "the form's surface did not show";
        window = findWindow(server.root(), "Plorvane settings");
        ASSERT_NE(window, 0u);
        // The keys go to the form: a window manager gives a new window the
        // focus, and without one the form takes it.
        ASSERT_TRUE(waitUntil([this] { return focusedWindow() == window; })) << "the form did not get the keyboard";
    }

    std::string logPath() const { return (dir / "events.log").string(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(readFile(dir / "events.log"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    long count(const std::string& line) const {
        const auto all = lines();
        return std::count(all.begin(), all.end(), line);
    }
    // Waits until the log holds `line` (one more time than `before`).
    bool logged(const std::string& line, long before = 0) {
        return waitUntil([&] { return count(line) > before; }, std::chrono::seconds(5));
    }

    // xdotool on the drawing area's pixel (x, y).
    bool clickArea(int x, int y, int button = 1) {
        return server.xdotool({"mousemove", std::to_string(x), std::to_string(barHeight + y)}) &&
               server.xdotool({"click", std::to_string(button)});
    }
    bool keys(const std::vector<std::string>& names) {
        std::vector<std::string> args{"key", "--delay", "40"};
        args.insert(args.end(), names.begin(), names.end());
        return server.xdotool(args);
    }
    std::uint32_t areaPixel(int x, int y) { return server.pixel(server.root(), x, barHeight + y); }
    // Waits until the drawing area's pixel (x, y) shows `colour`: each
    // native window paints in its own time.
    bool shows(int x, int y, std::uint32_t colour) {
        return waitUntil([&] { return areaPixel(x, y) == colour; }, std::chrono::seconds(5));
    }

    xcb_atom_t atom(const char* name) {
        xcb_connection_t* c = server.connection();
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    bool rootHas(const char* property) {
        xcb_connection_t* c = server.connection();
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, server.root(), atom(property), XCB_ATOM_ANY, 0, 1), nullptr);
        const bool has = r && r->type != XCB_ATOM_NONE;
        std::free(r);
        return has;
    }
    std::string windowName(xcb_window_t w) {
        xcb_connection_t* c = server.connection();
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        std::string name;
        if (r) name.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        return name;
    }
    xcb_window_t focusedWindow() {
        xcb_connection_t* c = server.connection();
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t focus = r ? r->focus : 0;
        std::free(r);
        return focus;
    }
    // The window titled `name` anywhere under `parent` (a window manager
    // puts its clients into frames).
    xcb_window_t findWindow(xcb_window_t parent, const std::string& name) {
        for (xcb_window_t w : server.children(parent)) {
            if (windowName(w) == name) return w;
            if (const xcb_window_t inner = findWindow(w, name)) return inner;
        }
        return 0;
    }

    XTestServer server{kWidth, kHeight};
    TempDir dir;
    Process wm;
    Process probe;
    xcb_window_t window = 0;  // the form's top-level window
    int areaWidth = 0;
    int areaHeight = 0;
    int barHeight = 0;
    std::string longFieldText;
};

TEST_P(DialogEndToEnd, AManagedFullScreenWindowShowsTheSurfaceBehindTheControls) {
    xcb_connection_t* c = server.connection();
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->override_redirect);
    EXPECT_EQ(a->map_state, XCB_MAP_STATE_VIEWABLE);
    std::free(a);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    ASSERT_NE(g, nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, server.root(), 0, 0), nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dst_x, 0);
    EXPECT_EQ(t->dst_y, 0);
    EXPECT_EQ(g->width, kWidth);
    EXPECT_EQ(g->height, kHeight);
    std::free(t);
    std::free(g);

    // The drawing area is the window below the menu bar.
    EXPECT_EQ(areaWidth, kWidth);
    EXPECT_GT(barHeight, 10);
    EXPECT_LT(barHeight, 60);

    // The surface's exact colours, at its own coordinates, between the
    // controls; the sprite (red, at 60, 30, 60 x 60) above the surface but
    // below the button (20, 20, 80 x 30).
    for (const auto& [x, y] : {std::pair{0, 0}, {300, 20}, {1000, 5}, {700, areaHeight - 1}, {255, 256}})
        EXPECT_TRUE(shows(x, y, patternPixel(x, y))) << x << ", " << y;
    EXPECT_TRUE(shows(110, 80, 0xFF0000u));
    EXPECT_TRUE(shows(60, 55, 0xFF0000u));
    EXPECT_TRUE(waitUntil([&] {
        const std::uint32_t p = areaPixel(90, 45);
        return p != 0xFF0000u && p != 0 && p != patternPixel(90, 45);
    })) << "the button does not show over the sprite";
    // The label's background, away from its caption.
    EXPECT_TRUE(shows(216, 37, 0x4080FFu));
    // Moved away, the sprite leaves the surface's pixels behind it.
    ASSERT_TRUE(clickArea(400, 300, 2));
    ASSERT_TRUE(shows(430, 330, 0xFF0000u));
    EXPECT_TRUE(shows(110, 80, patternPixel(110, 80)));
    EXPECT_TRUE(shows(60, 55, patternPixel(60, 55)));
    // Text set by the program is not cut to the field's limit.
    EXPECT_EQ(longFieldText, "long");
}

TEST_P(DialogEndToEnd, ANewPictureShowsWhereTheSpriteWasAndAroundTheControls) {
    ASSERT_TRUE(shows(110, 80, 0xFF0000u));
    // A right click on the form draws the pattern anew, with another blue.
    ASSERT_TRUE(clickArea(600, 300, 3));
    for (const auto& [x, y] : {std::pair{600, 300}, {300, 20}, {0, 0}, {700, areaHeight - 1}, {216, 10}})
        EXPECT_TRUE(shows(x, y, patternPixel(x, y, 0xAA))) << x << ", " << y;
    EXPECT_TRUE(shows(110, 80, 0xFF0000u));
    // The sprite moved away, and moved again, uncovers the new picture.
    ASSERT_TRUE(clickArea(400, 300, 2));
    ASSERT_TRUE(shows(430, 330, 0xFF0000u));
    for (const auto& [x, y] : {std::pair{110, 80}, {60, 55}, {119, 89}})
        EXPECT_TRUE(shows(x, y, patternPixel(x, y, 0xAA))) << x << ", " << y;
    ASSERT_TRUE(clickArea(700, 500, 2));
    ASSERT_TRUE(shows(730, 530, 0xFF0000u));
    EXPECT_TRUE(shows(430, 330, patternPixel(430, 330, 0xAA)));
}

TEST_P(DialogEndToEnd, TypingKeepsTheLimitAndReportsEachChangeAndKeyUp) {
    ASSERT_TRUE(clickArea(50, 80));
    ASSERT_TRUE(keys({"ctrl+a", "1", "2", "3", "4", "5"}));
    ASSERT_TRUE(waitUntil([&] { return count("keyup 123") >= 3; }));
    EXPECT_EQ(count("change 1"), 1);
    EXPECT_EQ(count("change 12"), 1);
    EXPECT_EQ(count("change 123"), 1);
    EXPECT_EQ(linesStartingWith("change 1234").size(), 0u);
    // "3", "4" and "5" are each released over a full field.
    EXPECT_EQ(count("keyup 123"), 3);
    EXPECT_EQ(count("keyup 1"), 1);
    // Escape in the field reaches the form; other keys are reported as such.
    EXPECT_GE(count("key other"), 5);
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(logged("key escape"));
}

TEST_P(DialogEndToEnd, ClicksReachButtonsCheckBoxesOptionButtonsListsAndTheForm) {
    // Where the button lies over the sprite, the button takes the click.
    ASSERT_TRUE(clickArea(90, 45));
    EXPECT_TRUE(logged("click button"));
    ASSERT_TRUE(clickArea(40, 125));
    EXPECT_TRUE(logged("check 1"));
    ASSERT_TRUE(clickArea(40, 125));
    EXPECT_TRUE(logged("check 0"));
    ASSERT_TRUE(clickArea(40, 205));
    EXPECT_TRUE(logged("option2 1 option1 0"));
    ASSERT_TRUE(clickArea(170, 75));
    EXPECT_TRUE(logged("list 0"));
    // Not on a control: the form's mouse press, at the drawing area's pixel.
    ASSERT_TRUE(clickArea(500, 400, 3));
    EXPECT_TRUE(logged("mouse 2 500 400"));
    // A label takes its own presses.
    ASSERT_TRUE(clickArea(200, 30));
    ASSERT_TRUE(clickArea(600, 300));
    EXPECT_TRUE(logged("mouse 1 600 300"));
    EXPECT_TRUE(linesStartingWith("mouse 1 200").empty());
}

TEST_P(DialogEndToEnd, MenuEntriesRunTheirHandlersAndAHiddenMenuTakesNoPlace) {
    // By the mouse: the first menu on the bar, then its first entry.
    ASSERT_TRUE(server.xdotool({"mousemove", "12", std::to_string(barHeight / 2)}));
    ASSERT_TRUE(server.xdotool({"click", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(server.xdotool({"mousemove", "30", std::to_string(barHeight + 12)}));
    ASSERT_TRUE(server.xdotool({"click", "1"}));
    EXPECT_TRUE(logged("menu open checked=1"));
    // By the keys: a submenu's entry.
    ASSERT_TRUE(keys({"alt+f", "m", "f"}));
    EXPECT_TRUE(logged("menu fast"));
    // Right of "File" comes "Options": the hidden menu is skipped.
    ASSERT_TRUE(keys({"alt+f", "Right", "f"}));
    EXPECT_TRUE(logged("menu first"));
    ASSERT_TRUE(keys({"alt+s", "h"}));
    // An entry on the bar runs its handler without a menu.
    ASSERT_TRUE(keys({"alt+q"}));
    EXPECT_TRUE(logged("menu quit"));
    // Escape closes an open menu and does not reach the form; the menu bar
    // keeps no keyboard once its menu is closed, so the next one does.
    ASSERT_TRUE(keys({"alt+f", "Escape"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count("key escape"), 0);
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(logged("key escape"));
    EXPECT_EQ(count("key escape"), 1);
    EXPECT_EQ(count("menu hidden"), 0);
}

TEST_P(DialogEndToEnd, TheWindowManagersCloseGoesToTheForm) {
    xcb_connection_t* c = server.connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    if (GetParam()) {
        // Asks the window manager to close the window (as its close button
        // or its key would); it sends the window its close message.
        message.type = atom("_NET_CLOSE_WINDOW");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2;  // from a pager or the like
        xcb_send_event(c, 0, server.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // The close message, as a window manager sends it.
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    xcb_flush(c);
    EXPECT_TRUE(logged("close"));
    EXPECT_EQ(probe.wait(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DialogEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "NoWindowManager";
                         });

}  // namespace
}  // namespace plorvane
