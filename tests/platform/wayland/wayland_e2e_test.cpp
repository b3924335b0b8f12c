// The real program on a private headless sway, with no X server: show mode
// on one and on two outputs, started by hand and by an idle daemon, ended by
// a key, a signal or the compositor's end; checked on grim's screenshots.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/file_system.h"
#include "support/display_settings.h"
#include "support/temp_dir.h"
#include "sway_test_server.h"

namespace plorvane {
namespace {

using testing::blockIsSymmetric;
using testing::kBorderPixel;
using testing::kEmptyPixel;
using testing::readFile;
using testing::Screenshot;
using testing::Process;
using testing::SwayTestServer;
using testing::waitUntil;

// Sway with its outputs as `config` sets them, and the program's data folder
// in its session.
class SaverOnSway : public ::testing::Test {
protected:
    explicit SaverOnSway(const std::string& config) : sway(config + "\nxwayland disable") {}

    void SetUp() override {
        if (!testing::sessionUser()) GTEST_SKIP() << sway.why();
        ASSERT_TRUE(sway.ok()) << sway.why();
    }

    // The program in the session: WAYLAND_DISPLAY set, DISPLAY not.
    Process start(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        args.insert(args.begin(), sway.program().string());
        return sway.start(args, env);
    }

    std::string marker() const { return readFile(sway.dataDir() / "Plorvane.tempfile"); }

    void writeSettings(double mpattern, double nwait4, int timebl, double smode2 = 0) {
        ASSERT_TRUE(writeFileAtomically(sway.dataDir() / "Plorvane.settings",
                                        testing::displaySettingsText(mpattern, nwait4, timebl, smode2)));
        sway.handOver(sway.dataDir() / "Plorvane.settings");
    }

    // Waits until the screen shows the form: the pattern's grid lines (and
    // the single shape's field) are in the border colour.
    bool pictureShown() {
        return waitUntil([this] {
            const Screenshot s = sway.screenshot();
            return s.width > 0 && s.at(0, 0) == kBorderPixel;
        });
    }

    SwayTestServer sway;
};

class ShowOnSway : public SaverOnSway {
protected:
    ShowOnSway() : SaverOnSway("output HEADLESS-1 resolution 1024x768") {}
};

TEST_F(ShowOnSway, ShowModeCoversTheOutputWithASymmetricPatternAndEndsOnAKey) {
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.log("plorvane-1.log");
    EXPECT_EQ(marker(), "987\r\n");

    // No settings file: a pattern of tiles of 200 at a pitch of 201 from
    // (1, 1) over the whole output; each tile's first 199 rows and columns
    // are symmetric, and the tiles repeat.
    const Screenshot s = sway.screenshot();
    ASSERT_EQ(s.width, 1024);
    ASSERT_EQ(s.height, 768);
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel), 0);
    EXPECT_TRUE(blockIsSymmetric(s.pixels, 1024, 1, 1, 199));
    EXPECT_TRUE(blockIsSymmetric(s.pixels, 1024, 1 + 201 * 2, 1 + 201, 199));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(s.at(1 + x, 1 + y), s.at(403 + x, 202 + y));
    // The right and bottom edges: the last column and row of the screen.
    EXPECT_EQ(s.at(1023, 767), s.at(1023 - 201 * 3, 767 - 201 * 2));
    const std::set<std::uint32_t> colours(s.pixels.begin(), s.pixels.end());
    EXPECT_GE(colours.size(), 4u);

    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    // The compositor shows its empty workspace again.
    EXPECT_TRUE(waitUntil([this] { return sway.screenshot().at(0, 0) == kEmptyPixel; }));
}

