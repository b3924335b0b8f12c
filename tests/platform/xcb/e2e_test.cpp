// The real program on a private X server: show mode, preview and module
// mode, driven with xdotool and checked on the screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#ifdef PLORVANE_E2E_DAMAGE
#include <xcb/damage.h>
#endif

#include "display/sample_picture.h"
#include "files/text_file.h"
#include "platform/file_system.h"
#include "support/display_settings.h"
#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using testing::kBorderPixel;
using testing::blockIsSymmetric;
using testing::Process;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;


// The program on a private X server of the given size, with its own data
// folder.
class SaverOnX : public ::testing::Test {
protected:
    SaverOnX(int width, int height) : server(width, height) {}
    SaverOnX(const std::vector<XTestServer::Size>& screens, XTestServer::Join join) : server(screens, join) {}
    explicit SaverOnX(XTestServer::Resizeable screen) : server(screen) {}

    Process start(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), PLORVANE_BIN);
        env.push_back("DISPLAY=" + server.display());
        env.push_back("PLORVANE_HOME=" + home().string());
        // Qt keeps some memory until the process ends; that is no leak of ours.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        // The test's own xscreensaver does not reach the program, unless
        // the test plays xscreensaver.
        if (std::none_of(env.begin(), env.end(),
                         [](const std::string& e) { return e.starts_with("XSCREENSAVER_WINDOW="); }))
            env.push_back("XSCREENSAVER_WINDOW=");
        // Without one Qt makes its runtime folder in the temporary folder
        // and leaves it there.
        env.push_back("XDG_RUNTIME_DIR=" + dir.path().string());
        return Process(args, env);
    }

    std::filesystem::path home() const { return dir.path() / "data"; }
    std::string marker() const { return readFile(home() / "Plorvane.tempfile"); }

    void writeSettings(double mpattern, double nwait4, int timebl, double smode2 = 0) {
        std::filesystem::create_directories(home());
        ASSERT_TRUE(writeFileAtomically(home() / "Plorvane.settings",
                                        testing::displaySettingsText(mpattern, nwait4, timebl, smode2)));
    }

    // Waits until the full-screen form shows a picture: the pattern's grid
    // lines (and the single shape's field) are in the border colour.
    bool pictureShown() {
        return waitUntil([this] { return server.pixel(server.root(), 0, 0) == kBorderPixel; });
    }

    XTestServer server;
    TempDir dir;
};

class EndToEnd : public SaverOnX {
protected:
    EndToEnd() : SaverOnX(1024, 768) {}

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        // The pointer rests in the middle of the screen.
        ASSERT_TRUE(server.xdotool({"mousemove", "512", "384"}));
    }
};

TEST_F(EndToEnd, ShowModeDrawsASymmetricPatternHidesThePointerAndEndsOnAKey) {
    const std::optional<bool> before = server.pointerVisible();
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    EXPECT_EQ(marker(), "987\r\n");

    // No settings file: a pattern of tiles of 200 at a pitch of 201 from
    // (1, 1); each tile's first 199 rows and columns are symmetric.
    const auto img = server.image(server.root(), 1024, 768);
    ASSERT_EQ(img.size(), 1024u * 768u);
    EXPECT_TRUE(blockIsSymmetric(img, 1024, 1, 1, 199));
    EXPECT_TRUE(blockIsSymmetric(img, 1024, 1 + 201 * 2, 1 + 201, 199));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(img[static_cast<std::size_t>(1 + y) * 1024 + 1 + x],
                      img[static_cast<std::size_t>(202 + y) * 1024 + 403 + x]);
    std::set<std::uint32_t> colours(img.begin(), img.end());
    EXPECT_GE(colours.size(), 4u);

    if (before) {
        EXPECT_TRUE(*before);
        EXPECT_TRUE(waitUntil([this] { return server.pointerVisible() == std::optional<bool>(false); }));
    }

    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    if (before) {
        EXPECT_TRUE(waitUntil([this] { return server.pointerVisible() == std::optional<bool>(true); }));
    }
}

