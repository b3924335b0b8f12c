// The configuration dialog of the real program on a private X server: "/C"
// shows the form with its preview, xdotool types and clicks as a user does,
// and the settings file tells what Done wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/text_file.h"
#include "platform/file_system.h"
#include "settings/settings_file.h"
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

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class SettingsDialogEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()) << "Xvfb did not start"; }

    void start() {
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        dialog = Process({PLORVANE_BIN, "/C"},
                         {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + home().string(),
                          "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0",
                          "XSCREENSAVER_WINDOW="});
        // The preview is a pattern whose left column is the border colour:
        // the first such row below the menu bar is the drawing area's top.
        // The form counts as shown once that row and the whole screen stay
        // as they are for a while (a window manager may still place it).
        std::vector<std::uint32_t> last;
        int lastTop = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                int found = -1;
                for (int y = 0; y < 100 && found < 0; ++y) {
                    if (server.pixel(server.root(), 0, y) == kBorderPixel &&
                        server.pixel(server.root(), 0, y + 300) == kBorderPixel)
                        found = y;
                }
                std::vector<std::uint32_t> now = server.image(server.root(), kWidth, kHeight);
                const bool steady = found >= 0 && found == lastTop && now == last;
                lastTop = found;
                last = std::move(now);
                if (!steady) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return steady;
            },
            std::chrono::seconds(20)))
            << "the dialog's preview did not show";
        top = lastTop;
        shown = last;
    }

    // A point of the form's drawing area given in twips, on the screen.
    std::vector<std::string> at(int twipsX, int twipsY) const {
        return {std::to_string(twipsX / 15), std::to_string(top + twipsY / 15)};
    }
    bool clickAt(int twipsX, int twipsY) {
        std::vector<std::string> args = {"mousemove"};
        for (const std::string& s : at(twipsX, twipsY)) args.push_back(s);
        args.insert(args.end(), {"click", "1"});
        return server.xdotool(args);
    }
    // Replaces the text of the field whose top left is at the place given.
    bool typeInto(int twipsX, int twipsY, const std::string& text) {
        return clickAt(twipsX + 60, twipsY + 60) && server.xdotool({"key", "ctrl+a"}) &&
               server.xdotool({"type", "--delay", "50", text});
    }

    std::filesystem::path home() const { return dir.path() / "data"; }
    std::filesystem::path settingsFile() const { return home() / "Plorvane.settings"; }

    XTestServer server{kWidth, kHeight};
    TempDir dir;
    Process dialog;
    int top = 0;
    std::vector<std::uint32_t> shown;  // the screen once the form showed
};

TEST_F(SettingsDialogEndToEnd, ShowsASymmetricPreviewAndDoneWritesTheLimitedSize) {
    start();
    const auto& img = shown;
    ASSERT_EQ(img.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // Tiles of 200 at a pitch of 201 from (1, 1) of the drawing area; the
    // tile at column 2, row 1 lies clear of the controls.
    EXPECT_TRUE(blockIsSymmetric(img, kWidth, 1 + 201 * 2, top + 1 + 201, 199));
    // A shape, not an empty tile: more than the border colour. (Any two
    // given pixels may both fall on the outline, which has that colour too.)
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 199; ++x)
            colours.push_back(img[static_cast<std::size_t>(top + 1 + 201 + y) * kWidth + 1 + 201 * 2 + x]);
    std::sort(colours.begin(), colours.end());
    EXPECT_GE(std::unique(colours.begin(), colours.end()) - colours.begin(), 2);

    ASSERT_TRUE(typeInto(2040, 1560, "999"));  // the size field
    ASSERT_TRUE(clickAt(9600 + 600, 240 + 240));  // Done
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.swidth, 400);
}

TEST_F(SettingsDialogEndToEnd, TheNextDisplayRunShowsWhatDoneSaved) {
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "400"));
    // "Pattern mode", then its first entry, "Create single shape".
    ASSERT_TRUE(server.xdotool({"mousemove", "100", std::to_string(top / 2), "click", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(server.xdotool({"key", "Down", "Return"}));
    ASSERT_TRUE(clickAt(9600 + 600, 240 + 240));  // Done
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    ASSERT_EQ(saved.fields.mpattern, 0);
    ASSERT_EQ(saved.fields.swidth, 400);

    // The screensaver shows one moving shape of that size: a picture box of
    // 402 x 402 pixels (the shape and its frame) on the border colour.
    Process saver({PLORVANE_BIN, "/S"}, {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + home().string(),
                                         "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                                         "ASAN_OPTIONS=detect_leaks=0", "XSCREENSAVER_WINDOW="});
    int width = 0, height = 0;
    EXPECT_TRUE(waitUntil([&] {
        const auto img = server.image(server.root(), kWidth, kHeight);
        if (img.size() != static_cast<std::size_t>(kWidth) * kHeight || img[0] != kBorderPixel) return false;
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (img[static_cast<std::size_t>(y) * kWidth + x] != kBorderPixel) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        width = x1 - x0 + 1;
        height = y1 - y0 + 1;
        return width == 402 && height == 402;
    })) << width << " x " << height;
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

TEST_F(SettingsDialogEndToEnd, CancelAfterChangesLeavesTheFileAsItWas) {
    SettingsFields f = dialogDefaults();
    f.swidth = 150;
    f.timebl = 7;
    std::filesystem::create_directories(home());
    const std::string old = settingsFileText(f, PaletteSlots{});
    ASSERT_TRUE(writeFileAtomically(settingsFile(), old));
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "300"));
    ASSERT_TRUE(typeInto(2160, 7200, "3"));
    ASSERT_TRUE(clickAt(9600 + 600, 1200 + 240));  // Cancel
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_EQ(readFile(settingsFile()), old);
}

// Whether the root window carries the property `name` (a window manager
// sets _NET_SUPPORTING_WM_CHECK once it runs).
bool rootHas(XTestServer& server, const std::string& name) {
    xcb_connection_t* c = server.connection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom == nullptr) return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(c, xcb_get_property(c, 0, server.root(), a, XCB_ATOM_ANY, 0, 1), nullptr);
    if (prop == nullptr) return false;
    const bool has = prop->type != XCB_ATOM_NONE;
    std::free(prop);
    return has;
}

TEST_F(SettingsDialogEndToEnd, TheWindowManagersCloseActsAsCancel) {
    const std::string openbox = PLORVANE_OPENBOX_BIN;
    if (openbox.empty()) GTEST_SKIP() << "openbox is not installed";
    Process wm({openbox, "--sm-disable"}, {"DISPLAY=" + server.display(), "HOME=" + dir.path().string(),
                                           "XDG_CONFIG_HOME=" + (dir / "config").string()});
    ASSERT_TRUE(waitUntil([this] { return rootHas(server, "_NET_SUPPORTING_WM_CHECK"); })) << "openbox did not start";
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "50"));
    // Openbox closes the focused window on Alt+F4: the close message.
    ASSERT_TRUE(server.xdotool({"key", "alt+F4"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(SettingsDialogEndToEnd, EscapeActsAsCancel) {
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "50"));
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

}  // namespace
}  // namespace plorvane