TEST_F(ShowOnSway, ASecondShowEndsAtOnceAndTheFirstRunsOn) {
    Process first = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    Process second = start({"/s"});
    EXPECT_EQ(second.wait(), std::optional<int>(0));
    EXPECT_FALSE(first.poll().has_value());
    EXPECT_EQ(marker(), "987\r\n");
    ASSERT_TRUE(sway.typeKey("Shift_L"));  // a modifier alone is a key too
    EXPECT_EQ(first.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(ShowOnSway, TheSpriteDriftsDiagonallyOverTheField) {
    writeSettings(0, 1, 50);  // one shape, slow: a pixel a tick on each axis
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    // Where the sprite is: the top left of what is not the border colour
    // (the field around the sprite is).
    auto spriteAt = [this] {
        const Screenshot s = sway.screenshot();
        int minX = 1024, minY = 768;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.at(x, y) != kBorderPixel) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                }
        return std::make_pair(minX, minY);
    };
    ASSERT_TRUE(waitUntil([&] { return spriteAt().first < 1024; }));
    const auto a = spriteAt();
    ASSERT_TRUE(waitUntil([&] { return spriteAt() != a; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto b = spriteAt();
    EXPECT_EQ(std::abs(b.first - a.first), std::abs(b.second - a.second));
    EXPECT_GT(std::abs(b.first - a.first), 10);
    ASSERT_TRUE(sway.typeKey("space"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// The mouse: a button or the wheel ends the run, over the form (no sprite
// in pattern mode). (Whether the pointer shows cannot be seen here: the
// headless sway draws no pointer into grim's screenshots.)
TEST_F(ShowOnSway, AButtonOrTheWheelEndsTheRun) {
    for (const char* ending : {"click", "wheel"}) {
        SCOPED_TRACE(ending);
        Process saver = start({"/S"});
        ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
        Process mouse = sway.mouse({"wait", "300", ending, "wait", "300"});
        EXPECT_EQ(saver.wait(), std::optional<int>(0));
        EXPECT_EQ(marker(), "0\r\n");
        EXPECT_EQ(mouse.wait(), std::optional<int>(0));
    }
}

// Three moves within ten seconds end the run; two do not, nor the saver
// appearing under the pointer.
TEST_F(ShowOnSway, TheThirdMouseMoveEndsTheRun) {
    // A mouse of the seat for the whole test, resting in the middle.
    Process resting = sway.mouse({"move", "512", "384", "wait", "60000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    Process twoMoves = sway.mouse({"wait", "300", "move", "100", "300", "wait", "200", "move", "150", "300", "wait", "200"});
    EXPECT_EQ(twoMoves.wait(), std::optional<int>(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(saver.poll().has_value());
    EXPECT_EQ(marker(), "987\r\n");
    Process third = sway.mouse({"wait", "300", "move", "200", "300", "wait", "300"});
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    resting.signal(SIGTERM);
}

// The system's ways of ending: SIGTERM, and the compositor going away. Both
// end the run as a key does and leave the marker at "0".
TEST_F(ShowOnSway, ASignalOrTheCompositorsEndEndsTheRunAndClearsTheMarker) {
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.wait(), std::optional<int>(128 + SIGTERM));
    EXPECT_EQ(marker(), "0\r\n");

    Process again = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    EXPECT_EQ(marker(), "987\r\n");
    sway.kill();
    EXPECT_EQ(again.wait(), std::optional<int>(1));
    EXPECT_EQ(marker(), "0\r\n");
}

// An idle daemon starts the screensaver as a desktop would: swayidle, two
// seconds after the last input.
TEST_F(ShowOnSway, AnIdleDaemonStartsIt) {
#ifndef PLORVANE_SWAYIDLE_BIN
    GTEST_SKIP() << "swayidle is not installed";
#else
    Process idle =
        sway.start({PLORVANE_SWAYIDLE_BIN, "timeout", "2", sway.program().string() + " /S"});
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(pictureShown()) << sway.log("swayidle-1.log");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    EXPECT_EQ(marker(), "987\r\n");
    const Screenshot s = sway.screenshot();
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel), 0);
    EXPECT_TRUE(blockIsSymmetric(s.pixels, s.width, 1, 1, 199));
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_TRUE(waitUntil([this] { return marker() == "0\r\n"; }));
    idle.signal(SIGTERM);
    idle.wait();
#endif
}

// An output at scale 2: the picture's pixels are the screen's, not
// doubled: the pattern's tiles are 200 screen pixels at a pitch of 201, as
// on an output at scale 1.
TEST(ShowOnAScaledOutput, EachPixelOfThePictureIsOneOfTheScreens) {
    if (!testing::sessionUser()) GTEST_SKIP() << "running as root without the user plorvane-test";
    SwayTestServer sway("output HEADLESS-1 resolution 1024x768 scale 2\nxwayland disable");
    ASSERT_TRUE(sway.ok()) << sway.why();
    Process saver = sway.start({sway.program().string(), "/S"});
    ASSERT_TRUE(waitUntil([&] {
        const Screenshot s = sway.screenshot();
        return s.width > 0 && s.at(0, 0) == kBorderPixel && std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel) == 0;
    }));
    const Screenshot s = sway.screenshot();
    ASSERT_EQ(s.width, 1024);
    ASSERT_EQ(s.height, 768);
    EXPECT_TRUE(blockIsSymmetric(s.pixels, 1024, 1, 1, 199));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(s.at(1 + x, 1 + y), s.at(403 + x, 202 + y));
    // The grid lines lie every 201 screen pixels (doubled they would lie
    // every 402).
    for (int x = 0; x < 1024; x += 201) EXPECT_EQ(s.at(x, 100), kBorderPixel) << x;
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// ---- Two outputs ----

// Two outputs of 800 x 600 side by side; the second made at run time, as
// a monitor plugged in.
class TwoOutputsOnSway : public SaverOnSway {
protected:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 600;
    static constexpr int kSplit = 800;

    TwoOutputsOnSway()
        : SaverOnSway(
              "output HEADLESS-1 resolution 800x600 position 0 0\n"
              "output HEADLESS-2 resolution 800x600 position 800 0") {}

    void SetUp() override {
        SaverOnSway::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sway.swaymsg({"create_output"}));
        ASSERT_TRUE(waitUntil([this] { return sway.screenshot().width == kWidth; })) << "no second output";
    }

    // Waits until no part of either output shows the empty workspace.
    bool bothCovered() {
        return waitUntil([this] {
            const Screenshot s = sway.screenshot();
            return s.width == kWidth && std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel) == 0;
        });
    }
};

TEST_F(TwoOutputsOnSway, OnePatternRunsOnAcrossBothOutputs) {
    Process saver = start({"/S"});
    ASSERT_TRUE(bothCovered()) << "an output shows the empty workspace; " << sway.compositorLogTail();
    const Screenshot s = sway.screenshot();
    ASSERT_EQ(s.height, kHeight);
    // Tiles of 200 at a pitch of 201 from (1, 1): the fifth column of tiles
    // lies wholly on the right output and repeats the first.
    const int right = 1 + 201 * 4;
    ASSERT_GT(right, kSplit);
    EXPECT_TRUE(blockIsSymmetric(s.pixels, kWidth, 1, 1, 199));
    EXPECT_TRUE(blockIsSymmetric(s.pixels, kWidth, right, 1 + 201, 199));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(s.at(1 + x, 1 + y), s.at(right + x, 202 + y));
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

// A stationary single shape is drawn at the centre of the whole layout,
// across the two outputs, mirror-symmetric about the line between them.
TEST_F(TwoOutputsOnSway, ASingleShapeSitsAcrossBothOutputs) {
    writeSettings(0, 1, 50, 1);
    Process saver = start({"/S"});
    ASSERT_TRUE(bothCovered()) << "an output shows the empty workspace; " << sway.compositorLogTail();
    const Screenshot s = sway.screenshot();
    int first = kWidth, last = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (s.at(x, y) != kBorderPixel) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_LT(first, kSplit - 50);
    EXPECT_GT(last, kSplit + 50);
    for (int y = 0; y < kHeight; ++y)
        for (int d = 1; d < kSplit; ++d)
            ASSERT_EQ(s.at(kSplit - d, y), s.at(kSplit + d, y)) << "at " << kSplit - d << ", " << y;
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// The sprite is drawn across the two outputs, its subsurface on both, and
// bounces off the far edge of the second one.
TEST_F(TwoOutputsOnSway, TheSpriteCrossesTheOutputsAndBouncesOffTheFarEdge) {
    writeSettings(0, 0, 50);  // fast: 250 pixels a second
    Process saver = start({"/S"});
    ASSERT_TRUE(bothCovered()) << "an output shows the empty workspace; " << sway.compositorLogTail();
    // Columns holding a pixel other than the border colour: the sprite.
    auto columns = [this] {
        const Screenshot s = sway.screenshot();
        int first = kWidth, last = -1;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.at(x, y) != kBorderPixel) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::make_pair(first, last);
    };
    // Drawn across the seam, on both outputs at once: where it starts
    // (centred), and every time it crosses (the first crossing may pass
    // between two screenshots of a busy machine).
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto at = columns();
            return at.first < kSplit - 20 && at.second > kSplit + 20;
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return columns().second > kWidth - 100; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return columns().second < kWidth - 150; }, std::chrono::seconds(3)));
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// ---- Above everything: the layer shell ----

// Where the compositor offers the layer shell, show mode is on the overlay
// layer: a surface of the top layer (swaynag's bar) stays beneath it. A
// screen locker started during the run still locks: sway 1.7 stacks a newer
// overlay surface beneath older ones, so its locker (swaylock, on the
// overlay layer too) shows once the saver ends on the next key, and holds
// the screen from then on.
TEST_F(ShowOnSway, TheOverlayLayerKeepsTheSaverAboveTheTopLayerAndALockerLocks) {
    writeSettings(1, 1, 50);  // a pattern that stands still for 50 s
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    const Screenshot before = sway.screenshot();
    Process nag = sway.start({"/usr/bin/swaynag", "-m", "A message from the top layer"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(nag.poll().has_value()) << sway.log("swaynag-2.log");
    EXPECT_EQ(sway.screenshot().pixels, before.pixels) << "something shows above the saver";

    Process locker = sway.start({"/usr/bin/swaylock", "--color", "ff0000"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(locker.poll().has_value()) << sway.log("swaylock-3.log");
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_TRUE(waitUntil([this] {
        const Screenshot s = sway.screenshot();
        return s.width > 0 && s.at(512, 384) == 0xFF0000;
    })) << "the locker does not show: " << sway.log("swaylock-3.log") << sway.compositorLogTail();
    // A key now is the locker's: the session stays locked.
    ASSERT_TRUE(sway.typeKey("b"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(locker.poll().has_value());
    locker.signal(SIGKILL);
    locker.wait();
    // The bar was there all along, beneath.
    EXPECT_TRUE(waitUntil([this] {
        const Screenshot s = sway.screenshot();
        return s.width > 0 && s.at(512, 5) != kEmptyPixel;
    }));
    nag.signal(SIGTERM);
}

// The keys reach the saver while a top-layer bar is up.
TEST_F(ShowOnSway, AKeyEndsTheRunWhileATopLayerBarIsUp) {
    Process nag = sway.start({"/usr/bin/swaynag", "-m", "A message from the top layer"});
    ASSERT_TRUE(waitUntil([this] {
        const Screenshot s = sway.screenshot();
        return s.width > 0 && s.at(512, 5) != kEmptyPixel;
    })) << "no bar: " << sway.log("swaynag-1.log");
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_FALSE(nag.poll().has_value());
    nag.signal(SIGTERM);
}

// A window opened during the run (here a second saver of its own data
// folder, as a full-screen window) stays beneath the overlay layer and gets
// no key until the saver has ended.
TEST_F(ShowOnSway, AWindowOpenedDuringTheRunStaysBeneathAndGetsNoKey) {
    writeSettings(1, 1, 50);  // a pattern that stands still for 50 s
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    const Screenshot before = sway.screenshot();
    const std::filesystem::path otherHome = sway.runtimeDir() / "other";
    std::filesystem::create_directories(otherHome);
    ASSERT_TRUE(writeFileAtomically(otherHome / "Plorvane.settings", testing::displaySettingsText(0, 1, 50, 1)));
    sway.handOver(otherHome);
    sway.handOver(otherHome / "Plorvane.settings");
    Process window = start({"/S"}, {"PLORVANE_WAYLAND_SHELL=xdg", "PLORVANE_HOME=" + otherHome.string()});
    EXPECT_TRUE(waitUntil([&] { return readFile(otherHome / "Plorvane.tempfile") == "987\r\n"; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(sway.screenshot().pixels, before.pixels) << "the window shows above the saver";
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_FALSE(window.poll().has_value()) << "the window took the key";
    // Now the window shows (one stationary shape: not the pattern), and it
    // gets the next key.
    EXPECT_TRUE(waitUntil([&] {
        const Screenshot s = sway.screenshot();
        return s.width > 0 && s.at(0, 0) == kBorderPixel && s.pixels != before.pixels;
    }));
    ASSERT_TRUE(sway.typeKey("b"));
    EXPECT_EQ(window.wait(), std::optional<int>(0));
}

// The xdg shell, as on compositors without the layer shell: the same
// picture, and the compositor's close request ends the run as a key does.
TEST_F(ShowOnSway, WithTheXdgShellTheCompositorsCloseEndsTheRunAsAKeyDoes) {
    Process saver = start({"/S"}, {"PLORVANE_WAYLAND_SHELL=xdg"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    const Screenshot s = sway.screenshot();
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel), 0);
    EXPECT_TRUE(blockIsSymmetric(s.pixels, 1024, 1, 1, 199));
    ASSERT_TRUE(sway.swaymsg({"kill"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");

    // A shell of no such name: one line, status 2.
    Process wrong = start({"/S"}, {"PLORVANE_WAYLAND_SHELL=wlr"});
    EXPECT_EQ(wrong.wait(), std::optional<int>(2));
}

// --root on Wayland: an animated wallpaper on the background layer, beneath
// everything, with no input; SIGTERM ends it and no marker is written.
TEST_F(ShowOnSway, RootDrawsTheBackgroundLayerBeneathEverything) {
    Process wallpaper = start({"--root"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();
    Screenshot s = sway.screenshot();
    EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel), 0);
    EXPECT_TRUE(blockIsSymmetric(s.pixels, 1024, 1, 1, 199));
    // A bar of the top layer shows above it; keys and the mouse are not its.
    Process nag = sway.start({"/usr/bin/swaynag", "-m", "Above the wallpaper"});
    EXPECT_TRUE(waitUntil([this, &s] {
        const Screenshot shot = sway.screenshot();
        return shot.width > 0 && shot.at(512, 5) != kBorderPixel && shot.at(512, 5) != s.at(512, 5);
    }));
    ASSERT_TRUE(sway.typeKey("a"));
    Process mouse = sway.mouse({"move", "300", "300", "wait", "100", "move", "310", "310", "wait", "100", "move",
                                "320", "320", "click", "wait", "200"});
    EXPECT_EQ(mouse.wait(), std::optional<int>(0));
    EXPECT_FALSE(wallpaper.poll().has_value());
    EXPECT_FALSE(std::filesystem::exists(sway.dataDir() / "Plorvane.tempfile"));
    wallpaper.signal(SIGTERM);
    EXPECT_EQ(wallpaper.wait(), std::optional<int>(128 + SIGTERM));
    EXPECT_FALSE(std::filesystem::exists(sway.dataDir() / "Plorvane.tempfile"));
    nag.signal(SIGTERM);
}

// ---- Outputs that come, go and change ----

// Where an output's grid lines lie: the pattern's tiles at a pitch of 201
// repeat from the layout's top left, so on an output whose part starts at
// `offset` of the layout, a column x (or row) lies at offset + x of the
// pattern. The lines are the columns (rows) wholly in the border colour:
// the free line between tiles, with the tiles' own edges where the shape
// touches them. Their places within the pitch of 201, from `offset`.
std::set<int> gridLines(const Screenshot& s, bool rows, int offset) {
    std::set<int> lines;
    const int length = rows ? s.width : s.height;
    const int across = rows ? s.height : s.width;
    for (int i = 0; i < across; ++i) {
        bool whole = true;
        for (int j = 0; j < length && whole; ++j) whole = (rows ? s.at(j, i) : s.at(i, j)) == kBorderPixel;
        if (whole) lines.insert((offset + i) % 201);
    }
    return lines;
}

// Outputs at scale 1 and 2 side by side: each shows the picture in its own
// pixels, tiles of 200 at a pitch of 201 with outlines one pixel wide, the
// second output's part starting where the first one's ends.
class MixedScalesOnSway : public SaverOnSway {
protected:
    MixedScalesOnSway()
        : SaverOnSway(
              "output HEADLESS-1 resolution 800x600 position 0 0\n"
              "output HEADLESS-2 resolution 1600x1200 position 800 0 scale 2") {}
};

TEST_F(MixedScalesOnSway, EachOutputShowsThePatternInItsOwnPixels) {
    ASSERT_TRUE(sway.swaymsg({"create_output"}));
    ASSERT_TRUE(waitUntil([this] { return sway.outputScreenshot("HEADLESS-2").width == 1600; })) << "no second output";
    Process saver = start({"/S"});
    ASSERT_TRUE(waitUntil([this] {
        const Screenshot a = sway.outputScreenshot("HEADLESS-1");
        const Screenshot b = sway.outputScreenshot("HEADLESS-2");
        return a.width == 800 && b.width == 1600 && std::count(a.pixels.begin(), a.pixels.end(), kEmptyPixel) == 0 &&
               std::count(b.pixels.begin(), b.pixels.end(), kEmptyPixel) == 0;
    })) << sway.compositorLogTail();
    const Screenshot a = sway.outputScreenshot("HEADLESS-1");
    const Screenshot b = sway.outputScreenshot("HEADLESS-2");
    ASSERT_EQ(b.height, 1200);
    // The lines lie at the same places within the pitch on both, as wide
    // (neither doubled nor halved); the second output's part starts at 800
    // of the layout.
    const std::set<int> columns = gridLines(a, false, 0);
    const std::set<int> rows = gridLines(a, true, 0);
    ASSERT_TRUE(columns.count(0)) << "no line at the left edge";
    ASSERT_LT(columns.size(), 10u);
    EXPECT_EQ(gridLines(b, false, 800), columns);
    EXPECT_EQ(gridLines(b, true, 0), rows);
    // The same tile on both: the second's column 5 is the layout's 805,
    // which starts a tile (4 x 201 + 1).
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(a.at(1 + x, 1 + y), b.at(5 + x, 1 + y)) << x << ", " << y;
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// Two outputs of 800 x 600, the second plugged in, rescaled and moved
// while the saver runs. (This sway cannot switch a headless output off.)
class ChangingOutputsOnSway : public SaverOnSway {
protected:
    ChangingOutputsOnSway()
        : SaverOnSway(
              "output HEADLESS-1 resolution 800x600 position 0 0\n"
              "output HEADLESS-2 resolution 800x600 position 800 0") {}

    static bool covered(const Screenshot& s, int width) {
        return s.width == width && std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel) == 0;
    }
};

TEST_F(ChangingOutputsOnSway, ANewOutputIsCoveredAndAMovedOrRescaledOneFollows) {
    writeSettings(1, 1, 50);
    Process saver = start({"/S"});
    ASSERT_TRUE(pictureShown()) << sway.compositorLogTail();

    // Plugged in: covered with its part of the pattern, at once.
    const auto plugged = std::chrono::steady_clock::now();
    ASSERT_TRUE(sway.swaymsg({"create_output"}));
    ASSERT_TRUE(waitUntil([this] { return covered(sway.screenshot(), 1600); }, std::chrono::seconds(5)))
        << sway.compositorLogTail();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - plugged);
    RecordProperty("new_output_covered_ms", static_cast<int>(took.count()));
    std::printf("a new output was covered %lld ms after create_output\n", static_cast<long long>(took.count()));
    const Screenshot a = sway.outputScreenshot("HEADLESS-1");
    const std::set<int> columns = gridLines(a, false, 0);
    const std::set<int> rows = gridLines(a, true, 0);
    ASSERT_TRUE(columns.count(0)) << "no line at the left edge";
    EXPECT_EQ(gridLines(sway.outputScreenshot("HEADLESS-2"), false, 800), columns);

    // Scale 2: still its own 800 x 600 pixels, the lines as wide.
    ASSERT_TRUE(sway.swaymsg({"output", "HEADLESS-2", "scale", "2"}));
    EXPECT_TRUE(waitUntil([&] {
        const Screenshot b = sway.outputScreenshot("HEADLESS-2");
        return covered(b, 800) && gridLines(b, false, 800) == columns && gridLines(b, true, 0) == rows;
    })) << sway.compositorLogTail();

    // Moved below the first: its part starts at row 600 of the layout.
    ASSERT_TRUE(sway.swaymsg({"output", "HEADLESS-2", "position", "0", "600"}));
    EXPECT_TRUE(waitUntil([&] {
        const Screenshot b = sway.outputScreenshot("HEADLESS-2");
        return covered(b, 800) && gridLines(b, false, 0) == columns && gridLines(b, true, 600) == rows;
    })) << sway.compositorLogTail();
    EXPECT_FALSE(saver.poll().has_value());
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

// The columns of a shot that hold a pixel other than the border colour
// (the sprite over the field), within [from, to); nothing when none.
std::optional<std::pair<int, int>> spriteColumns(const Screenshot& s, int from, int to) {
    int first = to, last = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = from; x < to; ++x)
            if (s.at(x, y) != kBorderPixel) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    if (last < 0) return std::nullopt;
    return std::make_pair(first, last);
}

// The fast shape crossing from one output to the other leaves nothing of
// itself on the output it left.
TEST_F(ChangingOutputsOnSway, TheShapeLeavesNothingBehindOnTheOutputItLeft) {
    writeSettings(0, 0, 50);
    ASSERT_TRUE(sway.swaymsg({"create_output"}));
    Process saver = start({"/S"});
    ASSERT_TRUE(waitUntil([this] { return covered(sway.screenshot(), 1600); })) << sway.compositorLogTail();
    // Shots with the shape wholly on one output, well past the seam (the
    // two outputs are not captured in the same instant): the other output
    // shows the field alone.
    int wholly[2] = {0, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && (wholly[0] < 3 || wholly[1] < 3)) {
        const Screenshot s = sway.screenshot();
        if (s.width != 1600) continue;
        const auto left = spriteColumns(s, 0, 800);
        const auto right = spriteColumns(s, 800, 1600);
        if (right && right->first >= 800 + 60) {
            ++wholly[1];
            EXPECT_FALSE(left.has_value()) << "left output, columns " << left->first << " to " << left->second;
        }
        if (left && left->second < 800 - 60) {
            ++wholly[0];
            EXPECT_FALSE(right.has_value()) << "right output, columns " << right->first << " to " << right->second;
        }
    }
    EXPECT_GE(wholly[0], 3);
    EXPECT_GE(wholly[1], 3);

    // The second output moved below the first while the shape may be on
    // it, beyond the new layout's right edge: the shape keeps to the new
    // layout, on screen in every shot for 10 s.
    ASSERT_TRUE(waitUntil([this] {
        const auto right = spriteColumns(sway.screenshot(), 800, 1600);
        return right && right->first >= 900;
    }));
    ASSERT_TRUE(sway.swaymsg({"output", "HEADLESS-2", "position", "0", "600"}));
    ASSERT_TRUE(waitUntil([this] {
        const Screenshot s = sway.screenshot();
        return s.width == 800 && s.height == 1200 && std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel) == 0;
    }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int shots = 0;
    while (std::chrono::steady_clock::now() < end) {
        const Screenshot s = sway.screenshot();
        if (s.width != 800) continue;
        ++shots;
        ASSERT_TRUE(spriteColumns(s, 0, 800).has_value()) << "the shape is off the screen";
    }
    EXPECT_GE(shots, 5);
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

// ---- The idle watcher ----

// `--idle 5s` (the shortest time it takes) on sway 1.7, which tells the
// idle time through org_kde_kwin_idle: the saver comes after five idle
// seconds, a key ends it, and it comes again after the next five. One
// watcher per session; SIGTERM ends the watcher and its saver.
TEST_F(ShowOnSway, TheIdleWatcherStartsTheSaverAfterEveryIdlePeriod) {
    Process watcher = start({"--idle", "5s"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Process second = start({"--idle", "5s"});
    EXPECT_EQ(second.wait(), std::optional<int>(0));
    EXPECT_FALSE(watcher.poll().has_value());
    auto quiet = std::chrono::steady_clock::now();
    for (int period = 1; period <= 2; ++period) {
        SCOPED_TRACE(period);
        ASSERT_TRUE(pictureShown()) << sway.log("plorvane-1.log") << sway.compositorLogTail();
        EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(3000));
        EXPECT_EQ(marker(), "987\r\n");
        const Screenshot s = sway.screenshot();
        EXPECT_EQ(std::count(s.pixels.begin(), s.pixels.end(), kEmptyPixel), 0);
        ASSERT_TRUE(sway.typeKey("a"));
        quiet = std::chrono::steady_clock::now();
        EXPECT_TRUE(waitUntil([this] { return marker() == "0\r\n"; }));
        EXPECT_TRUE(waitUntil([this] { return sway.screenshot().at(0, 0) == kEmptyPixel; }));
    }
    ASSERT_TRUE(pictureShown());
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_TRUE(waitUntil([this] { return sway.screenshot().at(0, 0) == kEmptyPixel; }));
}

// A key every second holds the saver back; once the keys stop, it comes.
TEST_F(ShowOnSway, InputHoldsTheIdleWatcherBack) {
    Process watcher = start({"--idle", "5s"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(9);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(sway.typeKey("Shift_L"));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ASSERT_NE(marker(), "987\r\n") << "the saver came during the input";
    }
    EXPECT_TRUE(pictureShown()) << sway.log("plorvane-1.log");
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}

// An application's idle inhibitor (a video player's, say) holds the saver
// back for as long as it lasts; once it ends, the saver comes.
TEST_F(ShowOnSway, AnIdleInhibitorHoldsTheIdleWatcherBack) {
    Process player = sway.idleInhibitor(9000);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(player.poll().has_value()) << sway.log("idle_inhibitor-1.log");
    Process watcher = start({"--idle", "5s"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_NE(marker(), "987\r\n") << "the saver came while the inhibitor held it back";
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(player.wait(), std::optional<int>(0));
    EXPECT_TRUE(pictureShown()) << sway.log("plorvane-2.log");
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}

// An application's hold on the session bus (org.freedesktop.ScreenSaver's
// Inhibit, which the watcher serves when no other program does) keeps the
// saver away; when the hold goes (UnInhibit, or its caller leaving the bus)
// the saver comes after an idle time more.
TEST_F(ShowOnSway, AHoldOnTheSessionBusHoldsTheIdleWatcherBack) {
#if !defined(PLORVANE_SCREENSAVER_CALLER_BIN) || !defined(PLORVANE_SESSION_BUS_BIN)
    GTEST_SKIP() << "libsystemd or dbus-daemon is missing";
#else
    // The session's bus, where the programs of the session find it.
    Process bus = sway.start({PLORVANE_SESSION_BUS_BIN, "--session", "--nofork", "--nopidfile",
                              "--address=unix:path=" + (sway.runtimeDir() / "bus").string()});
    ASSERT_TRUE(waitUntil([this] { return std::filesystem::exists(sway.runtimeDir() / "bus"); }))
        << sway.log("dbus-daemon-1.log");
    const std::filesystem::path caller = sway.runtimeDir() / "bin" / "screensaver_caller";
    std::filesystem::copy_file(PLORVANE_SCREENSAVER_CALLER_BIN, caller);
    sway.handOver(caller);
    for (const char* ending : {"uninhibit", "leaves the bus"}) {
        SCOPED_TRACE(ending);
        Process watcher = start({"--idle", "5s"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<std::string> call = {caller.string(), "6000"};
        if (std::string(ending) == "uninhibit") call.push_back("uninhibit");
        Process player = sway.start(call);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5500);
        while (std::chrono::steady_clock::now() < until) {
            ASSERT_NE(marker(), "987\r\n") << "the saver came during the hold";
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        EXPECT_EQ(player.wait(), std::optional<int>(0));
        const auto released = std::chrono::steady_clock::now();
        EXPECT_TRUE(pictureShown()) << sway.log("plorvane-2.log");
        EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(3000));
        watcher.signal(SIGTERM);
        EXPECT_EQ(watcher.wait(), std::optional<int>(0));
        EXPECT_TRUE(waitUntil([this] { return sway.screenshot().at(0, 0) == kEmptyPixel; }));
    }
    bus.signal(SIGTERM);
#endif
}

// ---- Without a display ----

// Neither a Wayland compositor nor an X server: one line naming both
// variables, status 1, and the marker back at "0".
TEST(ShowWithoutDisplay, SaysInOneLineThatNeitherDisplayCanBeReached) {
    testing::TempDir dir;
    const testing::ProcessUser self{::getuid(), ::getgid(), false};
    Process p(self, {PLORVANE_BIN, "/S"},
                     {"PLORVANE_HOME=" + (dir.path() / "data").string(), "XDG_RUNTIME_DIR=" + dir.path().string(),
                      "WAYLAND_DISPLAY=wayland-nowhere", "ASAN_OPTIONS=detect_leaks=0"},
                     dir.path() / "out.log");
    EXPECT_EQ(p.wait(), std::optional<int>(1));
    const std::string said = readFile(dir.path() / "out.log");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("WAYLAND_DISPLAY"), std::string::npos) << said;
    EXPECT_NE(said.find("DISPLAY "), std::string::npos) << said;
    EXPECT_EQ(readFile(dir.path() / "data" / "Plorvane.tempfile"), "0\r\n");
}

}  // namespace
}  // namespace plorvane
