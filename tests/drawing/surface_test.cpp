/*
 * Checks the rasteriser of Surface: how toPixel rounds coordinates, which pixels dot, line, box
 * and filledBox mark, how they clip, and how NaN or huge coordinates behave, then colour storage,
 * background, resize, off-surface reads and copyRect. Most tests draw on a fresh surface, whose
 * background the tests take to be kWhite, and compare the set of non-background pixels that inked
 * collects with an expected set. The random tests use SeededRandom with fixed seeds, so each run
 * draws the same cases. The clipping and mirror tests check properties rather than fixed pixels: a
 * line must match the same window of a larger drawing, and mirrored input must mark mirrored
 * pixels.
 */
#include "drawing/surface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace plorvane {
namespace {

using Pixel = std::pair<int, int>;
// A colour other than the white background, so that every pixel a line marks shows up in inked.
constexpr Colour kInk = packColour(10, 20, 30);
// A quiet NaN, used to check that a non-number coordinate is handled like any other far-off value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pixels of `s` that are not of colour `bg`; every one of them must be
// of colour `ink`.
std::set<Pixel> inked(const Surface& s, Colour ink, Colour bg = kWhite) {
    std::set<Pixel> out;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const Colour p = s.pixelAt(x, y);
            if (p == bg) continue;
            // A marked pixel of any other colour fails here, so a write of the wrong colour is
            // caught even when the set of positions matches.
            EXPECT_EQ(p, ink) << "at " << x << ", " << y;
            out.insert({x, y});
        }
    }
    return out;
}

// The expected values agree with floor(v + 0.5): 2.5 gives 3, -0.5 gives 0 and -0.51 gives -1.
// Values out of range are held at plus or minus 1e9, and NaN gives -1e9, so a NaN coordinate lands
// far to the top or left and is clipped like any other.
TEST(ToPixel, RoundsToNearestWithHalvesUpAndKeepsHugeValuesFarOff) {
    const struct {
        double v;
        int expected;
    } cases[] = {
        {0.0, 0},   {0.49, 0},  {0.5, 1},   {1.5, 2},  {2.5, 3},
        {-0.5, 0},  {-0.51, -1}, {-1.5, -1}, {7.999, 8},
        {1e300, 1000000000},   {-1e300, -1000000000},
        {kNaN, -1000000000},
    };
    for (const auto& c : cases) EXPECT_EQ(toPixel(c.v), c.expected) << c.v;
}

// dot marks exactly the pixel (toPixel(x), toPixel(y)), and pixel(x, y) reads back through the
// same rounding. For example, (3.2, 4.7) marks (3, 5) and (7.5, -0.5) marks (8, 0).
TEST(SurfaceDot, IsOnePixelThatReadsBackAtTheSamePosition) {
    const struct {
        double x, y;
    } cases[] = {
        {3.2, 4.7}, {0.0, 0.0}, {-0.4, 0.3}, {2.5, 2.5}, {15.4, 9.49}, {7.5, -0.5},
    };
    for (const auto& c : cases) {
        Surface s(16, 10);
        s.dot(c.x, c.y, kBorder);
        EXPECT_EQ(s.pixel(c.x, c.y), kBorder) << c.x << ", " << c.y;
        EXPECT_EQ(inked(s, kBorder), (std::set<Pixel>{{toPixel(c.x), toPixel(c.y)}}))
            << c.x << ", " << c.y;
    }
}

// Each case rounds to a position outside the 16x10 surface: -0.6 and -0.51 give -1, 15.5 gives
// column 16 (the columns run 0 to 15), 9.5 gives row 10, and NaN gives -1e9.
TEST(SurfaceDot, OffTheSurfaceDrawsNothing) {
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {-0.6, 3}, {3, -0.51}, {15.5, 3}, {3, 9.5}, {kNaN, 2}, {-1e9, -1e9}}) {
        Surface s(16, 10);
        s.dot(x, y, kBorder);
        EXPECT_TRUE(inked(s, kBorder).empty()) << x << ", " << y;
    }
}

