#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "drawing/surface.h"
#include "platform/random.h"

namespace plorvane {
namespace {

constexpr Colour kFill = packColour(200, 100, 50);

// The fill as a plain breadth-first search over pixels, to check the scanline
// fill against. Returns the number of pixels painted.
std::size_t referenceFill(Surface& s, int x, int y, Colour border, Colour fill) {
    if (!s.contains(x, y) || s.pixelAt(x, y) == border) return 0;
    std::vector<char> seen(static_cast<std::size_t>(s.width()) * s.height(), 0);
    std::deque<std::pair<int, int>> queue{{x, y}};
    seen[static_cast<std::size_t>(y) * s.width() + x] = 1;
    std::size_t painted = 0;
    while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        s.setPixelAt(px, py, fill);
        ++painted;
        const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : next) {
            if (!s.contains(n[0], n[1])) continue;
            char& mark = seen[static_cast<std::size_t>(n[1]) * s.width() + n[0]];
            if (mark || s.pixelAt(n[0], n[1]) == border) continue;
            mark = 1;
            queue.push_back({n[0], n[1]});
        }
    }
    return painted;
}

TEST(FloodFill, StopsAtTheBorderColour) {
    Surface s(20, 14);
    s.box(3, 2, 12, 9, kBorder);
    s.dot(7, 5, kBorder);  // an island of border inside stays as it is
    EXPECT_EQ(s.floodFill(5, 4, kBorder, kFill), 8u * 6u - 1u);
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const bool frame = (x == 3 || x == 12) ? (y >= 2 && y <= 9)
                               : (y == 2 || y == 9) ? (x >= 3 && x <= 12)
                                                    : false;
            const bool inside = x > 3 && x < 12 && y > 2 && y < 9;
            const Colour expected = frame || (x == 7 && y == 5) ? kBorder
                                    : inside                    ? kFill
                                                                : kWhite;
            ASSERT_EQ(s.pixelAt(x, y), expected) << x << ", " << y;
        }
    }
}

// Pixels that already hold the fill colour are painted again and do not stop
// the fill; a repeated fill repaints the whole region.
TEST(FloodFill, RepaintsAndPassesThroughPixelsOfTheFillColour) {
    Surface s(16, 12);
    s.box(0, 0, 15, 11, kBorder);
    s.line(1, 6, 15, 6, kFill);      // a wall of fill colour across the region
    s.filledBox(9, 2, 12, 4, kFill);  // and a patch of it
    const std::size_t region = 14u * 10u;
    EXPECT_EQ(s.floodFill(2, 2, kBorder, kFill), region);
    EXPECT_EQ(s.pixelAt(2, 9), kFill);
    EXPECT_EQ(s.floodFill(13, 10, kBorder, kFill), region);
    EXPECT_EQ(s.floodFill(13, 10, kBorder, 2), region);
    EXPECT_EQ(s.pixelAt(10, 3), 2u);
    EXPECT_EQ(s.pixelAt(1, 10), 2u);
}

TEST(FloodFill, SeedOffTheSurfaceOrOnTheBorderPaintsNothing) {
    const std::pair<int, int> seeds[] = {{-1, 3}, {3, -1}, {10, 3}, {3, 8}, {-100000, 1 << 30}, {4, 4}};
    for (const auto& [x, y] : seeds) {
        Surface s(10, 8);
        s.dot(4, 4, kBorder);
        const Surface before = s;
        EXPECT_EQ(s.floodFill(x, y, kBorder, kFill), 0u) << x << ", " << y;
        EXPECT_EQ(s.pixels(), before.pixels()) << x << ", " << y;
    }
}

// Random pictures of border, fill-coloured and other pixels, filled from
// random seeds, must come out exactly as the pixel-by-pixel fill paints them.
TEST(FloodFill, MatchesAPixelByPixelFillOnRandomPictures) {
    SeededRandom rnd(3);
    const struct {
        int w, h;
        double borderShare;
    } cases[] = {
        {1, 1, 0.0},   {1, 30, 0.2},   {30, 1, 0.2},   {9, 7, 0.3},
        {40, 30, 0.2}, {40, 30, 0.4},  {40, 30, 0.5},  {64, 48, 0.45},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 30; ++round) {
            Surface s(c.w, c.h);
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    const double r = rnd.next();
                    if (r < c.borderShare) s.setPixelAt(x, y, kBorder);
                    else if (r < c.borderShare + 0.1) s.setPixelAt(x, y, kFill);
                    else if (r < c.borderShare + 0.2) s.setPixelAt(x, y, 0x01FFFF);
                }
            }
            const int x = static_cast<int>(rnd.next() * c.w), y = static_cast<int>(rnd.next() * c.h);
            Surface expected = s;
            const std::size_t expectedCount = referenceFill(expected, x, y, kBorder, kFill);
            ASSERT_EQ(s.floodFill(x, y, kBorder, kFill), expectedCount)
                << c.w << "x" << c.h << " seed " << x << ", " << y;
            ASSERT_EQ(s.pixels(), expected.pixels()) << c.w << "x" << c.h << " seed " << x << ", " << y;
        }
    }
}

// The largest surfaces: a serpentine of horizontal walls, each open at
// alternating ends, makes one region that winds through the whole picture,
// and a comb of vertical walls makes one with thousands of spans on every
// row. Neither may exhaust the stack, and no work mark may be left behind.
TEST(FloodFill, WindingRegionsOnTheLargestSurface) {
    const int w = 7680, h = 4320;
    for (const bool vertical : {false, true}) {
        Surface s(w, h);
        std::size_t walls = 0;
        const int across = vertical ? w : h, along = vertical ? h : w;
        for (int i = 1; i < across; i += 2) {
            // Wall i leaves a gap of one pixel at alternating ends.
            const int from = (i / 2) % 2 == 0 ? 0 : 1;
            const int to = from + along - 2;
            if (vertical) s.line(i, from, i, to + 1, kBorder);
            else s.line(from, i, to + 1, i, kBorder);
            walls += static_cast<std::size_t>(along - 1);
        }
        const std::size_t open = static_cast<std::size_t>(w) * h - walls;
        EXPECT_EQ(s.floodFill(0, 0, kBorder, kFill), open) << (vertical ? "comb" : "serpentine");
        EXPECT_EQ(s.floodFill(w - 2, h - 2, kBorder, kFill), open);
        std::size_t filled = 0, other = 0;
        for (const Colour p : s.pixels()) {
            if (p == kFill) ++filled;
            else if (p != kBorder) ++other;
        }
        EXPECT_EQ(filled, open);
        EXPECT_EQ(other, 0u);
    }
}

}  // namespace
}  // namespace plorvane
