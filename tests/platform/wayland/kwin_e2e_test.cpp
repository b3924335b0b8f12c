// The real program on a private headless KWin, with no X server: show mode
// on KWin's one output at scale 1 and at a fractional scale, above KWin's
// own windows, ended by a key; checked on KWin's screenshots.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/display_settings.h"
#include "support/temp_dir.h"
#include "kwin_test_server.h"

namespace plorvane {
namespace {

using testing::blockIsSymmetric;
using testing::kBorderPixel;
using testing::KWinTestServer;
using testing::kKWinEmptyPixel;
using testing::Process;
using testing::readFile;
using testing::Screenshot;
using testing::waitUntil;

// The size of KWin's output in the layout.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The columns (or rows) of a shot wholly in the border colour: the free
// line between the pattern's tiles, with the tiles' own edges where the
// shape touches them.
std::vector<int> gridLines(const Screenshot& s, bool rows) {
    std::vector<int> lines;
    const int length = rows ? s.width : s.height;
    const int across = rows ? s.height : s.width;
    for (int i = 0; i < across; ++i) {
        bool whole = true;
        for (int j = 0; j < length && whole; ++j) whole = (rows ? s.at(j, i) : s.at(i, j)) == kBorderPixel;
        if (whole) lines.push_back(i);
    }
    return lines;
}

// Their places within the pitch of 201.
std::set<int> withinPitch(const std::vector<int>& lines) {
    std::set<int> places;
    for (int i : lines) places.insert(i % 201);
    return places;
}

// The first of them, for a failure's message.
std::string listed(const std::vector<int>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < 24; ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
    return lines.size() > 24 ? text + ", ..." : text;
}

std::string marker(const KWinTestServer& kwin) { return readFile(kwin.dataDir() / "Plorvane.tempfile"); }

// The screen wholly covered: the border colour in the top left corner and
// nowhere KWin's empty workspace.
bool covered(const Screenshot& s) {
    return s.width > 0 && s.at(0, 0) == kBorderPixel &&
           std::count(s.pixels.begin(), s.pixels.end(), kKWinEmptyPixel) == 0;
}

// KWin with its output at `scale`, and the program's data folder in its
// session.
class SaverOnKWin : public ::testing::Test {
protected:
    explicit SaverOnKWin(double scale = 1, int outputs = 1) : kwin(kWidth, kHeight, scale, outputs) {}

    void SetUp() override {
        if (!testing::sessionUser()) GTEST_SKIP() << kwin.why();
        ASSERT_TRUE(kwin.ok()) << kwin.why();
    }

    // A settings file in `dir` (made and handed to the session's user).
    void writeSettings(const std::filesystem::path& dir, double mpattern, double nwait4, int timebl) {
        std::filesystem::create_directories(dir);
        kwin.handOver(dir);
        ASSERT_TRUE(writeFileAtomically(dir / "Plorvane.settings",
                                        testing::displaySettingsText(mpattern, nwait4, timebl)));
        kwin.handOver(dir / "Plorvane.settings");
    }

