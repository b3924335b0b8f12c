// "/C" of the real program on a headless sway with no X server, when its
// dialog's module cannot be loaded: the reason shows in the program's own
// message window on Wayland until a key or the compositor's close.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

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
    MessageOnSway() : sway("output HEADLESS-1 resolution 1024x768\nxwayland disable") {}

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
                const Screenshot s = sway.screenshot();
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

}  // namespace
}  // namespace plorvane
