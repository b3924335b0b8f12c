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

// Both upload ways get the same surface and the same expected image, each on a fresh window, so
// any mismatch belongs to the way in its trace.
TEST(ServerPicture, ShowsEveryPixelExactlyBothWays) {
    XTestServer server(1280, 400);
    ASSERT_TRUE(server.ok());
    xcb_connection_t* c = server.connection();
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The picture goes up in several strips, the last one short.
    constexpr int kW = 1100, kH = 300, kWindowW = 1200, kWindowH = 320;
    // Each row is kW pixels of 4 bytes, so a strip holds this many whole rows. The assertion makes
    // kH need at least three strips with the last one partial, so the strip seams and the short
    // tail are both covered.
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
        // A request for shared memory has to really use it, so this check fails if the uploader
        // quietly falls back to PutImage.
        EXPECT_EQ(uploader->way(), shared ? PixelUploader::Way::SharedMemory : PixelUploader::Way::PutImage);

        // The window is 100 columns wider and 20 rows taller than the picture, so the fill is
        // checked both to the right of the picture and below it.
        const xcb_window_t window = server.createWindow(0, 0, kWindowW, kWindowH, 0x000000, true);
        {
            // The picture lives in this inner scope so it is destroyed before its window is.
            ServerPicture picture(c, *uploader, window);
            picture.show(surface, fill, kWindowW, kWindowH);
            const auto expected = [&](int x, int y) -> std::uint32_t {
                // Expected values go through pixelValue, the uploader's pixel format, so they can
                // be compared directly with what the server holds.
                return PixelUploader::pixelValue(x < kW && y < kH ? surface.pixelAt(x, y) : fill);
            };
            // The bottom-right pixel lies beyond the picture on both axes and is the fill;
            // expected(0, kH) is also the fill, because y = kH is out of range. Seeing it shows
            // the upload has reached the server before the full image is read.
            ASSERT_TRUE(waitUntil([&] { return server.pixel(window, kWindowW - 1, kWindowH - 1) == expected(0, kH); }));
            const std::vector<std::uint32_t> img = server.image(window, kWindowW, kWindowH);
            ASSERT_EQ(img.size(), static_cast<std::size_t>(kWindowW) * kWindowH);
            // Counting every mismatch reports how many pixels are wrong in a single expectation,
            // instead of one failure per pixel.
            int wrong = 0;
            for (int y = 0; y < kWindowH; ++y)
                for (int x = 0; x < kWindowW; ++x)
                    wrong += img[static_cast<std::size_t>(y) * kWindowW + x] != expected(x, y);
            EXPECT_EQ(wrong, 0);
        }
        server.destroyWindow(window);
    }
}

// A composed picture put together in the server: one colour, tiles alone,
// and a part (taller than a strip) over the colour and over tiles; what the
// window shows is the picture painted here, pixel for pixel, both ways. A
// picture follows another of a different kind on the same window.
TEST(ServerPicture, PutsComposedPicturesTogetherExactlyBothWays) {
    XTestServer server(1280, 400);
    ASSERT_TRUE(server.ok());
    xcb_connection_t* c = server.connection();
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    constexpr int kW = 1000, kH = 330;
    // 37 by 23 divides neither 1000 nor 330 evenly, so the right and bottom edges get partial
    // tiles.
    Surface tile(37, 23);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) tile.row(y)[x] = packColour(x * 5, y * 9, 200);
    Surface part(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) part.row(y)[x] = packColour(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF);
    const Colour fill = packColour(10, 20, 30);
    struct Case {
        const char* name;
        const Surface* tile;
        const Surface* part;
    };
    // The last case repeats the first after a part over tiles, so one colour has to fully replace
    // a richer picture on the same window.
    const Case cases[] = {{"one colour", nullptr, nullptr},
                          {"tiles", &tile, nullptr},
                          {"a part over the colour", nullptr, &part},
                          {"a part over tiles", &tile, &part},
                          {"one colour again", nullptr, nullptr}};

    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "PutImage");
        std::unique_ptr<PixelUploader> uploader = PixelUploader::create(c, screen, shared);
        ASSERT_NE(uploader, nullptr);
        const xcb_window_t window = server.createWindow(0, 0, kW, kH, 0x000000, true);
        {
            ServerPicture picture(c, *uploader, window);
            for (const Case& k : cases) {
                SCOPED_TRACE(k.name);
                // The part spans x 301 to 720 and y 7 to 306, inside the 1000 by 330 picture,
                // leaving colour or tiles on every side of it.
                const ComposedPicture composed{.width = kW, .height = kH, .fill = fill, .tile = k.tile, .part = k.part,
                                               .partLeft = 301, .partTop = 7, .partWidth = 420, .partHeight = 300};
                picture.show(composed);
                // Painting here gives the reference image; the server must reproduce it exactly.
                const Surface painted = paintComposed(composed);
                const std::uint32_t corner = PixelUploader::pixelValue(painted.pixelAt(kW - 1, kH - 1));
                // The point (400, 200) lies inside the part and the corner lies outside it, so the
                // wait covers both the part and the background before the full comparison.
                const std::uint32_t inPart = PixelUploader::pixelValue(painted.pixelAt(400, 200));
                ASSERT_TRUE(waitUntil([&] {
                    return server.pixel(window, kW - 1, kH - 1) == corner && server.pixel(window, 400, 200) == inPart;
                }));
                const std::vector<std::uint32_t> img = server.image(window, kW, kH);
                ASSERT_EQ(img.size(), static_cast<std::size_t>(kW) * kH);
                int wrong = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        wrong += img[static_cast<std::size_t>(y) * kW + x] != PixelUploader::pixelValue(painted.pixelAt(x, y));
                EXPECT_EQ(wrong, 0);
            }
        }
        server.destroyWindow(window);
    }
}

}  // namespace
}  // namespace plorvane
