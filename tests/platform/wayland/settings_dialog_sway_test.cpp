// The configuration dialog ("/C") of the real program on a private headless
// sway without Xwayland: Qt's Wayland platform shows it full screen on the
// output; the virtual pointer clicks, wtype types, grim looks, and the
// settings file tells what Done wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "settings/settings_file.h"
#include "support/display_settings.h"
#include "support/temp_dir.h"
#include "sway_test_server.h"

namespace plorvane {
namespace {

using testing::blockIsSymmetric;
using testing::kBorderPixel;
using testing::kEmptyPixel;
using testing::Process;
using testing::readFile;
using testing::Screenshot;
using testing::SwayTestServer;
using testing::waitUntil;

class DialogOnSway : public ::testing::Test {
protected:
    explicit DialogOnSway(const std::string& output) : sway(output + "\nxwayland disable") {}

    void SetUp() override {
        if (!testing::sessionUser()) GTEST_SKIP() << sway.why();
        ASSERT_TRUE(sway.ok()) << sway.why();
        // The dialog's module beside the program, where the program looks
        // for it first.
        const std::filesystem::path module = sway.program().parent_path() / "plorvane-qt-dialog.so";
        std::filesystem::copy_file(PLORVANE_DIALOG_MODULE, module);
        sway.handOver(module);
    }

    // Starts "/C" and waits until the form shows its first preview and
    // stays still: the preview is a pattern whose left column is the border
    // colour, so the first such row below the menu bar is the drawing
    // area's top.
    void open() {
        dialog = sway.start({sway.program().string(), "/C"});
        top = -1;
        Screenshot last;
        ASSERT_TRUE(waitUntil(
            [&] {
                const Screenshot s = sway.screenshot();
                int found = -1;
                for (int y = 0; s.width > 0 && y < 100 && found < 0; ++y)
                    if (s.at(0, y) == kBorderPixel && s.at(0, y + 300) == kBorderPixel) found = y;
                const bool steady = found >= 0 && found == top && s.pixels == last.pixels;
                top = found;
                last = s;
                if (!steady) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return steady;
            },
            std::chrono::seconds(20)))
            << sway.log("plorvane-1.log") << sway.compositorLogTail();
        shown = last;
    }

    // Clicks at a place of the drawing area given in twips.
    bool clickAt(int twipsX, int twipsY) {
        Process mouse = sway.mouse({"move", std::to_string(twipsX / 15), std::to_string(top + twipsY / 15), "wait",
                                    "200", "click", "wait", "300"});
        return mouse.wait(std::chrono::seconds(10)) == 0;
    }
    // Keys through a virtual keyboard (wtype) that appears first and types
    // a moment later, as SwayTestServer::typeKey does.
    bool type(const std::string& text) { return sway.run({PLORVANE_WTYPE_BIN, "-s", "300", "-d", "60", text}); }
    bool selectAll() { return sway.run({PLORVANE_WTYPE_BIN, "-s", "300", "-M", "ctrl", "a", "-m", "ctrl"}); }

    std::filesystem::path settingsFile() const { return sway.dataDir() / "Plorvane.settings"; }

    SwayTestServer sway;
    Process dialog;
    int top = -1;
    Screenshot shown;
};

class SettingsDialogOnSway : public DialogOnSway {
protected:
    SettingsDialogOnSway() : DialogOnSway("output HEADLESS-1 resolution 1024x768") {}
};

TEST_F(SettingsDialogOnSway, OpensFullScreenAndDoneWritesWhatWasTyped) {
    open();
    // The whole output: the menu bar above, the preview below it to the
    // output's last row and column; a tile clear of the controls is a
    // symmetric shape in the output's own pixels (tiles of 200 at a pitch
    // of 201, repeated to the far corner).
    ASSERT_EQ(shown.width, 1024);
    ASSERT_EQ(shown.height, 768);
    EXPECT_GT(top, 10);
    EXPECT_LT(top, 60);
    for (const auto& [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 0}, {512, 767}})
        EXPECT_NE(shown.at(x, y), kEmptyPixel) << x << ", " << y;
    std::vector<std::uint32_t> area(shown.pixels.begin() + static_cast<std::ptrdiff_t>(top) * 1024, shown.pixels.end());
    const int areaBottom = 767 - top;
    EXPECT_TRUE(blockIsSymmetric(area, 1024, 1 + 201 * 2, 1 + 201, 199));
    EXPECT_EQ(shown.at(1023, 767), shown.at(1023 - 201 * 3, top + areaBottom - 201 * 2));

