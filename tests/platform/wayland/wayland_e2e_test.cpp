// The real program on a private headless sway, with no X server: show mode
// on one and on two outputs, started by hand and by an idle daemon, ended by
// a key, a signal or the compositor's end; checked on grim's screenshots.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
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
    Process start(std::vector<std::string> args) {
        args.insert(args.begin(), sway.program().string());
        return sway.start(args);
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
    ASSERT_TRUE(pictureShown());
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
    ASSERT_TRUE(pictureShown());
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
        ASSERT_TRUE(pictureShown());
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
    ASSERT_TRUE(pictureShown());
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
    ASSERT_TRUE(pictureShown());
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.wait(), std::optional<int>(128 + SIGTERM));
    EXPECT_EQ(marker(), "0\r\n");

    Process again = start({"/S"});
    ASSERT_TRUE(pictureShown());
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
        sway.start({PLORVANE_SWAYIDLE_BIN, "-w", "timeout", "2", sway.program().string() + " /S"});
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
    ASSERT_TRUE(bothCovered()) << "an output shows the empty workspace";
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
    ASSERT_TRUE(bothCovered()) << "an output shows the empty workspace";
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

// The sprite starts centred across the two outputs, its subsurface on both,
// and bounces off the far edge of the second one.
TEST_F(TwoOutputsOnSway, TheSpriteCrossesTheOutputsAndBouncesOffTheFarEdge) {
    writeSettings(0, 0, 50);  // fast: 250 pixels a second
    Process saver = start({"/S"});
    ASSERT_TRUE(bothCovered()) << "an output shows the empty workspace";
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
    std::pair<int, int> at;
    ASSERT_TRUE(waitUntil([&] { return (at = columns()).first < kWidth; }));
    EXPECT_LT(at.first, kSplit);
    EXPECT_GT(at.second, kSplit);
    EXPECT_TRUE(waitUntil([&] { return columns().second > kWidth - 100; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return columns().second < kWidth - 150; }, std::chrono::seconds(3)));
    ASSERT_TRUE(sway.typeKey("a"));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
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