TEST_F(EndToEnd, ASecondShowEndsAtOnceAndTheFirstRunsOn) {
    Process first = start({"/S"});
    ASSERT_TRUE(pictureShown());
    Process second = start({"/s"});
    EXPECT_EQ(second.wait(), std::optional<int>(0));
    EXPECT_FALSE(first.poll().has_value());
    EXPECT_EQ(marker(), "987\r\n");
    ASSERT_TRUE(server.xdotool({"click", "1"}));
    EXPECT_EQ(first.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

// Another program holds the keyboard when the screensaver starts (an open
// menu, say). The screensaver takes the keyboard as soon as it is free, so a
// key still ends the run after the focus has gone to another window.
// SIGTERM (a session ending, a screen locker, kill), SIGINT and SIGHUP end
// the run as a key does: the marker goes back to "0" and the lock goes, so
// the next run starts.
TEST_F(EndToEnd, ATerminationSignalEndsShowModeAsAKeyDoes) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Process saver = start({"/S"});
        ASSERT_TRUE(pictureShown());
        EXPECT_EQ(marker(), "987\r\n");
        saver.signal(signal);
        EXPECT_EQ(saver.wait(), std::optional<int>(128 + signal));
        EXPECT_EQ(marker(), "0\r\n");
        EXPECT_TRUE(waitUntil([this] { return server.topMappedChild(server.root()) == 0; }));
    }
    Process next = start({"/S"});
    ASSERT_TRUE(pictureShown());
    EXPECT_EQ(marker(), "987\r\n");
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(next.wait(), std::optional<int>(0));
}

