/*
 * Tests the fixed sample picture and the ControlForm4 preview that shows it inside a host window
 * on the headless platform. The sample must come out the same on every call, be built from
 * repeated 40-pixel tiles whose inner 39-pixel squares are symmetric, and be mostly coloured.
 * Preview tests add a host window, load the form into it and check every shown pixel: sample
 * pixels in the top-left 160 by 120 region, kPreviewBackground elsewhere. The ending tests run
 * virtual time until the host is destroyed or a close is requested, and a zero or unknown host
 * must end with status 0 without creating a form.
 */
#include "display/control_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "display/sample_picture.h"
#include "platform/headless/headless_platform.h"

namespace plorvane {
namespace {

constexpr Micros kSecond = kMicrosPerSecond;

// Whether the (n x n) square at (x0, y0) has the eight symmetries of a square.
bool squareIsSymmetric(const Surface& s, int x0, int y0, int n) {
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Colour c = s.pixelAt(x0 + x, y0 + y);
            // mx and my mirror the column and row. Together with the diagonal swap (y, x) and the
            // anti-diagonal point (my, mx), these four checks generate all eight symmetries. For n
            // = 39, column 0 pairs with column 38.
            const int mx = n - 1 - x, my = n - 1 - y;
            if (c != s.pixelAt(x0 + mx, y0 + y) || c != s.pixelAt(x0 + x, y0 + my) ||
                c != s.pixelAt(x0 + y, y0 + x) || c != s.pixelAt(x0 + my, y0 + mx))
                return false;
        }
    return true;
}

TEST(SamplePicture, IsAFixedTiledSymmetricPattern) {
    const Surface a = makeSamplePicture();
    const Surface b = makeSamplePicture();
    ASSERT_EQ(a.width(), kSampleWidth);
    ASSERT_EQ(a.height(), kSampleHeight);
    EXPECT_EQ(a.pixels(), b.pixels());
    // Tiles of 40 at a pitch of 41 from (1, 1); a tile's symmetric part is
    // its first 39 rows and columns (the last ones lie outside its frame).
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
            // Tile origins step by 41 from (1, 1), so tx = 2, ty = 1 starts at (83, 42).
            EXPECT_TRUE(squareIsSymmetric(a, 1 + 41 * tx, 1 + 41 * ty, 39)) << tx << "," << ty;
            // Every tile must match the first tile pixel for pixel over its full 40 by 40 area,
            // frame included.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(a.pixelAt(1 + 41 * tx + x, 1 + 41 * ty + y), a.pixelAt(1 + x, 1 + y));
        }
    // Coloured: more than the border, black and white.
    int coloured = 0;
    for (Colour c : a.pixels()) coloured += (c != kBorder && c != kBlack && c != kWhite);
    // More than a quarter of all pixels must be something other than the border, black or white.
    EXPECT_GT(coloured, a.width() * a.height() / 4);
}

class PreviewTest : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    ControlForm4 form{platform, makeSamplePicture()};
};

TEST_F(PreviewTest, ShowsTheSampleTopLeftOnBlueUntilTheHostGoes) {
    platform.addHostWindow(4242, 200, 150);
    form.load(4242);
    HeadlessForm* picture = platform.lastForm();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->host(), 4242u);
    EXPECT_TRUE(picture->shown());
    const Surface& shown = *picture->surface();
    ASSERT_EQ(shown.width(), 200);
    ASSERT_EQ(shown.height(), 150);
    const Surface sample = makeSamplePicture();
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            // A 200 by 150 host is larger than the drawn region, so the columns from 160 and the
            // rows from 120 must show the background.
            const Colour want = (x < 160 && y < 120) ? sample.pixelAt(x, y) : kPreviewBackground;
            ASSERT_EQ(shown.pixelAt(x, y), want) << x << "," << y;
        }
    EXPECT_TRUE(form.PreviewActive());

    // The host disappears at 3 s of virtual time, well under the 60 s run limit.
    platform.at(3 * kSecond, [this] { platform.destroyHostWindow(4242); });
    platform.setRunLimit(60 * kSecond);
    EXPECT_EQ(platform.run(), 0);
    // A clock stopped at exactly 3 s shows the run ended because the host went away, not because
    // it reached the limit.
    EXPECT_EQ(platform.now(), 3 * kSecond);
}

TEST_F(PreviewTest, ASmallHostShowsTheSamplesTopLeftPart) {
    platform.addHostWindow(7, 100, 80);
    form.load(7);
    const Surface& shown = *platform.lastForm()->surface();
    ASSERT_EQ(shown.width(), 100);
    ASSERT_EQ(shown.height(), 80);
    const Surface sample = makeSamplePicture();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(shown.pixelAt(x, y), sample.pixelAt(x, y));
}

TEST_F(PreviewTest, AResizedHostGetsTheSampleOnBlueAtItsNewSize) {
    platform.addHostWindow(7, 200, 150);
    form.load(7);
    HeadlessForm* picture = platform.lastForm();
    const Surface sample = makeSamplePicture();
    // The 161 by 121 case probes the single column and row just past the sample region.
    for (const auto& [w, h] : {std::pair{400, 300}, std::pair{100, 80}, std::pair{161, 121}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const int refreshes = picture->refreshes();
        picture->resize(w, h);
        // Each resize must cause at least one more refresh, not only a resized surface.
        EXPECT_GT(picture->refreshes(), refreshes);
        const Surface& shown = *picture->surface();
        ASSERT_EQ(shown.width(), w);
        ASSERT_EQ(shown.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Colour want = (x < 160 && y < 120) ? sample.pixelAt(x, y) : kPreviewBackground;
                ASSERT_EQ(shown.pixelAt(x, y), want) << x << "," << y;
            }
    }
    EXPECT_TRUE(form.PreviewActive());
}

TEST_F(PreviewTest, TheCloseMessageEndsThePreview) {
    platform.addHostWindow(7, 100, 80);
    form.load(7);
    // After a close request at 1 s, run() must return 0 at that same moment, and the preview must
    // report itself inactive.
    platform.at(kSecond, [this] { platform.lastForm()->requestClose(); });
    EXPECT_EQ(platform.run(), 0);
    EXPECT_EQ(platform.now(), kSecond);
    EXPECT_FALSE(form.PreviewActive());
}

TEST_F(PreviewTest, NoHostOrAMissingHostEndsAtOnce) {
    // Host 0 stands for no host, and 999 was never added to the platform.
    for (NativeWindowId host : {NativeWindowId{0}, NativeWindowId{999}}) {
        // Each case gets a fresh platform, so the exit status and form count of one case cannot
        // carry over to the next.
        HeadlessPlatform p;
        ControlForm4 f(p, makeSamplePicture());
        f.load(host);
        EXPECT_EQ(p.exitStatus(), std::optional<int>(0));
        EXPECT_EQ(p.formsCreated(), 0);
    }
}

}  // namespace
}  // namespace plorvane
