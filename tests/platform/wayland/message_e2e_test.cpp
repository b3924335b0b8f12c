// "/C" of the real program on a headless sway with no X server, when its
// dialog's module cannot be loaded: the reason shows in the program's own
// message window on Wayland until a key or the compositor's close.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "startup/message_form.h"
#include "support/temp_dir.h"
#include "sway_test_server.h"

namespace plorvane {
namespace {

using testing::kEmptyPixel;
using testing::Process;
using testing::Screenshot;
using testing::SwayTestServer;
using testing::waitUntil;

constexpr std::uint32_t kStripe = 0xC80000;      // the window's red edge, as 0x00RRGGBB
constexpr std::uint32_t kBackground = 0xF0F0F0;  // its face

class MessageOnSway : public ::testing::Test {
protected:
    explicit MessageOnSway(const std::string& output = "output HEADLESS-1 resolution 1024x768")
        : sway(output + "\nxwayland disable") {}

    void SetUp() override {
        if (!testing::sessionUser()) GTEST_SKIP() << sway.why();
        ASSERT_TRUE(sway.ok()) << sway.why();
        // A "module" beside the program that is no library: loading it
        // fails whatever is installed elsewhere.
        const std::filesystem::path module = sway.program().parent_path() / "plorvane-qt-dialog.so";
        std::ofstream(module) << "not a library\n";
        sway.handOver(module);
    }

    // Starts "/C" and waits until the screen shows its window: the red
    // edge, its face, and words on it.
    Process start() {
        Process p = sway.start({sway.program().string(), "/C"});
        const bool shown = waitUntil(
            [&] {
                const Screenshot s = sway.outputScreenshot("HEADLESS-1");
                if (s.width == 0) return false;
                const auto count = [&s](std::uint32_t c) { return std::count(s.pixels.begin(), s.pixels.end(), c); };
                return count(kStripe) > 500 && count(kBackground) > 50000 && count(0) > 500;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(shown) << said() << sway.compositorLogTail();
        return p;
    }

    // What the program wrote to its log (its runs' logs are named by the
    // count of programs started in the session).
    std::string said() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(sway.runtimeDir())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("plorvane-", 0) == 0 && entry.path().extension() == ".log") all += sway.log(name);
        }
        return all;
    }

    SwayTestServer sway;
};

TEST_F(MessageOnSway, TheReasonShowsUntilAKeyAndTheStatusIsTheLines) {
    Process dialog = start();
    ASSERT_FALSE(HasFailure());
    // A floating window in the middle of the output, not tiled over it.
    const Screenshot s = sway.screenshot();
    EXPECT_EQ(s.at(5, 5), kEmptyPixel);
    EXPECT_EQ(s.at(1018, 762), kEmptyPixel);
    ASSERT_TRUE(sway.typeKey("a"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(dialog.poll().has_value()) << said();
    ASSERT_TRUE(sway.typeKey("Return"));
    EXPECT_EQ(dialog.wait(), std::optional<int>(2));
    const std::string line = said();
    EXPECT_NE(line.find("plorvane-qt-dialog.so cannot be loaded"), std::string::npos) << line;
    EXPECT_TRUE(waitUntil([this] { return sway.screenshot().at(512, 384) == kEmptyPixel; }));
}

TEST_F(MessageOnSway, TheCompositorsCloseEndsIt) {
    Process dialog = start();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(sway.swaymsg({"kill"}));
    EXPECT_EQ(dialog.wait(), std::optional<int>(2));
}

// An output at scale 2 (192 dpi): the window is laid out at that density
// and shown at buffer scale 2, each of its pixels a pixel of the output.
class MessageOnScaledSway : public MessageOnSway {
protected:
    MessageOnScaledSway() : MessageOnSway("output HEADLESS-1 resolution 2048x1536 scale 2") {}
};

TEST_F(MessageOnScaledSway, ItsPixelsAreTheOutputsAndAClickOnOkTakes) {
    Process dialog = start();
    ASSERT_FALSE(HasFailure());
    const Screenshot s = sway.outputScreenshot("HEADLESS-1");
    ASSERT_EQ(s.width, 2048);
    // The window: where its red edge and its face are.
    int left = s.width, top = s.height, right = -1, bottom = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) == kStripe || s.at(x, y) == kBackground) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    const MessageLayout layout = MessageLayout::of("", 192);
    // Nothing blurred: only the picture's own colours inside it (a buffer
    // of the 96-dpi picture enlarged by the compositor blends its edges).
    std::set<std::uint32_t> colours;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) colours.insert(s.at(x, y));
    EXPECT_LE(colours.size(), 6u);
    // The text in squares of 4 output pixels a pixel of the font, from the
    // margin's corner.
    int ink = 0, broken = 0;
    for (int y = top + layout.margin; y + 4 <= bottom - layout.margin - layout.buttonHeight; y += 4)
        for (int x = left + layout.margin; x + 4 <= right - layout.margin; x += 4) {
            const std::uint32_t c = s.at(x, y);
            ink += c == 0;
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) broken += s.at(x + dx, y + dy) != c;
        }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(broken, 0);
    // A click in the middle of OK, in the output's logical units.
    const int okX = (left + right) / 2 / 2;
    const int okY = (bottom + 1 - layout.margin - layout.buttonHeight / 2) / 2;
    Process mouse = sway.mouse({"move", std::to_string(okX), std::to_string(okY), "wait", "300", "click", "wait", "300"});
    EXPECT_EQ(dialog.wait(), std::optional<int>(2)) << said();
}

}  // namespace
}  // namespace plorvane
