// The configuration dialog ("/C") of the real program at two screen
// densities on private X servers: at 192 dots per inch, told by the
// screen's size (Xvfb -dpi) or by Xft.dpi, every control is twice its place
// and size at 96, within a pixel, and nothing overlaps that did not.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using testing::Process;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;

struct Box {
    int x, y, width, height;
};

struct Layout {
    int barHeight = 0;          // the drawing area's top in the form
    std::vector<Box> controls;  // the shown controls' windows, bottom first
};

bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class DialogDensity {
public:
    // An Xvfb of `width` x `height`, of `dpi` by its size when given, with
    // Xft.dpi set to `xftDpi` when given.
    DialogDensity(int width, int height, int dpi, int xftDpi) : server(width, height, dpi) {
        if (!server.ok() || xftDpi == 0) return;
        const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(xftDpi) + "\n";
        xcb_change_property(server.connection(), XCB_PROP_MODE_REPLACE, server.root(), XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
        xcb_flush(server.connection());
    }

    // Starts "/C" and reads its layout once it has settled.
    Layout open() {
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        dialog = Process({PLORVANE_BIN, "/C"},
                         {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + (dir / "data").string(),
                          "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0",
                          "XSCREENSAVER_WINDOW="});
        Layout last;
        bool settled = waitUntil(
            [&] {
                const Layout now = measure();
                const bool same = !now.controls.empty() && now.barHeight == last.barHeight &&
                                  now.controls.size() == last.controls.size();
                last = now;
                if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return same;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(settled) << "the dialog did not show";
        return last;
    }

    XTestServer server;
    TempDir dir;
    Process dialog;

private:
    struct Geometry {
        Box box{};
        bool shown = false;
    };
    Geometry geometry(xcb_window_t w) {
        xcb_connection_t* c = server.connection();
        Geometry out;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        if (g && a) {
            out.box = Box{g->x, g->y, g->width, g->height};
            out.shown = a->map_state == XCB_MAP_STATE_VIEWABLE;
        }
        std::free(g);
        std::free(a);
        return out;
    }

    // The form: the shown top-level window that covers the screen; its
    // drawing area: its child window with the most shown children.
    Layout measure() {
        Layout layout;
        for (const xcb_window_t form : server.children(server.root())) {
            const Geometry f = geometry(form);
            if (!f.shown || f.box.width != server.width() || f.box.height != server.height()) continue;
            std::size_t most = 0;
            for (const xcb_window_t area : server.children(form)) {
                const Geometry a = geometry(area);
                if (!a.shown) continue;
                std::vector<Box> controls;
                for (const xcb_window_t control : server.children(area)) {
                    const Geometry g = geometry(control);
                    if (g.shown) controls.push_back(g.box);
                }
                if (controls.size() > most) {
                    most = controls.size();
                    layout.barHeight = a.box.y;
                    layout.controls = controls;
                }
            }
        }
        return layout;
    }
};

TEST(DialogDensityEndToEnd, At192DpiEveryControlIsTwiceItsSizeAt96) {
    DialogDensity standard(1024, 768, 0, 0);
    ASSERT_TRUE(standard.server.ok()) << "Xvfb did not start";
    const Layout at96 = standard.open();
    ASSERT_GE(at96.controls.size(), 15u);
    // The main page's controls as they are laid out at 96 dots per inch:
    // "Done" at 9600, 240 twips, 1215 x 495.
    bool done = false;
    for (const Box& b : at96.controls) done = done || (b.x == 640 && b.y == 16 && b.width == 81 && b.height == 33);
    EXPECT_TRUE(done);

    for (const bool byXft : {false, true}) {
        SCOPED_TRACE(byXft ? "Xft.dpi 192" : "Xvfb -dpi 192");
        DialogDensity dense(2048, 1536, byXft ? 0 : 192, byXft ? 192 : 0);
        ASSERT_TRUE(dense.server.ok()) << "Xvfb did not start";
        const Layout at192 = dense.open();
        ASSERT_EQ(at192.controls.size(), at96.controls.size());
        // The menu bar grows with its font.
        EXPECT_NEAR(at192.barHeight, 2 * at96.barHeight, 3);
        for (std::size_t i = 0; i < at96.controls.size(); ++i) {
            const Box& small = at96.controls[i];
            const Box& big = at192.controls[i];
            EXPECT_NEAR(big.x, 2 * small.x, 1) << "control " << i;
            EXPECT_NEAR(big.y, 2 * small.y, 1) << "control " << i;
            EXPECT_NEAR(big.width, 2 * small.width, 1) << "control " << i;
            EXPECT_NEAR(big.height, 2 * small.height, 1) << "control " << i;
            EXPECT_LE(big.x + big.width, 2048);
            EXPECT_LE(big.y + big.height, 1536 - at192.barHeight);
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_EQ(overlap(big, at192.controls[j]), overlap(small, at96.controls[j])) << j << " and " << i;
        }
    }
}

}  // namespace
}  // namespace plorvane