// The start pixel is marked and the end pixel is not, so two lines joined end to start mark their
// shared pixel once. Take (0,0)-(4,2): it has 4 steps along the longer axis, and the y offsets
// i*2/4 are 0.5, 1 and 1.5. These round away from the start to 1, 1 and 2. Drawn backwards from
// (4,2), the offsets -0.5 and -1.5 also round away from the start and give rows 1 and 0, so the
// reversed line marks (1,0) instead of (1,1).
TEST(SurfaceLine, MarksEveryPixelButTheEndOne) {
    const struct {
        double x1, y1, x2, y2;
        std::set<Pixel> expected;
    } cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {2, 6, 2, 3, {{2, 6}, {2, 5}, {2, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {6, 0, 3, 3, {{6, 0}, {5, 1}, {4, 2}}},
        // Offsets i*a/n of exactly one half round away from the start.
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        // Zero length after rounding: nothing.
        {3, 3, 3, 3, {}},
        {3.2, 3.1, 2.9, 3.4, {}},
    };
    for (const auto& c : cases) {
        Surface s(8, 8);
        s.line(c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(inked(s, kInk), c.expected)
            << "(" << c.x1 << ", " << c.y1 << ") - (" << c.x2 << ", " << c.y2 << ")";
    }
}

// Clipping must not change which pixels a line marks: a line drawn on a small
// surface equals the same window of the line drawn on a large one.
TEST(SurfaceLine, ClippedLineMatchesTheUnclippedOne) {
    // The fixed seed makes the 3000 random lines the same on every run.
    SeededRandom rnd(11);
    const int w = 23, h = 17, margin = 60;
    for (int k = 0; k < 3000; ++k) {
        double v[4];
        // Each coordinate is an integer from -55 to 84, plus 0.25 half of the time. Many lines
        // therefore start or end off the 23x17 surface, and the 0.25 tests rounding without ever
        // being a tie.
        for (double& c : v) c = std::floor(rnd.next() * 140 - 55) + (rnd.next() < 0.5 ? 0.25 : 0);
        Surface small(w, h), big(w + 2 * margin, h + 2 * margin);
        small.line(v[0], v[1], v[2], v[3], kInk);
        // Shifting both ends by the margin puts the small surface's window at columns 60 to 82 and
        // rows 60 to 76 of the big one.
        big.line(v[0] + margin, v[1] + margin, v[2] + margin, v[3] + margin, kInk);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // ASSERT stops the test at the first pixel that differs, so one bad line does not
                // flood the output.
                ASSERT_EQ(small.pixelAt(x, y), big.pixelAt(x + margin, y + margin))
                    << "(" << v[0] << ", " << v[1] << ") - (" << v[2] << ", " << v[3]
                    << ") at " << x << ", " << y;
            }
        }
    }
}

// The expected sets match NaN ends taken as toPixel takes them, -1e9. So (7, NaN)-(7, 1e30)
// crosses the whole of column 7, and (NaN, NaN)-(1e9, 1e9) crosses the whole diagonal. The last
// two cases lie wholly to the left of the 12x12 surface or below it, so they mark nothing.
TEST(SurfaceLine, FarOffAndNaNEndsAreClippedQuickly) {
    const int n = 12;
    std::set<Pixel> row5, column7, diagonal;
    // These are full crossings of the 12x12 surface. The excluded end pixel lies far off the
    // surface, so all 12 pixels inside are marked.
    for (int i = 0; i < n; ++i) {
        row5.insert({i, 5});
        column7.insert({7, i});
        diagonal.insert({i, i});
    }
    const struct {
        double x1, y1, x2, y2;
        std::set<Pixel> expected;
    } cases[] = {
        {-1e9, 5, 1e9, 5, row5},
        {1e12, 5, -1e12, 5, row5},
        {7, kNaN, 7, 1e30, column7},
        {1e9, 1e9, -1e9, -1e9, diagonal},
        {kNaN, kNaN, 1e9, 1e9, diagonal},
        {kNaN, kNaN, kNaN, kNaN, {}},
        {-1e9, -1e9, -1e9 + 5, 3, {}},
        {-1e9, 30, 1e9, 31, {}},
    };
    for (const auto& c : cases) {
        Surface s(n, n);
        s.line(c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(inked(s, kInk), c.expected)
            << "(" << c.x1 << ", " << c.y1 << ") - (" << c.x2 << ", " << c.y2 << ")";
    }
}

// The eight symmetries of the square about the integer centre (c, c).
std::array<double, 2> mirror(int k, double x, double y, int c) {
    // Bit 0 of k negates the x offset, bit 1 negates the y offset and bit 2 swaps the axes. k = 0
    // is the identity and 1 to 7 are the other seven maps. The centre is an integer, so pixel
    // positions map to integers: with c = 20 and k = 1, x = 23 goes to 17.
    const double u = x - c, v = y - c;
    const double mx = (k & 1) ? -u : u;
    const double my = (k & 2) ? -v : v;
    return (k & 4) ? std::array<double, 2>{c + my, c + mx} : std::array<double, 2>{c + mx, c + my};
}

// A coordinate with a random fraction that is never a half.
double nonTie(RandomSource& rnd, double low, double high) {
    const double v = low + rnd.next() * (high - low);
    // The nudge avoids ties because half-up rounding is not symmetric. With c = 20, x = 22.5
    // rounds to 23, but its mirror 17.5 rounds to 18, not 17.
    return std::fabs(v - std::floor(v) - 0.5) < 1e-6 ? v + 0.1 : v;
}

TEST(SurfaceMirror, MirroredDotsLandOnMirroredPixels) {
    SeededRandom rnd(5);
    // An odd size puts c in the middle column and the middle row, so each of the eight maps takes
    // the surface onto itself.
    const int c = 20, size = 2 * c + 1;
    for (int i = 0; i < 400; ++i) {
        // Positions reach 3 pixels beyond each edge, so a dot off the surface must also have a
        // mirror image that is off the surface.
        const double x = nonTie(rnd, -3, size + 3), y = nonTie(rnd, -3, size + 3);
        Surface original(size, size);
        original.dot(x, y, kBorder);
        const std::set<Pixel> painted = inked(original, kBorder);
        for (int k = 1; k < 8; ++k) {
            const auto [mx, my] = mirror(k, x, y, c);
            Surface image(size, size);
            image.dot(mx, my, kBorder);
            std::set<Pixel> expected;
            for (const auto& [px, py] : painted) {
                const auto m = mirror(k, px, py, c);
                // The casts are exact, because a mirrored pixel position is a whole number.
                expected.insert({static_cast<int>(m[0]), static_cast<int>(m[1])});
            }
            ASSERT_EQ(inked(image, kBorder), expected) << x << ", " << y << " map " << k;
        }
    }
}

// Ends reach 10 pixels beyond the edges, so clipping is mirrored too. Ties in the offsets i*a/n
// still arise, and because they round away from the start, the marked set stays symmetric.
TEST(SurfaceMirror, MirroredLinesAreDrawnAsMirrorImages) {
    SeededRandom rnd(6);
    const int c = 15, size = 2 * c + 1;
    for (int i = 0; i < 300; ++i) {
        double v[4];
        for (double& coord : v) coord = nonTie(rnd, -10, size + 10);
        Surface original(size, size);
        original.line(v[0], v[1], v[2], v[3], kInk);
        const std::set<Pixel> painted = inked(original, kInk);
        for (int k = 1; k < 8; ++k) {
            const auto p = mirror(k, v[0], v[1], c), q = mirror(k, v[2], v[3], c);
            Surface image(size, size);
            image.line(p[0], p[1], q[0], q[1], kInk);
            std::set<Pixel> expected;
            for (const auto& [px, py] : painted) {
                const auto m = mirror(k, px, py, c);
                expected.insert({static_cast<int>(m[0]), static_cast<int>(m[1])});
            }
            ASSERT_EQ(inked(image, kInk), expected)
                << "(" << v[0] << ", " << v[1] << ") - (" << v[2] << ", " << v[3] << ") map "
                << k;
        }
    }
}

// Both corners are included after toPixel, in either order, and the result is clipped to 10x8. For
// (-2,-2)-(12,11) the fill covers the whole surface, but no part of the outline lies on it, so box
// marks nothing. NaN as a corner acts as -1e9.
TEST(SurfaceBox, FilledAndOutlineIncludeBothCornersInAnyOrderAndClip) {
    const struct {
        double x1, y1, x2, y2;
    } cases[] = {
        {2, 3, 6, 5},       {6, 5, 2, 3},     {6, 3, 2, 5},    {2.4, 2.6, 5.5, 4.49},
        {-5, -5, 3, 2},     {4, 4, 40, 40},   {-1e9, 2, 1e9, 2}, {3, 3, 3, 3},
        {-9, -9, -1, 4},    {kNaN, 1, 4, 4},  {-2, -2, 12, 11},
    };
    const int w = 10, h = 8;
    for (const auto& c : cases) {
        int left = toPixel(c.x1), right = toPixel(c.x2);
        int top = toPixel(c.y1), bottom = toPixel(c.y2);
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        std::set<Pixel> filled, outline;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The expected sets apply the same rounding and clipping directly, without going
                // through Surface.
                if (x < left || x > right || y < top || y > bottom) continue;
                filled.insert({x, y});
                if (x == left || x == right || y == top || y == bottom) outline.insert({x, y});
            }
        }
        // A colour whose bytes differ, so a box that wrote a near colour shows.
        const Colour two = 2;
        Surface a(w, h), b(w, h);
        a.filledBox(c.x1, c.y1, c.x2, c.y2, two);
        b.box(c.x1, c.y1, c.x2, c.y2, two);
        EXPECT_EQ(inked(a, two), filled) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
        EXPECT_EQ(inked(b, two), outline) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
}

TEST(SurfaceColours, AreStoredExactlyAndOnlyTheLow24Bits) {
    const Colour colours[] = {0, 1, 2, 0x010101, 0xABCDEF, 0x123456, kWhite};
    for (const Colour c : colours) {
        Surface s(9, 5, packColour(1, 2, 3));
        s.filledBox(1, 1, 7, 3, c);
        // The line from (0,0) to (8,0) excludes its end, so (7,0) takes c and (8,0) keeps the
        // background.
        s.line(0, 0, 8, 0, c);
        EXPECT_EQ(s.pixel(4, 2), c);
        EXPECT_EQ(s.pixel(7, 0), c);
        EXPECT_EQ(s.pixel(8, 0), packColour(1, 2, 3));
        // The top byte is set, but only the low 24 bits are stored and read back.
        s.setPixelAt(2, 4, c | 0xFF000000u);
        EXPECT_EQ(s.pixelAt(2, 4), c);
    }
}

// setBackground repaints every pixel, clear paints with the current background, and resize keeps
// it. Using inked with an ink other than the background makes any leftover pixel fail.
TEST(SurfaceBackground, SettingItClearsEverythingAndClearUsesIt) {
    Surface s(13, 7);  // an odd width, so rows do not end on 8-byte boundaries
    s.filledBox(0, 0, 12, 6, kBorder);
    s.setBackground(0x0A0B0C);
    EXPECT_EQ(s.background(), 0x0A0B0Cu);
    EXPECT_TRUE(inked(s, 0, 0x0A0B0C).empty());
    s.dot(3, 3, kBorder);
    s.clear();
    EXPECT_TRUE(inked(s, 0, 0x0A0B0C).empty());
    s.setBackground(kBlack);
    EXPECT_TRUE(inked(s, 1, kBlack).empty());
    s.resize(5, 4);
    EXPECT_EQ(s.width(), 5);
    // The resize to 5x4 leaves 20 pixels.
    EXPECT_EQ(s.pixels().size(), 20u);
    EXPECT_TRUE(inked(s, 1, kBlack).empty());
}

// An off-surface read gives kOffSurface, which differs from black and white and so cannot pass for
// a drawn pixel. -0.5 and 5.49 round onto the 6x4 surface, while -0.51 and 5.5 round off it.
TEST(SurfacePixel, OffTheSurfaceReadsNeitherBlackNorWhite) {
    Surface black(6, 4, kBlack);
    const struct {
        double x, y;
        bool on;
    } cases[] = {
        {0, 0, true},   {5, 3, true},   {-0.5, 0, true},   {5.49, 3.49, true},
        {-0.51, 0, false}, {5.5, 0, false}, {0, 3.5, false}, {0, -1, false},
        {kNaN, 1, false}, {1e20, 1, false},
    };
    for (const auto& c : cases) {
        const Colour p = black.pixel(c.x, c.y);
        EXPECT_EQ(p == kOffSurface, !c.on) << c.x << ", " << c.y;
        if (!c.on) {
            EXPECT_NE(p, kBlack);
            EXPECT_NE(p, kWhite);
        }
    }
    // A default Surface has no pixels, so even (0, 0) is off it.
    EXPECT_EQ(Surface().pixel(0, 0), kOffSurface);
}

// copyRect

Surface numbered(int w, int h) {
    // Each pixel holds 1000*y + x + 1, which is distinct and nonzero for widths under 1000. A
    // copied value therefore shows where it came from, and it can never equal the ink 0 that the
    // refusal test checks against.
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.setPixelAt(x, y, static_cast<Colour>(1000 * y + x + 1));
    return s;
}

// Take (7,0) with width 2: it needs columns 7 and 8 of an 8-wide source. The width 2147483647
// starting at column 1 has an end past the int range, and it must be refused as well.
TEST(CopyRect, RefusesARectangleNotInsideTheSourceAndCopiesNothing) {
    const Surface src = numbered(8, 6);
    const struct {
        int sx, sy, w, h;
    } bad[] = {
        {-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 1}, {0, 5, 1, 2}, {0, 0, 9, 1},
        {0, 0, -1, 3}, {2, 2, 3, -2}, {1, 1, 2147483647, 1},
    };
    for (const auto& c : bad) {
        Surface dst(8, 6);
        EXPECT_FALSE(copyRect(src, c.sx, c.sy, c.w, c.h, dst, 0, 0))
            << c.sx << " " << c.sy << " " << c.w << " " << c.h;
        EXPECT_TRUE(inked(dst, 0).empty());
    }
}

// Cut parts are dropped and the rest of the destination stays white. A zero-size rectangle
// succeeds and copies nothing, and an offset of (-8,-6) or (10,0) puts every pixel off the 7x5
// destination.
TEST(CopyRect, CopiesTheRectangleAndCutsWhatFallsOffTheDestination) {
    const Surface src = numbered(8, 6);
    const struct {
        int sx, sy, w, h, dx, dy;
    } cases[] = {
        {0, 0, 8, 6, 0, 0},  {2, 1, 3, 4, 1, 1},   {0, 0, 8, 6, -3, -2}, {1, 2, 7, 4, 4, 3},
        {0, 0, 8, 6, 10, 0}, {0, 0, 8, 6, -8, -6}, {3, 3, 0, 0, 1, 1},   {5, 0, 3, 6, -1, 2},
    };
    for (const auto& c : cases) {
        Surface dst(7, 5);
        EXPECT_TRUE(copyRect(src, c.sx, c.sy, c.w, c.h, dst, c.dx, c.dy));
        for (int y = 0; y < dst.height(); ++y) {
            for (int x = 0; x < dst.width(); ++x) {
                // (u, v) is the pixel's position within the copied rectangle.
                const int u = x - c.dx, v = y - c.dy;
                const bool inside = u >= 0 && v >= 0 && u < c.w && v < c.h;
                ASSERT_EQ(dst.pixelAt(x, y), inside ? src.pixelAt(c.sx + u, c.sy + v) : kWhite)
                    << "case " << c.sx << " " << c.sy << " " << c.w << " " << c.h << " " << c.dx
                    << " " << c.dy << " at " << x << ", " << y;
            }
        }
    }
}

// The source and destination overlap on one surface, shifted in each direction. The result must
// equal the pixels taken before the copy, not pixels already overwritten.
TEST(CopyRect, OverlappingCopyWithinOneSurfaceMovesTheOriginalPixels) {
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 1}, {-1, -1}, {2, 0}, {0, -2}}) {
        Surface s = numbered(9, 7);
        const Surface before = s;
        ASSERT_TRUE(copyRect(s, 2, 2, 5, 3, s, 2 + dx, 2 + dy));
        for (int v = 0; v < 3; ++v)
            for (int u = 0; u < 5; ++u)
                ASSERT_EQ(s.pixelAt(2 + dx + u, 2 + dy + v), before.pixelAt(2 + u, 2 + v))
                    << dx << " " << dy;
    }
}