    // The size field (at 2040, 1560) and the seconds field (at 2160, 7200).
    ASSERT_TRUE(clickAt(2040 + 150, 1560 + 120));
    ASSERT_TRUE(selectAll());
    ASSERT_TRUE(type("123"));
    ASSERT_TRUE(clickAt(2160 + 150, 7200 + 120));
    ASSERT_TRUE(selectAll());
    ASSERT_TRUE(type("7"));
    // Done (at 9600, 240).
    ASSERT_TRUE(clickAt(9600 + 600, 240 + 240));
    EXPECT_EQ(dialog.wait(std::chrono::seconds(10)), std::optional<int>(0)) << sway.log("plorvane-1.log");
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.swidth, 123);
    EXPECT_EQ(saved.fields.timebl, 7);
}

TEST_F(SettingsDialogOnSway, EscapeAndCancelLeaveTheFileAsItWas) {
    ASSERT_TRUE(writeFileAtomically(settingsFile(), testing::displaySettingsText(1, 0, 10)));
    sway.handOver(settingsFile());
    const std::string before = readFile(settingsFile());
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        open();
        ASSERT_TRUE(clickAt(2040 + 150, 1560 + 120));
        ASSERT_TRUE(selectAll());
        ASSERT_TRUE(type("55"));
        if (escape)
            ASSERT_TRUE(sway.typeKey("Escape"));
        else
            ASSERT_TRUE(clickAt(9600 + 600, 1200 + 240));  // Cancel
        EXPECT_EQ(dialog.wait(std::chrono::seconds(10)), std::optional<int>(0));
        EXPECT_EQ(readFile(settingsFile()), before);
        // The compositor shows its empty workspace again.
        EXPECT_TRUE(waitUntil([this] { return sway.screenshot().at(0, 0) == kEmptyPixel; }));
    }
}

// An output of scale 2: Qt draws the controls at twice their size, and the
// preview stays in the output's own pixels.
class ScaledDialogOnSway : public DialogOnSway {
protected:
    ScaledDialogOnSway() : DialogOnSway("output HEADLESS-1 resolution 2048x1536 scale 2") {}
};

TEST_F(ScaledDialogOnSway, TheControlsDoubleAndAPicturePixelIsAScreenPixel) {
    open();
    ASSERT_EQ(shown.width, 2048);
    ASSERT_EQ(shown.height, 1536);
    // The menu bar is twice as high as at scale 1 (18 to 22 pixels there).
    EXPECT_GT(top, 30);
    EXPECT_LT(top, 60);
    // Tiles of 200 screen pixels at a pitch of 201, repeated across.
    std::vector<std::uint32_t> area(shown.pixels.begin() + static_cast<std::ptrdiff_t>(top) * 2048, shown.pixels.end());
    EXPECT_TRUE(blockIsSymmetric(area, 2048, 1 + 201 * 4, 1 + 201 * 2, 199));
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 199; ++x)
            ASSERT_EQ(area[static_cast<std::size_t>(1 + 201 * 2 + y) * 2048 + 1 + 201 * 4 + x],
                      area[static_cast<std::size_t>(1 + 201 * 3 + y) * 2048 + 1 + 201 * 5 + x]);
    // "Done" (9600, 240 twips; 1215 x 495) at twice its place: a click at
    // its middle in the output's pixels ends the dialog and writes the file.
    Process mouse = sway.mouse({"extent", "1024", "768", "move", std::to_string((9600 + 600) / 15),
                                std::to_string(top / 2 + (240 + 240) / 15), "wait", "200", "click", "wait", "300"});
    ASSERT_EQ(mouse.wait(std::chrono::seconds(10)), 0);
    EXPECT_EQ(dialog.wait(std::chrono::seconds(10)), std::optional<int>(0));
    EXPECT_TRUE(std::filesystem::exists(settingsFile()));
}

}  // namespace
}  // namespace plorvane
