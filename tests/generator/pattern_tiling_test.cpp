/*
 * Tests pattern tiling. makeshape2 copies one tile of size s = 10*floor(swidth/10) across the
 * surface, with one-pixel border lines between copies, and leaves abb, dbb and swidth as the table
 * expects. The pixel checks compare every tile against the first tile, which starts at (1, 1). A
 * separate hand-built rig drives cornerStep directly.
 */
#include <gtest/gtest.h>

#include "generator/generator_context.h"
#include "generator_test_support.h"

namespace plorvane {
namespace {

using testing_support::GeneratorRig;
using testing_support::hasSquareSymmetry;

// One surface size and tile width, with the tile columns, row count and abb and dbb values that
// makeshape2 is expected to produce.
struct GridCase {
    int width;
    int height;
    double swidth;
    std::vector<int> xs;  // expected tile columns
    int rows;
    double abb;
    double dbb;
};

class TileGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(TileGrid, TilesRepeatWithAOnePixelGapAndLeaveTheirRemainders) {
    const GridCase c = GetParam();
    GeneratorRig rig(c.width, c.height, 8);
    rig.st().swidth = c.swidth;
    rig.generator.makeshape2();
    EXPECT_EQ(rig.st().abb, c.abb);
    EXPECT_EQ(rig.st().dbb, c.dbb);
    EXPECT_EQ(rig.st().swidth, c.swidth);

    // Tiles step by s + 1. For example, swidth 45 gives s = 40, so columns are 1, 42, 83, … up to
    // 616 (1 + 15*41), and rows stop at 452, giving 12 rows.
    const int s = static_cast<int>(10 * std::floor(c.swidth / 10));
    const Surface& surface = rig.surface;
    std::vector<int> ys;
    for (int y = 1; y <= c.height; y += s + 1) ys.push_back(y);
    EXPECT_EQ(static_cast<int>(ys.size()), c.rows);
    for (int x = 1, k = 0; x <= c.width; x += s + 1, ++k) {
        ASSERT_LT(k, static_cast<int>(c.xs.size()));
        EXPECT_EQ(x, c.xs[static_cast<std::size_t>(k)]);
    }
    // Every tile equals the first one, cut off at the surface's edge; the
    // lines between them, column 0 and row 0 show the border colour.
    for (const int y0 : ys) {
        for (const int x0 : c.xs) {
            // Tiles at the right or bottom edge are compared only over the part that lies on the
            // surface.
            for (int j = 0; j < s && y0 + j < c.height; ++j) {
                for (int i = 0; i < s && x0 + i < c.width; ++i) {
                    ASSERT_EQ(surface.pixelAt(x0 + i, y0 + j), surface.pixelAt(1 + i, 1 + j))
                        << "tile at " << x0 << ", " << y0;
                }
            }
            // The separator column is checked only when it falls inside the surface.
            if (x0 + s < c.width) {
                for (int y = 0; y < c.height; ++y) ASSERT_EQ(surface.pixelAt(x0 + s, y), kBorder);
            }
        }
        // The line above each tile row is checked; for the first row this is row 0.
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(surface.pixelAt(x, y0 - 1), kBorder);
    }
    for (int y = 0; y < c.height; ++y) ASSERT_EQ(surface.pixelAt(0, y), kBorder);
    // The tile's frame is centred on pixel (s/2, s/2) of the first tile.
    EXPECT_TRUE(hasSquareSymmetry(surface, s / 2, s / 2, s / 2 - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TileGrid,
    ::testing::Values(GridCase{800, 600, 200, {1, 202, 403, 604}, 3, 195, 196},
                      GridCase{640, 480, 45,
                               {1, 42, 83, 124, 165, 206, 247, 288, 329, 370, 411, 452, 493,
                                534, 575, 616},
                               12, 23, 27},
                      GridCase{1920, 1080, 400, {1, 402, 803, 1204, 1605}, 3, 314, 276}));

TEST(TileGrid, PictureBoxIsEmptiedButKeepsTheTileSize) {
    GeneratorRig rig(800, 600, 2);
    rig.st().swidth = 120;
    rig.generator.makeshape2();
    EXPECT_FALSE(rig.picture.hasPicture);
    // For swidth 120, s = 120, and the emptied picture is still s + 2 pixels wide.
    EXPECT_EQ(rig.picture.image.width(), 122);
}

// The corner step on a hand-made tile: s = 80 about (100, 100).
struct CornerRig {
    // ctx holds the rig's other members, and is declared last so those members are built before
    // it.
    CornerRig() : ctx{st, surface, random, options, work, PictureMode::pattern} {
        ctx.width = ctx.height = 200;
        ctx.cx = ctx.cy = 100;
        ctx.s = 80;
        ctx.h = 40;
        surface.box(61, 61, 139, 139, kBorder);  // the tile frame
        surface.box(62, 62, 70, 70, kBorder);    // a small corner region at K = (66, 66)
        surface.box(130, 62, 138, 70, kBorder);  // and its mirror at (134, 66)
        // Only the mirror region is coloured, so K's region is still white when cornerStep runs.
        surface.filledBox(131, 63, 137, 69, packColour(9, 9, 9));
    }
    GeneratorState st;
    Surface surface{200, 200, kWhite};
    SeededRandom random{1};
    GeneratorOptions options;
    GeneratorWorkspace work;
    generator_detail::PictureContext ctx;
};

TEST(CornerStep, StillWhiteCornerRegionTakesTheColourOfTheTopRightPoint) {
    CornerRig rig;
    generator_detail::cornerStep(rig.ctx);
    EXPECT_EQ(rig.surface.pixelAt(66, 66), packColour(9, 9, 9));
    EXPECT_EQ(rig.surface.pixelAt(63, 69), packColour(9, 9, 9));
    EXPECT_EQ(rig.surface.pixelAt(100, 100), kWhite);  // only K's region
    EXPECT_EQ(rig.st.fillColour, static_cast<std::int32_t>(packColour(9, 9, 9)));
}

TEST(CornerStep, ColouredCornerIsLeftAlone) {
    CornerRig rig;
    // With K's region already coloured and fillColour set to 42, the test shows that cornerStep
    // changes neither.
    rig.surface.filledBox(63, 63, 69, 69, 255);
    rig.st.fillColour = 42;
    generator_detail::cornerStep(rig.ctx);
    EXPECT_EQ(rig.surface.pixelAt(66, 66), 255u);
    EXPECT_EQ(rig.st.fillColour, 42);
}

}  // namespace
}  // namespace plorvane
