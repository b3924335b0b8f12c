// The palette editor in the real program's dialog on a private X server:
// "/C", "Edit colors", a shade picked on the shade page, the palette saved
// under a name, and back to the main page; xdotool clicks and types as a
// user does and the screen and the palette folder tell what happened.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using testing::kBorderPixel;
using testing::Process;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr std::uint32_t kWhitePixel = 0xFFFFFF;
constexpr std::uint32_t kBluePixel = 0x0000FF;    // blue shade 12: (0, 0, 255)

class PaletteEditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()) << "Xvfb did not start"; }

    // Starts "/C" and waits for the preview: a pattern whose left column is
    // the border colour, the first such row below the menu bar being the
    // drawing area's top.
    void start() {
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        dialog = Process({PLORVANE_BIN, "/C"},
                         {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + home().string(),
                          "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0",
                          "XSCREENSAVER_WINDOW="});
        // The same row twice in a row, a while apart: a busy machine may
        // show the form for a moment before it has its place.
        int last = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                int found = -1;
                for (int y = 0; y < 100 && found < 0; ++y) {
                    if (server.pixel(server.root(), 0, y) == kBorderPixel &&
                        server.pixel(server.root(), 0, y + 300) == kBorderPixel)
                        found = y;
                }
                const bool steady = found >= 0 && found == last;
                last = found;
                if (!steady) std::this_thread::sleep_for(std::chrono::milliseconds(250));
                return steady;
            },
            std::chrono::seconds(20)))
            << "the dialog's preview did not show";
        top = last;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // The pixel at (x, y) of the drawing area.
    std::uint32_t pixel(int x, int y) { return server.pixel(server.root(), x, top + y); }
    bool pixelBecomes(int x, int y, std::uint32_t colour) {
        return waitUntil([&] { return pixel(x, y) == colour; }, std::chrono::seconds(10));
    }
    bool clickPixel(int x, int y) {
        return server.xdotool({"mousemove", std::to_string(x), std::to_string(top + y), "click", "1"});
    }
    // Opens the menu on the bar at x and chooses its `downs`-th entry.
    bool chooseFromBar(int x, int downs) {
        // The open menu is a window of its own on top of the form: keys sent
        // before it is there would reach the form instead (where Return
        // presses "Done").
        if (!waitUntil([&] { return !server.popupShown(); }, std::chrono::seconds(5))) return false;
        // A busy machine may let a click on the bar go by just after the
        // form showed: one more, if no menu opened.
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            if (!server.xdotool({"mousemove", std::to_string(x), std::to_string(top / 2), "click", "1"})) return false;
            open = waitUntil([&] { return server.popupShown(); }, std::chrono::seconds(3));
        }
        if (!open) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<std::string> keys = {"key"};
        for (int i = 0; i < downs; ++i) keys.push_back("Down");
        keys.push_back("Return");
        return server.xdotool(keys);
    }

    std::filesystem::path home() const { return dir.path() / "data"; }

    XTestServer server{kWidth, kHeight};
    TempDir dir;
    Process dialog;
    int top = 0;
};

TEST_F(PaletteEditorEndToEnd, PickAShadeAndSaveItAsAPalette) {
    start();
    // "Options": Screen-Saver options, Test Screen-Saver, Animation speed,
    // Shape settings, Color mode, Edit colors.
    ASSERT_TRUE(chooseFromBar(20, 6));
    ASSERT_TRUE(pixelBecomes(1000, 600, kWhitePixel)) << "the swatch page did not show";
    // The one empty, selected slot: a white box in a light-red outline.
    EXPECT_EQ(pixel(8, 54), 0xFF0000u);

    // "Choose color" stands right of the editor's "Options"; "Blue" is its
    // first entry. Shade 12 on a form 1024 wide: third box of the second row.
    ASSERT_TRUE(chooseFromBar(110, 1));
    ASSERT_TRUE(pixelBecomes(8 + 2 * 104 + 40, 132 + 16, kBluePixel)) << "the blue shades did not show";
    ASSERT_TRUE(clickPixel(8 + 2 * 104 + 40, 132 + 16));
    ASSERT_TRUE(pixelBecomes(8 + 42, 56 + 10, kBluePixel)) << "slot 1 did not take the shade";
    EXPECT_EQ(pixel(108, 54), 0xFF0000u);  // the selection moved on to slot 2

    // "Save color-palette", the name, "Done".
    ASSERT_TRUE(chooseFromBar(20, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(clickPixel(3840 / 15 + 4, 240 / 15 + 4));
    ASSERT_TRUE(server.xdotool({"type", "--delay", "50", "mine"}));
    ASSERT_TRUE(clickPixel(120 / 15 + 40, 1680 / 15 + 16));
    const std::filesystem::path file = home() / "Plorvane-palettes" / "mine.palette";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }, std::chrono::seconds(10)))
        << "no palette file";
    std::vector<std::string> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines[0], "16711680\r");
    EXPECT_EQ(lines[64], "2\r");

    // Back on the swatch page; then "Quit to main page" brings the preview back.
    ASSERT_TRUE(pixelBecomes(8 + 42, 56 + 10, kBluePixel));
    ASSERT_TRUE(chooseFromBar(20, 3));
    ASSERT_TRUE(pixelBecomes(0, 300, kBorderPixel)) << "the main page's drawing did not come back";
}

}  // namespace
}  // namespace plorvane