// A signal that comes while show mode still starts (the marker says
// "running" already, the X server does not answer yet) ends the run as soon
// as the run can end, as one during the run does: the marker back at "0".
TEST_F(EndToEnd, ATerminationSignalWhileShowModeStartsEndsItAsOneDuringTheRun) {
    server.freeze(true);
    Process saver = start({"/S"});
    const bool marked = waitUntil([this] { return marker() == "987\r\n"; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    saver.signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.freeze(false);
    ASSERT_TRUE(marked) << "the marker never said the run had started";
    EXPECT_EQ(saver.wait(), std::optional<int>(128 + SIGTERM));
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(EndToEnd, ALostDisplayEndsShowModeAndClearsTheMarker) {
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    // The server closes the program's connection, as when it goes away.
    xcb_connection_t* c = server.connection();
    xcb_kill_client(c, server.topMappedChild(server.root()));
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_EQ(saver.wait(), std::optional<int>(1));
    EXPECT_EQ(marker(), "0\r\n");
}

// Another program destroys the screensaver's window (a window manager's
// kill, a tool): the run ends as a lost display ends it, so the marker and
// its lock let the next run start.
TEST_F(EndToEnd, AFormDestroyedByAnotherProgramEndsTheRunAsALostDisplayDoes) {
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    const xcb_window_t form = server.topMappedChild(server.root());
    ASSERT_NE(form, 0u);
    server.destroyWindow(form);
    EXPECT_EQ(saver.wait(), std::optional<int>(1));
    EXPECT_EQ(marker(), "0\r\n");

    Process next = start({"/S"});
    ASSERT_TRUE(pictureShown());
    EXPECT_EQ(marker(), "987\r\n");
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(next.wait(), std::optional<int>(0));
}

// The full-screen form asks compositors to show it directly
// (_NET_WM_BYPASS_COMPOSITOR = 1) from the moment it is made.
TEST_F(EndToEnd, TheFullScreenFormAsksCompositorsToLetItThrough) {
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    xcb_connection_t* c = server.connection();
    static constexpr char kName[] = "_NET_WM_BYPASS_COMPOSITOR";
    xcb_intern_atom_reply_t* name =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    ASSERT_TRUE(name && name->atom != XCB_ATOM_NONE) << "no window holds the property";
    const xcb_atom_t bypass = name->atom;
    std::free(name);
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, server.topMappedChild(server.root()), bypass, XCB_ATOM_ANY, 0, 4), nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, XCB_ATOM_CARDINAL);
    EXPECT_EQ(p->format, 32);
    ASSERT_EQ(xcb_get_property_value_length(p), 4);
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(p), 4);
    EXPECT_EQ(value, 1u);
    std::free(p);
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// A program installed without its settings dialog (the package
// plorvane-settings) says where to get it, in a window as well: the status
// comes once that is closed.
TEST_F(EndToEnd, ConfigureWithoutTheDialogModuleSaysHowToGetIt) {
    const std::filesystem::path alone = dir.path() / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(PLORVANE_BIN, alone / "plorvane");
    const std::filesystem::path said = dir.path() / "said.txt";
    Process lonely({"/bin/sh", "-c", "exec \"$0\" /C 2>\"$1\"", (alone / "plorvane").string(), said.string()},
                   {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + home().string(), "WAYLAND_DISPLAY="});
    std::optional<XTestServer::Place> window;
    ASSERT_TRUE(waitUntil([&] {
        window = server.windowNamed("Plorvane settings");
        if (!window) return false;
        xcb_connection_t* c = server.connection();
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const bool focused = r && r->focus == window->window;
        std::free(r);
        return focused;
    })) << "no message window took the keyboard; the program said: " << readFile(said);
    EXPECT_FALSE(lonely.poll().has_value());
    ASSERT_TRUE(server.xdotool({"key", "Return"}));
    EXPECT_EQ(lonely.wait(), std::optional<int>(2));
    const std::string text = readFile(said);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("plorvane-settings"), std::string::npos) << text;
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(EndToEnd, TheKeyboardIsTakenOnceAnotherProgramLetsItGo) {
    xcb_connection_t* c = server.connection();
    auto grabKeyboard = [&] {
        xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, server.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool taken = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        return taken;
    };
    auto ungrabKeyboard = [&] {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    ASSERT_TRUE(grabKeyboard());
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its first tries met our grab
    ungrabKeyboard();
    // The focus goes to another window, as a window manager may give it.
    const xcb_window_t other = server.createWindow(0, 0, 10, 10);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_TRUE(waitUntil([&] {
        if (!grabKeyboard()) return true;  // the screensaver holds it
        ungrabKeyboard();
        return false;
    }));
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(EndToEnd, TheSpriteDriftsAndThreeMouseMovesEndTheRun) {
    writeSettings(0, 1, 50);
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    // The sprite's frame is black (its background); find where it is, twice.
    auto spriteBox = [this] {
        const auto img = server.image(server.root(), 1024, 768);
        int minX = 1024, minY = 768;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (img[static_cast<std::size_t>(y) * 1024 + x] != kBorderPixel) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                }
        return std::make_pair(minX, minY);
    };
    ASSERT_TRUE(waitUntil([&] { return spriteBox().first < 1024; }));
    // The form raises itself when it is covered; its own sprite moving over
    // it must not count as covering it. Watched from here: a visibility
    // change, or a restack of the form, while the sprite moves.
    xcb_connection_t* c = server.connection();
    const xcb_window_t form = server.topMappedChild(server.root());
    const std::uint32_t mask = XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, form, XCB_CW_EVENT_MASK, &mask);
    const auto a = spriteBox();
    ASSERT_TRUE(waitUntil([&] { return spriteBox() != a; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto b = spriteBox();
    // One pixel a tick on each axis: a diagonal move.
    EXPECT_EQ(std::abs(b.first - a.first), std::abs(b.second - a.second));
    EXPECT_GT(std::abs(b.first - a.first), 10);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    int formEvents = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        const int kind = e->response_type & 0x7f;
        formEvents += kind == XCB_VISIBILITY_NOTIFY || kind == XCB_CONFIGURE_NOTIFY;
        std::free(e);
    }
    EXPECT_EQ(formEvents, 0);

    // Moves that wait together in the program's queue may be merged into
    // one by the toolkit (a busy machine), so give each its own moment.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(server.xdotool({"mousemove", std::to_string(100 + 50 * i), "300"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

// The drifting sprite is one window moved a frame: the server repaints what
// the move uncovers and what it covers, the sprite's old and new squares,
// and nothing else of the screen (a compositor copies what is damaged).
TEST_F(EndToEnd, MovingTheSpriteDamagesOnlyItsOldAndNewSquares) {
#ifndef PLORVANE_E2E_DAMAGE
    GTEST_SKIP() << "the xcb DAMAGE headers are not installed";
#else
    writeSettings(0, 0, 50);  // fast
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    xcb_connection_t* c = server.connection();
    const xcb_window_t form = server.topMappedChild(server.root());
    xcb_window_t sprite = 0;
    ASSERT_TRUE(waitUntil([&] { return (sprite = server.topMappedChild(form)) != 0; }));
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, sprite), nullptr);
    ASSERT_NE(g, nullptr);
    const int side = std::max(g->width, g->height);
    std::free(g);

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) GTEST_SKIP() << "the server has no DAMAGE";
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, form, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // The first report is the whole window, what it showed before.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);

    int rectangles = 0;
    xcb_rectangle_t largest{0, 0, 0, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if ((e->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY) {
            const auto& d = *reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            ++rectangles;
            if (std::max(d.area.width, d.area.height) > std::max(largest.width, largest.height)) largest = d.area;
        }
        std::free(e);
    }
    xcb_damage_destroy(c, damage);
    EXPECT_GT(rectangles, 20) << "the sprite hardly moved";
    EXPECT_LE(std::max(largest.width, largest.height), side)
        << largest.width << " x " << largest.height << " at " << largest.x << ", " << largest.y;

    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
#endif
}

// Windows put over the screensaver later (a notification, a panel that
// raises itself) go under it again: it stays above everything.
TEST_F(EndToEnd, ShowModeStaysAboveWindowsPutOverIt) {
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());
    const xcb_window_t form = server.topMappedChild(server.root());
    constexpr std::uint32_t kGreen = 0x00FF00;
    const xcb_window_t popup = server.createWindow(0, 0, 300, 200, kGreen, true);
    auto formOnTop = [&] {
        return server.topMappedChild(server.root()) == form && server.pixel(server.root(), 0, 0) == kBorderPixel;
    };
    EXPECT_TRUE(waitUntil(formOnTop, std::chrono::seconds(2)));
    // Raised again over the form: under it again.
    xcb_connection_t* c = server.connection();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, popup, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil(formOnTop, std::chrono::seconds(2)));

    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

// Whether the w x h window `host` shows the preview: the sample picture at
// its top left on blue.
bool showsSample(XTestServer& server, xcb_window_t host, int w, int h) {
    static const Surface sample = makeSamplePicture();
    const auto img = server.image(host, w, h);
    if (img.size() != static_cast<std::size_t>(w) * h) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour c = (x < kSampleWidth && y < kSampleHeight) ? sample.pixelAt(x, y) : packColour(0, 0, 255);
            const std::uint32_t want = (static_cast<std::uint32_t>(redOf(c)) << 16) |
                                       (static_cast<std::uint32_t>(greenOf(c)) << 8) |
                                       static_cast<std::uint32_t>(blueOf(c));
            if (img[static_cast<std::size_t>(y) * w + x] != want) return false;
        }
    return true;
}