// Free-store memory comes as it was left: a black surface made in memory
// that held other pixels is painted black all over.
TEST(Surface, ABlackSurfaceInUsedMemoryIsBlackEverywhere) {
    for (int round = 0; round < 3; ++round) {
        // Filling then freeing a surface may leave (9,9,9) in the memory that resizeBlack gets
        // next.
        auto used = std::make_unique<Surface>(100, 100, packColour(9, 9, 9));
        used.reset();
        Surface surface(5, 5, kWhite);
        surface.resizeBlack(100, 100);
        EXPECT_EQ(surface.background(), kBlack);
        std::size_t black = 0;
        for (const Colour c : surface.pixels()) black += c == kBlack;
        EXPECT_EQ(black, std::size_t{100} * 100);
    }
}

// A resize paints every pixel of the new size in the background, whether it
// grows the surface, shrinks it or keeps its size, over pixels drawn before.
TEST(Surface, AResizedSurfaceIsItsBackgroundEverywhere) {
    const struct {
        int width, height;
    } sizes[] = {{40, 30}, {20, 10}, {64, 64}, {1, 1}, {0, 5}};
    Surface surface(40, 30, packColour(1, 2, 3));
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The box covers every pixel and the corner is set to white, so a resize that kept any old
        // pixel would fail the count.
        surface.filledBox(0, 0, 100, 100, packColour(200, 100, 50));
        surface.setPixelAt(0, 0, kWhite);
        surface.resize(size.width, size.height);
        ASSERT_EQ(surface.pixels().size(), static_cast<std::size_t>(size.width) * size.height);
        std::size_t background = 0;
        for (const Colour c : surface.pixels()) background += c == packColour(1, 2, 3);
        EXPECT_EQ(background, surface.pixels().size());
    }
}

}  // namespace
}  // namespace plorvane