    KWinTestServer kwin;
};

// ---- Show mode at each scale ----

// KWin's one output at a scale: its pixels are the layout's times the
// scale.
struct Scale {
    double factor;
    int pixelWidth;
    int pixelHeight;
};

void PrintTo(const Scale& s, std::ostream* os) { *os << "scale " << s.factor; }

class ShowOnKWin : public SaverOnKWin, public ::testing::WithParamInterface<Scale> {
protected:
    ShowOnKWin() : SaverOnKWin(GetParam().factor) {}
};

// "/S" covers the output with the pattern, each of the picture's pixels one
// of the screen's at any scale: no settings file, so tiles of 200 at a
// pitch of 201 from (1, 1), with outlines one pixel wide. A key ends it.
TEST_P(ShowOnKWin, ShowModeCoversTheOutputPixelForPixelAndAKeyEndsIt) {
    const Scale scale = GetParam();
    const Screenshot empty = kwin.screenshot();
    ASSERT_EQ(empty.width, scale.pixelWidth) << kwin.lastFailure();
    ASSERT_EQ(empty.height, scale.pixelHeight);
    ASSERT_EQ(empty.at(0, 0), kKWinEmptyPixel) << "KWin's empty workspace has another colour";

    Process saver = kwin.start({kwin.program().string(), "/S"});
    ASSERT_TRUE(waitUntil([this] { return covered(kwin.screenshot()); }))
        << "the saver does not cover the output; the saver said: " << kwin.log("plorvane-1.log") << "\n"
        << kwin.compositorLogTail();
    EXPECT_EQ(marker(kwin), "987\r\n");

    const Screenshot s = kwin.screenshot();
    ASSERT_EQ(s.width, scale.pixelWidth);
    ASSERT_EQ(s.height, scale.pixelHeight);
    // The grid lines lie every 201 screen pixels, one pixel wide (a
    // picture stretched by the scale would have them every 201 times the
    // scale), at the same places across and down (the tile is symmetric).
    const std::vector<int> columns = gridLines(s, false);
    const std::vector<int> rows = gridLines(s, true);
    const std::string where = "the grid's columns lie at " + listed(columns) + "; its rows at " + listed(rows);
    std::vector<int> missing;
    for (int x = 0; x < s.width; x += 201)
        if (std::count(columns.begin(), columns.end(), x) == 0) missing.push_back(x);
    EXPECT_TRUE(missing.empty()) << "no line at x = " << listed(missing) << "; " << where;
    EXPECT_LT(withinPitch(columns).size(), 10u) << where;
    EXPECT_EQ(withinPitch(rows), withinPitch(columns)) << where;
    // The tile is symmetric and repeats at that pitch up to the far corner.
    EXPECT_TRUE(blockIsSymmetric(s.pixels, s.width, 1, 1, 199));
    const int lastX = 1 + 201 * ((s.width - 201) / 201);
    const int lastY = 1 + 201 * ((s.height - 201) / 201);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(s.at(1 + x, 1 + y), s.at(lastX + x, 1 + y)) << x << ", " << y;
            ASSERT_EQ(s.at(1 + x, 1 + y), s.at(1 + x, lastY + y)) << x << ", " << y;
        }

    ASSERT_TRUE(kwin.typeKey(testing::kKeyA)) << kwin.lastFailure();
    EXPECT_EQ(saver.wait(), std::optional<int>(0)) << kwin.log("plorvane-1.log");
    EXPECT_EQ(marker(kwin), "0\r\n");
    // KWin shows its empty workspace again.
    EXPECT_TRUE(waitUntil([this] {
        const Screenshot after = kwin.screenshot();
        return after.width > 0 && after.at(0, 0) == kKWinEmptyPixel;
    })) << kwin.compositorLogTail();
}

INSTANTIATE_TEST_SUITE_P(Scales, ShowOnKWin,
                         ::testing::Values(Scale{1, kWidth, kHeight}, Scale{1.5, kWidth * 3 / 2, kHeight * 3 / 2}),
                         [](const ::testing::TestParamInfo<Scale>& info) {
                             return info.param.factor == 1 ? std::string("One") : std::string("OneAndAHalf");
                         });

// ---- Above KWin's windows ----

// Show mode is on the overlay layer, above every window of KWin's: a
// full-screen window that opens during the run (a second saver with its
// own data folder, on the xdg shell; KWin stacks an active full-screen
// window above its panels and the layer shell's top layer) stays beneath
// it, and shows once the saver ends.
TEST_F(SaverOnKWin, AFullScreenWindowOpenedDuringTheRunStaysBeneath) {
    writeSettings(kwin.dataDir(), 1, 1, 50);  // a pattern that stands still for 50 s
    Process saver = kwin.start({kwin.program().string(), "/S"});
    ASSERT_TRUE(waitUntil([this] { return covered(kwin.screenshot()); })) << kwin.compositorLogTail();
    const Screenshot before = kwin.screenshot();

    const std::filesystem::path otherData = kwin.runtimeDir() / "other";
    writeSettings(otherData, 1, 1, 50);
    Process window = kwin.start({kwin.program().string(), "/S"},
                                {"PLORVANE_HOME=" + otherData.string(), "PLORVANE_WAYLAND_SHELL=xdg"});
    ASSERT_TRUE(waitUntil([&] { return readFile(otherData / "Plorvane.tempfile") == "987\r\n"; }))
        << kwin.log("plorvane-2.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(window.poll().has_value()) << kwin.log("plorvane-2.log");
    EXPECT_EQ(kwin.screenshot().pixels, before.pixels) << "something shows above the saver";

    // KWin 5.27 gives the keys to the new window although the saver asked
    // for them alone (exclusive keyboard interactivity); the saver asks for
    // them again, so that a key ends the saver, not the window beneath.
    ASSERT_TRUE(kwin.typeKey(testing::kKeyA)) << kwin.lastFailure();
    EXPECT_EQ(saver.wait(), std::optional<int>(0)) << kwin.log("plorvane-1.log");
    EXPECT_FALSE(window.poll().has_value()) << "the window beneath took the key";
    EXPECT_EQ(marker(kwin), "0\r\n");
    // The window was there all along, beneath: its own pattern shows now.
    EXPECT_TRUE(waitUntil([&] {
        const Screenshot s = kwin.screenshot();
        return covered(s) && s.pixels != before.pixels;
    })) << kwin.compositorLogTail();
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(), std::optional<int>(128 + SIGTERM));
}

// ---- Outputs that go ----

class TwoOutputsOnKWin : public SaverOnKWin {
protected:
    TwoOutputsOnKWin() : SaverOnKWin(1, 2) {}

