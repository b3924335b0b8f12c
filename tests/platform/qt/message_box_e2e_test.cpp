// "/C" of the real program with its dialog's module, when the run-state
// marker cannot be written: the reason shows in Qt's message box on the X
// server until the user closes it, and the status is that of the line on
// stderr.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/text_file.h"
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

TEST(QtMessageBox, AMarkerThatCannotBeWrittenIsSaidInQtsMessageBox) {
    XTestServer server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    TempDir dir;
    // A folder where the marker file goes: not written, even by root.
    std::filesystem::create_directories(dir / "data" / "Plorvane.tempfile");
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    Process dialog({"/bin/sh", "-c", "exec \"$0\" /C 2>\"$1\"", PLORVANE_BIN, (dir / "stderr").string()},
                   {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + (dir / "data").string(),
                    "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "WAYLAND_DISPLAY=",
                    "ASAN_OPTIONS=detect_leaks=0"});
    // The box shows: a window of that name with words on a face, not an
    // empty frame.
    std::optional<XTestServer::Place> place;
    ASSERT_TRUE(waitUntil(
        [&] {
            place = server.windowNamed("Plorvane settings");
            if (!place || place->x < 0 || place->y < 0 || place->x + place->width > kWidth ||
                place->y + place->height > kHeight)
                return false;
            const std::vector<std::uint32_t> all = server.image(server.root(), kWidth, kHeight);
            std::set<std::uint32_t> colours;
            int dark = 0;
            for (int y = place->y; y < place->y + place->height; ++y)
                for (int x = place->x; x < place->x + place->width; ++x) {
                    const std::uint32_t p = all[static_cast<std::size_t>(y) * kWidth + x];
                    colours.insert(p);
                    const int sum = static_cast<int>((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                    dark += sum < 200;
                }
            return colours.size() >= 4 && dark > 200;
        },
        std::chrono::seconds(20)))
        << "no message box showed; the program said: " << readFile(dir / "stderr");
    EXPECT_GT(place->width, 200);
    EXPECT_GT(place->height, 60);
    // The keyboard goes to it (Qt takes it without a window manager).
    ASSERT_TRUE(waitUntil([&] {
        xcb_connection_t* c = server.connection();
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const bool focused = r && r->focus == place->window;
        std::free(r);
        return focused;
    })) << "the message box did not get the keyboard";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(dialog.poll().has_value());
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(dialog.wait(), std::optional<int>(1));
    // One line of ours; Qt may add its own.
    std::istringstream said(readFile(dir / "stderr"));
    std::vector<std::string> ours;
    for (std::string line; std::getline(said, line);)
        if (line.rfind("plorvane: ", 0) == 0) ours.push_back(line);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_NE(ours[0].find((dir / "data" / "Plorvane.tempfile").string()), std::string::npos) << ours[0];
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "Plorvane.settings"));
}

}  // namespace
}  // namespace plorvane