TEST_F(EndToEnd, PreviewShowsTheSampleInItsHostAndEndsWithIt) {
    const xcb_window_t host = server.createWindow(50, 50, 240, 180);
    Process preview = start({"/p", std::to_string(host)});
    ASSERT_TRUE(waitUntil([&] { return server.children(host).size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return showsSample(server, host, 240, 180); }));
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_FALSE(preview.poll().has_value());
    server.destroyWindow(host);
    EXPECT_EQ(preview.wait(), std::optional<int>(0));
}

TEST_F(EndToEnd, PreviewOfNoWindowEndsAtOnce) {
    Process preview = start({"/p", "12345"});
    EXPECT_EQ(preview.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(EndToEnd, ModuleModeDrawsInAGivenWindowAndEndsOnSigterm) {
    const xcb_window_t host = server.createWindow(100, 100, 400, 300);
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", host);
    Process module = start({"--window-id", id});
    EXPECT_TRUE(waitUntil([&] { return server.pixel(host, 0, 0) == kBorderPixel; }));
    // Input is the screen locker's business: a key changes nothing.
    ASSERT_TRUE(server.xdotool({"mousemove", "200", "200", "key", "a"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(module.poll().has_value());
    EXPECT_FALSE(std::filesystem::exists(home() / "Plorvane.tempfile"));
    // Ended by the signal at once, as xscreensaver expects; no file written.
    module.signal(SIGTERM);
    EXPECT_EQ(module.wait(), std::optional<int>(128 + SIGTERM));
    EXPECT_FALSE(std::filesystem::exists(home() / "Plorvane.tempfile"));
}

// ---- The host window changes its size ----

// The program's host window is resized during a run (xscreensaver fitting
// its window to a new screen, a preview pane resized): the picture follows
// over the whole host, whose own colour the program never draws.
struct HostChangeCase {
    const char* name;
    double mpattern, smode2;
    bool byEnvironment;  // --root in $XSCREENSAVER_WINDOW, else --window-id
    friend void PrintTo(const HostChangeCase& c, std::ostream* out) { *out << c.name; }
};

class ResizedHost : public SaverOnX, public ::testing::WithParamInterface<HostChangeCase> {
protected:
    static constexpr std::uint32_t kHostColour = 0x3366CC;

    ResizedHost() : SaverOnX(1024, 768) {}

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_TRUE(server.xdotool({"mousemove", "1000", "700"}));
        host = server.createWindow(0, 0, 320, 240, kHostColour);
    }

    void resizeHost(int width, int height) {
        const std::uint32_t size[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        xcb_configure_window(server.connection(), host, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(server.connection());
    }

    // The host's w x h pixels once none of them shows the host's colour.
    std::optional<std::vector<std::uint32_t>> covered(int w, int h) {
        std::vector<std::uint32_t> img;
        if (!waitUntil([&] {
                img = server.image(host, w, h);
                return img.size() == static_cast<std::size_t>(w) * h &&
                       std::find(img.begin(), img.end(), kHostColour) == img.end();
            }))
            return std::nullopt;
        return img;
    }

    // The bounding box of the pixels other than the border colour (the
    // single shape with its frame): left, top, right, bottom, inclusive.
    static std::array<int, 4> shapeBox(const std::vector<std::uint32_t>& img, int w, int h) {
        std::array<int, 4> box{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (img[static_cast<std::size_t>(y) * w + x] != kBorderPixel)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        return box;
    }

    xcb_window_t host = 0;
};

TEST_P(ResizedHost, ThePictureFollowsTheHostsNewSize) {
    const HostChangeCase& c = GetParam();
    writeSettings(c.mpattern, 0, 50, c.smode2);
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", host);
    Process module = c.byEnvironment ? start({"--root"}, {std::string("XSCREENSAVER_WINDOW=") + id})
                                     : start({"--window-id", id});
    ASSERT_TRUE(covered(320, 240)) << "the host shows its own colour";

    // The shape's size (200 here) is limited to what the area holds: in
    // 200 x 150, tiles of 140 at a pitch of 141.
    struct Step {
        int width, height, tile;
    };
    for (const Step& step : {Step{640, 480, 200}, Step{200, 150, 140}}) {
        const int w = step.width, h = step.height;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resizeHost(w, h);
        const std::optional<std::vector<std::uint32_t>> img = covered(w, h);
        ASSERT_TRUE(img) << "part of the host shows its own colour";
        if (c.mpattern == 1) {
            // Tiles from (1, 1) as far as the area goes, each repeating the
            // first; on the larger host the tile at (403, 202) lies beyond
            // the first area.
            const int pitch = step.tile + 1;
            EXPECT_TRUE(waitUntil([&] {
                const auto now = server.image(host, w, h);
                if (now.size() != static_cast<std::size_t>(w) * h || !blockIsSymmetric(now, w, 1, 1, step.tile - 1))
                    return false;
                for (int ty = 1; ty + step.tile <= h; ty += pitch)
                    for (int tx = 1; tx + step.tile <= w; tx += pitch)
                        for (int y = 0; y < step.tile; ++y)
                            for (int x = 0; x < step.tile; ++x)
                                if (now[static_cast<std::size_t>(ty + y) * w + tx + x] !=
                                    now[static_cast<std::size_t>(1 + y) * w + 1 + x])
                                    return false;
                return true;
            })) << "no pattern of tiles of " << step.tile << " over the new area";
        } else if (c.smode2 == 1) {
            // A new stationary shape, at the centre of the new area.
            EXPECT_TRUE(waitUntil([&] {
                const auto box = shapeBox(server.image(host, w, h), w, h);
                return std::abs(box[0] + box[2] - w) <= 2 && std::abs(box[1] + box[3] - h) <= 2;
            })) << "the shape is not at the centre of the new area";
        } else {
            // The drifting shape comes to the far parts of the new area,
            // and never lies beyond it.
            EXPECT_TRUE(waitUntil(
                [&] {
                    const auto box = shapeBox(server.image(host, w, h), w, h);
                    return box[2] >= w - 40 && box[2] < w;
                },
                std::chrono::seconds(15)))
                << "the shape stays out of the right part of the area";
        }
        EXPECT_FALSE(module.poll().has_value());
    }
    module.signal(SIGTERM);
    EXPECT_EQ(module.wait(), std::optional<int>(128 + SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ResizedHost,
                         ::testing::Values(HostChangeCase{"PatternInAGivenWindow", 1, 0, false},
                                           HostChangeCase{"StationaryShapeInXscreensaversWindow", 0, 1, true},
                                           HostChangeCase{"DriftingShapeInAGivenWindow", 0, 0, false}),
                         [](const ::testing::TestParamInfo<HostChangeCase>& info) { return info.param.name; });

// The preview follows its pane too: the sample at the top left, blue over
// the rest of the new size.
TEST_F(EndToEnd, ThePreviewFollowsItsHostsNewSize) {
    const xcb_window_t host = server.createWindow(0, 0, 240, 180, 0x3366CC);
    Process preview = start({"/p", std::to_string(host)});
    ASSERT_TRUE(waitUntil([&] { return showsSample(server, host, 240, 180); }));
    for (const auto& [w, h] : {std::pair{400, 300}, std::pair{120, 90}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::uint32_t size[] = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
        xcb_configure_window(server.connection(), host, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(server.connection());
        EXPECT_TRUE(waitUntil([&] { return showsSample(server, host, w, h); }));
    }
    server.destroyWindow(host);
    EXPECT_EQ(preview.wait(), std::optional<int>(0));
}

// ---- Two monitors ----

// A 1600 x 600 screen shown on two monitors of 800 x 600 side by side, the
// left one the primary, over a desktop in a colour the program never draws;
// the monitors either as RandR reports them or as Xinerama screens.
class TwoMonitors : public SaverOnX, public ::testing::WithParamInterface<XTestServer::Join> {
protected:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 600;
    static constexpr int kSplit = 800;  // the right monitor's left edge
    static constexpr std::uint32_t kDesktop = 0x3366CC;

    TwoMonitors() : SaverOnX({{kSplit, kHeight}, {kWidth - kSplit, kHeight}}, GetParam()) {}

    void SetUp() override {
        if (!XTestServer::canJoin(GetParam())) GTEST_SKIP() << "xrandr or Xephyr is not installed";
        ASSERT_TRUE(server.ok()) << "the X server did not start";
        ASSERT_EQ(server.width(), kWidth);
        server.setRootBackground(kDesktop);
        // The pointer rests on the right monitor, the one that is not primary.
        ASSERT_TRUE(server.xdotool({"mousemove", "1200", "300"}));
    }

    std::vector<std::uint32_t> screenshot() { return server.image(server.root(), kWidth, kHeight); }
    static std::uint32_t at(const std::vector<std::uint32_t>& img, int x, int y) {
        return img[static_cast<std::size_t>(y) * kWidth + x];
    }
    // Pixels of the desktop seen in columns [x0, x1).
    static int desktopPixels(const std::vector<std::uint32_t>& img, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = x0; x < x1; ++x) n += at(img, x, y) == kDesktop;
        return n;
    }
    // Columns holding a pixel other than the border colour (the single
    // shape and its frame), as [first, last]; first > last when none.
    static std::pair<int, int> shapeColumns(const std::vector<std::uint32_t>& img) {
        int first = kWidth, last = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(img, x, y) != kBorderPixel) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    // Waits until the picture covers both monitors: no desktop shows.
    bool bothMonitorsCovered() {
        return waitUntil([this] {
            const auto img = screenshot();
            return img.size() == static_cast<std::size_t>(kWidth) * kHeight && desktopPixels(img, 0, kWidth) == 0;
        });
    }
};

// One pattern runs on across both monitors; the pointer is hidden, windows
// put over the second monitor go under the screensaver again, and a click
// there ends the run.
TEST_P(TwoMonitors, ShowModeTilesOnePatternOverBothMonitors) {
    const std::optional<bool> before = server.pointerVisible();
    Process saver = start({"/S"});
    ASSERT_TRUE(bothMonitorsCovered()) << "a monitor still shows the desktop";
    const auto img = screenshot();
    EXPECT_EQ(desktopPixels(img, 0, kSplit), 0);
    EXPECT_EQ(desktopPixels(img, kSplit, kWidth), 0);
    // Tiles of 200 at a pitch of 201 from (1, 1): the fifth column of tiles
    // lies wholly on the right monitor and repeats the first.
    const int right = 1 + 201 * 4;
    ASSERT_GT(right, kSplit);
    EXPECT_TRUE(blockIsSymmetric(img, kWidth, 1, 1, 199));
    EXPECT_TRUE(blockIsSymmetric(img, kWidth, right, 1 + 201, 199));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(at(img, 1 + x, 1 + y), at(img, right + x, 202 + y));
    const std::set<std::uint32_t> colours(img.begin() + kSplit, img.end());
    EXPECT_GE(colours.size(), 4u);

    if (before) {
        EXPECT_TRUE(*before);
        EXPECT_TRUE(waitUntil([this] { return server.pointerVisible() == std::optional<bool>(false); }));
    }

    // A window put over the right monitor, across the grid line at x = 1005.
    const xcb_window_t form = server.topMappedChild(server.root());
    ASSERT_EQ(at(img, 201 * 5, 150), kBorderPixel);
    const xcb_window_t popup = server.createWindow(1000, 100, 300, 200, 0x00FF00, true);
    auto formOnTop = [&] {
        return server.topMappedChild(server.root()) == form && server.pixel(server.root(), 201 * 5, 150) == kBorderPixel;
    };
    EXPECT_TRUE(waitUntil(formOnTop, std::chrono::seconds(2)));
    // Raised again over the form: under it again.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(server.connection(), popup, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(server.connection());
    EXPECT_TRUE(waitUntil(formOnTop, std::chrono::seconds(2)));

    ASSERT_TRUE(server.xdotool({"click", "1"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    if (before) {
        EXPECT_TRUE(waitUntil([this] { return server.pointerVisible() == std::optional<bool>(true); }));
    }
}

// A stationary single shape is drawn at the centre of the whole screen,
// across the two monitors, mirror-symmetric about the line between them.
TEST_P(TwoMonitors, ASingleShapeSitsAcrossBothMonitors) {
    writeSettings(0, 1, 50, 1);
    Process saver = start({"/S"});
    ASSERT_TRUE(bothMonitorsCovered()) << "a monitor still shows the desktop";
    const auto img = screenshot();
    const auto [first, last] = shapeColumns(img);
    EXPECT_LT(first, kSplit - 50);
    EXPECT_GT(last, kSplit + 50);
    for (int y = 0; y < kHeight; ++y)
        for (int d = 1; d < kSplit; ++d)
            ASSERT_EQ(at(img, kSplit - d, y), at(img, kSplit + d, y)) << "at " << kSplit - d << ", " << y;
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// The sprite starts centred across the two monitors and bounces off the far
// edge of the second one.
TEST_P(TwoMonitors, TheSpriteBouncesOffTheEdgesOfTheWholeScreen) {
    writeSettings(0, 0, 50);  // fast: 250 pixels a second
    Process saver = start({"/S"});
    ASSERT_TRUE(bothMonitorsCovered()) << "a monitor still shows the desktop";
    std::pair<int, int> columns;
    ASSERT_TRUE(waitUntil([&] { return (columns = shapeColumns(screenshot())).first < kWidth; }));
    EXPECT_LT(columns.first, kSplit);
    EXPECT_GT(columns.second, kSplit);
    // Whichever way it starts, the sprite comes near the far edge of the
    // right monitor (it is there for less than half a second, too short to
    // be sure of a screenshot at the very edge), and turns back.
    EXPECT_TRUE(waitUntil([&] { return shapeColumns(screenshot()).second > kWidth - 100; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return shapeColumns(screenshot()).second < kWidth - 150; }, std::chrono::seconds(3)));
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Joined, TwoMonitors,
                         ::testing::Values(XTestServer::Join::RandrMonitors, XTestServer::Join::Xinerama),
                         [](const ::testing::TestParamInfo<XTestServer::Join>& info) {
                             return ::testing::PrintToString(info.param);
                         });

// ---- The screen changes its size ----

// The screen grows and shrinks during the run (a monitor plugged in or
// taken away, a nested server's window resized): the picture follows it over
// the whole new area, over a desktop in a colour the program never draws.
struct ScreenChangeCase {
    const char* name;
    double mpattern, nwait4, smode2;
    friend void PrintTo(const ScreenChangeCase& c, std::ostream* out) { *out << c.name; }
};

class ResizedScreen : public SaverOnX, public ::testing::WithParamInterface<ScreenChangeCase> {
protected:
    static constexpr std::uint32_t kDesktop = 0x3366CC;

    ResizedScreen() : SaverOnX(XTestServer::Resizeable{{640, 480}}) {}

    void SetUp() override {
        if (!XTestServer::canResize()) GTEST_SKIP() << "Xephyr is not installed";
        ASSERT_TRUE(server.ok()) << "the X server did not start";
        server.setRootBackground(kDesktop);
        ASSERT_TRUE(server.xdotool({"mousemove", "5", "5"}));
    }

    // The bounding box of the pixels other than the border colour (the
    // single shape with its frame): left, top, right, bottom, inclusive.
    static std::array<int, 4> shapeBox(const std::vector<std::uint32_t>& img, int w, int h) {
        std::array<int, 4> box{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (img[static_cast<std::size_t>(y) * w + x] != kBorderPixel) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
        return box;
    }
};

TEST_P(ResizedScreen, ThePictureFollowsTheScreensNewSize) {
    const ScreenChangeCase& c = GetParam();
    writeSettings(c.mpattern, c.nwait4, 50, c.smode2);
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown());

    for (const XTestServer::Size size : {XTestServer::Size{1024, 768}, XTestServer::Size{480, 360}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_TRUE(server.resizeHostWindow(size.width, size.height));
        ASSERT_TRUE(waitUntil([&] {
            const auto now = server.rootSize();
            return now && now->width == size.width && now->height == size.height;
        })) << "the nested screen kept its size";
        // Covered: no pixel of the desktop shows, the new part included.
        std::vector<std::uint32_t> img;
        const auto covered = [&] {
            img = server.image(server.root(), size.width, size.height);
            return img.size() == static_cast<std::size_t>(size.width) * size.height &&
                   std::find(img.begin(), img.end(), kDesktop) == img.end();
        };
        EXPECT_TRUE(waitUntil(covered)) << "the desktop shows";
        if (c.mpattern == 1) {
            // Tiles of 200 at a pitch of 201 from (1, 1), as far as the area
            // goes; on the larger screen the tile at (805, 403) lies beyond
            // the first screen and repeats the first.
            EXPECT_TRUE(blockIsSymmetric(img, size.width, 1, 1, 199));
            if (size.width > 1004 && size.height > 602) {
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x)
                        ASSERT_EQ(img[static_cast<std::size_t>(1 + y) * size.width + 1 + x],
                                  img[static_cast<std::size_t>(403 + y) * size.width + 805 + x]);
            }
        } else if (c.smode2 == 1) {
            // A new stationary shape, at the centre of the new area.
            EXPECT_TRUE(waitUntil([&] {
                const auto box = shapeBox(server.image(server.root(), size.width, size.height), size.width,
                                          size.height);
                return std::abs(box[0] + box[2] - size.width) <= 2 && std::abs(box[1] + box[3] - size.height) <= 2;
            })) << "the shape is not at the centre of the new area";
        } else {
            // The drifting shape comes to the far parts of the new area.
            EXPECT_TRUE(waitUntil(
                [&] {
                    const auto box = shapeBox(server.image(server.root(), size.width, size.height), size.width,
                                              size.height);
                    return box[2] >= size.width - 100 && box[2] < size.width;
                },
                std::chrono::seconds(15)))
                << "the shape stays out of the right part of the area";
        }
        EXPECT_FALSE(saver.poll().has_value());
    }
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

INSTANTIATE_TEST_SUITE_P(Pictures, ResizedScreen,
                         ::testing::Values(ScreenChangeCase{"Pattern", 1, 0, 0},
                                           ScreenChangeCase{"StationaryShape", 0, 0, 1},
                                           ScreenChangeCase{"DriftingShape", 0, 0, 0}),
                         [](const ::testing::TestParamInfo<ScreenChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace plorvane