    // The workspace `width` wide and wholly covered.
    bool coveredAcross(int width) {
        const Screenshot s = kwin.screenshot();
        return s.width == width && covered(s);
    }
};

// An output turned off during a run (as a monitor unplugged: KWin closes the
// saver's layer surface there and takes the output away) takes only its own
// part of the run: the saver goes on over the output left, and covers the
// output again when it comes back.
TEST_F(TwoOutputsOnKWin, AnOutputTurnedOffTakesOnlyItsOwnPart) {
    writeSettings(kwin.dataDir(), 1, 1, 50);  // a pattern that stands still for 50 s
    Process saver = kwin.start({kwin.program().string(), "/S"});
    ASSERT_TRUE(waitUntil([this] { return coveredAcross(2 * kWidth); })) << kwin.compositorLogTail();

    ASSERT_TRUE(kwin.switchOutput("Virtual-1", false)) << kwin.lastFailure();
    ASSERT_TRUE(waitUntil([this] { return kwin.screenshot().width == kWidth; })) << "the output is still there";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_FALSE(saver.poll().has_value()) << "the run ended with the output: " << kwin.log("plorvane-1.log");
    EXPECT_TRUE(covered(kwin.screenshot())) << kwin.compositorLogTail();

    ASSERT_TRUE(kwin.switchOutput("Virtual-1", true)) << kwin.lastFailure();
    EXPECT_TRUE(waitUntil([this] { return coveredAcross(2 * kWidth); })) << kwin.compositorLogTail();
    ASSERT_TRUE(kwin.typeKey(testing::kKeyA)) << kwin.lastFailure();
    EXPECT_EQ(saver.wait(), std::optional<int>(0)) << kwin.log("plorvane-1.log");
    EXPECT_EQ(marker(kwin), "0\r\n");
}

// ---- The idle watcher ----

// KWin 5.27 tells the idle time through ext_idle_notifier_v1: `--idle 5s`
// (the shortest time it takes) starts the saver after five idle seconds, a
// key ends it, and it comes again after the next five.
TEST_F(SaverOnKWin, TheIdleWatcherStartsTheSaverAfterEveryIdlePeriod) {
    Process watcher = kwin.start({kwin.program().string(), "--idle", "5s"});
    for (int period = 1; period <= 2; ++period) {
        SCOPED_TRACE(period);
        const auto quiet = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitUntil([&] { return covered(kwin.screenshot()); }, std::chrono::seconds(15)))
            << kwin.log("plorvane-1.log") << kwin.compositorLogTail();
        EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(3000));
        EXPECT_EQ(marker(kwin), "987\r\n");
        ASSERT_TRUE(kwin.typeKey(testing::kKeyA)) << kwin.lastFailure();
        EXPECT_TRUE(waitUntil([&] { return marker(kwin) == "0\r\n"; }));
        EXPECT_TRUE(waitUntil([&] { return !covered(kwin.screenshot()); }));
    }
    watcher.signal(SIGTERM);
    EXPECT_EQ(watcher.wait(), std::optional<int>(0));
}

}  // namespace
}  // namespace plorvane
