// The outline of every picture closes: at the corners of the configuration
// dialog's ranges, and for settings no attempt can satisfy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "generator_test_support.h"

namespace plorvane {
namespace {

using testing_support::GeneratorRig;
using testing_support::hasSquareSymmetry;

struct Shape {
    double size, detail, complexity, smoothness, style;
};

std::string describe(const Shape& s) {
    return "size " + std::to_string(static_cast<int>(s.size)) + ", detail " +
           std::to_string(static_cast<int>(s.detail)) + ", complexity " +
           std::to_string(static_cast<int>(s.complexity)) + ", smoothness " +
           std::to_string(static_cast<int>(s.smoothness)) + ", style " +
           std::to_string(static_cast<int>(s.style));
}

void apply(const Shape& shape, GeneratorState& st) {
    st.swidth = shape.size;
    st.detailf = shape.detail;
    st.complexy4 = shape.complexity;
    st.sharpf = shape.smoothness;
    st.complexy = shape.style;
}

// The s x s square that a picture shows, with its top-left pixel.
struct Square {
    const Surface* image;
    int left, top, s;
};

// The number of colours in the square, counted up to three.
int colourCount(const Square& q) {
    std::vector<Colour> colours;
    for (int y = q.top; y < q.top + q.s; ++y) {
        for (int x = q.left; x < q.left + q.s; ++x) {
            const Colour c = q.image->pixelAt(x, y);
            if (std::find(colours.begin(), colours.end(), c) != colours.end()) continue;
            colours.push_back(c);
            if (colours.size() == 3) return 3;
        }
    }
    return static_cast<int>(colours.size());
}

// Whether the walk that drew the kept outline ended on its end line, from
// where it left the pens: a single shape's pen 0 level with pen 2 (the
// centre line) inside the square, a pattern's on the edge of its square. Pen
// 1 mirrors pen 0 about the vertical axis.
::testing::AssertionResult keptOutlineClosed(const GeneratorRig& rig, bool pattern) {
    const GeneratorState& st = rig.generator.state();
    if (!st.outlineClosed) return ::testing::AssertionFailure() << "the kept attempt did not close";
    const double r = 10 * std::floor(st.swidth / 10) / 2;
    const double x = rig.surface.width() / 2 - st.px[1];
    const double y = st.py[1] - rig.surface.height() / 2;
    const bool ended = pattern ? std::floor(x) <= -r || std::floor(x) >= r ||
                                     std::floor(y) <= -r || std::floor(y) >= r
                               : std::floor(y) >= std::floor(-y) && std::fabs(x) <= r;
    if (!ended) return ::testing::AssertionFailure() << "pen 0 stopped at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

// Makes one picture and checks it. Single shapes alternate between animated
// (seen in the sprite) and stationary (seen on the form). An open outline
// lets the background colour (the border colour) in over the whole shape;
// a closed one leaves at least one region colour. (A shape whose walk went
// nearly straight can have a single class of mirrored regions, all in one
// colour, so two colours are all that every picture has.)
void checkPicture(GeneratorRig& rig, bool pattern, std::uint64_t seed) {
    GeneratorState& st = rig.st();
    st.smode2 = static_cast<double>(seed % 2);
    if (pattern) rig.generator.makeshape2();
    else rig.generator.makeshape();
    ASSERT_TRUE(keptOutlineClosed(rig, pattern));
    ASSERT_LE(st.hhmn, st.hitlimit);
    const int s = static_cast<int>(10 * std::floor(st.swidth / 10));
    const int h = s / 2;
    if (pattern) {
        // The first tile stands at (1, 1).
        EXPECT_GE(colourCount({&rig.surface, 1, 1, s}), 2);
        EXPECT_TRUE(hasSquareSymmetry(rig.surface, h, h, h - 1));
    } else if (st.smode2 == 0) {
        EXPECT_GE(colourCount({&rig.picture.image, 1, 1, s}), 2);
        EXPECT_TRUE(hasSquareSymmetry(rig.picture.image, h, h, h - 1));
    } else {
        const int cx = rig.surface.width() / 2;
        const int cy = rig.surface.height() / 2;
        EXPECT_GE(colourCount({&rig.surface, cx - h + 1, cy - h + 1, s}), 2);
        EXPECT_TRUE(hasSquareSymmetry(rig.surface, cx, cy, h + 3));
    }
}

struct Corner {
    bool pattern;
    double style;
    double size;
};

class DialogRangeCorners : public ::testing::TestWithParam<Corner> {};

// Size 40 and 400, detail 1 and 25, complexity 1 and 25, smoothness 1, 2 and
// 9, both styles and both modes, seeds 1 to 12. The hardest of them, a single
// fancy shape of size 400 with detail 25, complexity 1 and smoothness 2,
// needs thousands of attempts: under the old cap of 4000 its seeds 5, 6 and
// 9 came out all border colour on a 1920 x 1080 screen. The walk does not
// depend on the surface's size, so these are the very same outlines.
TEST_P(DialogRangeCorners, EveryPictureClosesAndIsColoured) {
    const Corner corner = GetParam();
    for (const double detail : {1.0, 25.0}) {
        for (const double complexity : {1.0, 25.0}) {
            for (const double smoothness : {1.0, 2.0, 9.0}) {
                const Shape shape{corner.size, detail, complexity, smoothness, corner.style};
                for (std::uint64_t seed = 1; seed <= 12; ++seed) {
                    SCOPED_TRACE(describe(shape) + ", seed " + std::to_string(seed));
                    GeneratorRig rig(420, 420, seed);
                    apply(shape, rig.st());
                    checkPicture(rig, corner.pattern, seed);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, DialogRangeCorners,
    ::testing::Values(Corner{false, 1, 40}, Corner{false, 1, 400}, Corner{false, 2, 40},
                      Corner{false, 2, 400}, Corner{true, 1, 40}, Corner{true, 1, 400},
                      Corner{true, 2, 40}, Corner{true, 2, 400}),
    [](const auto& info) {
        const Corner& c = info.param;
        return std::string(c.pattern ? "Pattern" : "Single") + (c.style == 1 ? "Regular" : "Fancy") +
               std::to_string(static_cast<int>(c.size));
    });

// A complexity far below the dialog's range gives a negative collision limit,
// so no attempt can be kept. At the limit the last attempt that closed is
// kept, with its dots and its walk (the pens stand where it ended), not the
// attempt under way, which may have left its box and would let the
// background in.
TEST(OutlineTracing, AtTheLimitTheLastClosedAttemptIsKept) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GeneratorRig rig(100, 100, seed);
        GeneratorState& st = rig.st();
        apply({40, 25, -1e6, 2, 2}, st);
        st.smode2 = 1;
        rig.generator.makeshape();
        const OutlineLimits limits = ShapeGenerator::outlineLimits(st);
        EXPECT_TRUE(st.attempts == limits.attempts || st.walkSteps >= limits.pictureSteps);
        EXPECT_GT(st.hhmn, st.hitlimit);
        EXPECT_TRUE(keptOutlineClosed(rig, false));
        EXPECT_GE(colourCount({&rig.surface, 50 - 19, 50 - 19, 40}), 2);
        EXPECT_TRUE(hasSquareSymmetry(rig.surface, 50, 50, 23));
    }
}

TEST(OutlineTracing, SettingsOutsideTheDialogRangesGetTheSmallerLimits) {
    GeneratorState inside;
    inside.swidth = 400;
    inside.detailf = 25;
    inside.complexy4 = 1;
    inside.sharpf = 2;
    const OutlineLimits dialog = ShapeGenerator::outlineLimits(inside);
    for (const auto& [field, value] :
         {std::pair{&GeneratorState::swidth, 410.0}, {&GeneratorState::swidth, 39.0},
          {&GeneratorState::detailf, 0.5}, {&GeneratorState::detailf, 26.0},
          {&GeneratorState::complexy4, 0.0}, {&GeneratorState::complexy4, 25.5},
          {&GeneratorState::sharpf, 0.0}, {&GeneratorState::sharpf, 10.0},
          {&GeneratorState::sharpf, std::nan("")}}) {
        GeneratorState outside = inside;
        outside.*field = value;
        const OutlineLimits limits = ShapeGenerator::outlineLimits(outside);
        EXPECT_LT(limits.attempts, dialog.attempts) << value;
        EXPECT_LT(limits.pictureSteps, dialog.pictureSteps) << value;
    }
}

}  // namespace
}  // namespace plorvane
