// A surface shown as a window's background on a real X server, sent both
// ways: through the shared-memory segment and by PutImage, in several
// strips, with the fill colour beyond the picture.

#include "platform/xcb/server_picture.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/x_test_server.h"

namespace plorvane {
namespace {

using testing::waitUntil;
using testing::XTestServer;
using xcb::PixelUploader;
using xcb::ServerPicture;

TEST(ServerPicture, ShowsEveryPixelExactlyBothWays) {
    XTestServer server(1280, 400);
    ASSERT_TRUE(server.ok());
    xcb_connection_t* c = server.connection();
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The picture goes up in several strips, the last one short.
    constexpr int kW = 1100, kH = 300, kWindowW = 1200, kWindowH = 320;
    constexpr int kRowsPerStrip = static_cast<int>(PixelUploader::kStripBytes / (kW * 4));
    static_assert(kH > 2 * kRowsPerStrip && kH % kRowsPerStrip != 0);
    Surface surface(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) surface.row(y)[x] = packColour(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF);
    const Colour fill = packColour(10, 20, 30);

    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "PutImage");
        std::unique_ptr<PixelUploader> uploader = PixelUploader::create(c, screen, shared);
        ASSERT_NE(uploader, nullptr);
        EXPECT_EQ(uploader->way(), shared ? PixelUploader::Way::SharedMemory : PixelUploader::Way::PutImage);

        const xcb_window_t window = server.createWindow(0, 0, kWindowW, kWindowH, 0x000000, true);
        {
            ServerPicture picture(c, *uploader, window);
            picture.show(surface, fill, kWindowW, kWindowH);
            const auto expected = [&](int x, int y) -> std::uint32_t {
                return PixelUploader::pixelValue(x < kW && y < kH ? surface.pixelAt(x, y) : fill);
            };
            ASSERT_TRUE(waitUntil([&] { return server.pixel(window, kWindowW - 1, kWindowH - 1) == expected(0, kH); }));
            const std::vector<std::uint32_t> img = server.image(window, kWindowW, kWindowH);
            ASSERT_EQ(img.size(), static_cast<std::size_t>(kWindowW) * kWindowH);
            int wrong = 0;
            for (int y = 0; y < kWindowH; ++y)
                for (int x = 0; x < kWindowW; ++x)
                    wrong += img[static_cast<std::size_t>(y) * kWindowW + x] != expected(x, y);
            EXPECT_EQ(wrong, 0);
        }
        server.destroyWindow(window);
    }
}

}  // namespace
}  // namespace plorvane
