#include "generator/shape_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "generator_test_support.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing_support::countColour;
using testing_support::GeneratorRig;
using testing_support::hasSquareSymmetry;

// Settings that vary with the seed over every mode, size, style, smoothness
// and colour source.
void varySettings(GeneratorState& st, std::uint64_t seed) {
    SeededRandom pick(seed * 7919u + 13u);
    auto choose = [&](int n) { return static_cast<int>(std::floor(pick.next() * n)); };
    st.swidth = 40 + choose(361);
    st.detailf = 1 + choose(25);
    st.complexy4 = 1 + choose(25);
    st.sharpf = 1 + choose(9);
    st.complexy = 1 + choose(2);
    st.smode2 = choose(2);
    switch (choose(3)) {
    case 0: st.tcolor = 0; st.tcolor2 = 0; break;
    case 1: st.tcolor = 1; st.tcolor2 = 0; break;
    default:
        st.tcolor = 1;
        st.tcolor2 = 1;
        st.palcolors = {};
        st.palcolors[1] = 255;
        st.palcolors[2] = -3;
        st.palcolors[3] = 16711680;
        st.palcolors[4] = -6;
        break;
    }
}

struct SurfaceSize {
    int width;
    int height;
};

class SymmetrySweep : public ::testing::TestWithParam<SurfaceSize> {};

TEST_P(SymmetrySweep, EverySingleShapeAndTileHasTheEightSymmetries) {
    const SurfaceSize size = GetParam();
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GeneratorRig rig(size.width, size.height, seed);
        GeneratorState& st = rig.st();
        varySettings(st, seed);
        const int cx = size.width / 2;
        const int cy = size.height / 2;

        rig.generator.makeshape();
        const int h = static_cast<int>(10 * std::floor(st.swidth / 10)) / 2;
        ASSERT_TRUE(st.outlineClosed);
        ASSERT_LE(st.hhmn, st.hitlimit);
        if (st.smode2 == 0) {
            // The sprite holds the shape centred on its pixel (h, h); its
            // left column and top row hold the box's background.
            EXPECT_TRUE(hasSquareSymmetry(rig.picture.image, h, h, h - 1));
            EXPECT_EQ(countColour(rig.surface, kBorder),
                      size.width * size.height);
        } else {
            EXPECT_TRUE(hasSquareSymmetry(rig.surface, cx, cy, h + 3));
        }

        rig.generator.makeshape2();
        ASSERT_TRUE(st.outlineClosed);
        ASSERT_LE(st.hhmn, st.hitlimit);
        const int th = static_cast<int>(10 * std::floor(st.swidth / 10)) / 2;
        // The first tile stands at (1, 1); its frame is centred on (th, th).
        EXPECT_TRUE(hasSquareSymmetry(rig.surface, th, th, th - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SymmetrySweep,
                         ::testing::Values(SurfaceSize{800, 600}, SurfaceSize{801, 601},
                                           SurfaceSize{1024, 768}, SurfaceSize{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(ShapeGenerator, SameSeedGivesTheSamePicturesBitForBit) {
    GeneratorRig first(1024, 768, 4242);
    GeneratorRig second(1024, 768, 4242);
    for (GeneratorRig* rig : {&first, &second}) {
        varySettings(rig->st(), 5);
        rig->st().smode2 = 1;
        rig->generator.makeshape();
    }
    EXPECT_EQ(first.surface.pixels(), second.surface.pixels());
    EXPECT_EQ(first.picture.image.pixels(), second.picture.image.pixels());
    first.generator.makeshape2();
    second.generator.makeshape2();
    EXPECT_EQ(first.surface.pixels(), second.surface.pixels());

    GeneratorRig other(1024, 768, 4243);
    varySettings(other.st(), 5);
    other.st().smode2 = 1;
    other.generator.makeshape();
    first.generator.makeshape();
    EXPECT_NE(first.surface.pixels(), other.surface.pixels());
}

TEST(ShapeGenerator, CaptureCopiesTheSquareIntoAPictureTwoPixelsLarger) {
    GeneratorRig rig(800, 600, 3);
    GeneratorState& st = rig.st();
    st.swidth = 45;  // s = 40
    st.smode2 = 1;
    rig.picture.backgroundColour = packColour(0, 0, 7);
    rig.generator.makeshape();
    const Surface& image = rig.picture.image;
    ASSERT_EQ(image.width(), 42);
    ASSERT_EQ(image.height(), 42);
    EXPECT_TRUE(rig.picture.hasPicture);
    const int cx = 400;
    const int cy = 300;
    for (int j = 0; j < 40; ++j) {
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(image.pixelAt(1 + i, 1 + j), rig.surface.pixelAt(cx - 19 + i, cy - 19 + j))
                << i << ", " << j;
        }
    }
    for (int k = 0; k < 42; ++k) {
        for (const auto& [x, y] : {std::pair{k, 0}, {k, 41}, {0, k}, {41, k}}) {
            EXPECT_EQ(image.pixelAt(x, y), packColour(0, 0, 7));
        }
    }
    EXPECT_EQ(st.swidth, 45);
}

TEST(ShapeGenerator, RandomSizeStaysInTheFieldWhileThePictureUsesItsFlooredSize) {
    // The first draw of the picture is the size: 237 = floor(U * 360) + 40.
    testing_support::ScriptedRandom random({(197 + 0.5) / 360.0});
    Surface surface(800, 600, kBlack);
    PictureBox picture;
    testing_support::RecordingHost host;
    ShapeGenerator generator(surface, picture, host, random);
    GeneratorState& st = generator.state();
    st.sizeran = 1;
    st.complexy4 = 10;
    st.detailf = 20;
    st.smode2 = 1;
    generator.makeshape();
    EXPECT_EQ(st.swidth, 237);
    EXPECT_EQ(picture.image.width(), 232);
    EXPECT_EQ(picture.image.height(), 232);
    EXPECT_NEAR(st.hitlimit, 59.25 + 4.74 * 9, 1e-9);  // from the unfloored size
    EXPECT_EQ(st.detailfz, std::floor(230.0 / 200.0 * 6.0));  // from the floored size
}

struct DerivedCase {
    double swidth;
    double detailf;
    double complexy4;
    double detailfz;
    double hitlimit;
};

class DerivedQuantities : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedQuantities, DetailPeriodAndCollisionLimit) {
    const DerivedCase c = GetParam();
    GeneratorRig rig(1024, 768, 11);
    GeneratorState& st = rig.st();
    st.swidth = c.swidth;
    st.detailf = c.detailf;
    st.complexy4 = c.complexy4;
    rig.generator.makeshape2();
    EXPECT_EQ(st.detailfz, c.detailfz);
    EXPECT_DOUBLE_EQ(st.hitlimit, c.hitlimit);
    EXPECT_EQ(st.complexy4, c.complexy4);  // the setting itself is kept
    EXPECT_EQ(st.swidth, c.swidth);
}

INSTANTIATE_TEST_SUITE_P(Examples, DerivedQuantities,
                         ::testing::Values(DerivedCase{45, 25, 1, 0, 11.25},
                                           DerivedCase{400, 1, 1, 50, 100},
                                           DerivedCase{200, 20, 1, 6, 50},
                                           DerivedCase{200, 20, 25, 6, 146}));

// A smoothness between 3 and 4 (the dialog keeps fractions) gives a level
// that is neither at most 2 nor at least 3: the walk then renews no driver,
// and after the attempt's own vectors it draws nothing at random. So the
// outline is the same whatever the later draws are.
TEST(ShapeGenerator, SmoothnessBetweenThreeAndFourRenewsNoDriver) {
    // Step, bend, turn and sway: a coin of 1, x = 0.1, y = 0.9 each
    // (regular style, so a turn vector draws no second coin).
    const std::vector<double> vectors = {0.1, 0.1, 0.9, 0.1, 0.1, 0.9,
                                         0.1, 0.1, 0.9, 0.1, 0.1, 0.9};
    std::vector<Colour> outlines[2];
    for (int run = 0; run < 2; ++run) {
        Surface surface(800, 600, kBlack);
        PictureBox picture;
        testing_support::RecordingHost host;
        testing_support::ScriptedRandom random(vectors, run == 0 ? 5 : 6);
        ShapeGenerator generator(surface, picture, host, random);
        GeneratorState& st = generator.state();
        st.swidth = 200;
        st.detailf = 25;  // detail period 1: a renewal every other step
        st.complexy4 = 25;
        st.sharpf = 3.5;
        st.complexy = 1;
        st.smode2 = 1;
        st.tcolor2 = 0;
        generator.makeshape();
        EXPECT_EQ(st.attempts, 1);
        EXPECT_EQ(st.sharpf, 3.5);
        for (const Colour c : surface.pixels()) outlines[run].push_back(c == kBorder ? 1 : 0);
    }
    EXPECT_TRUE(outlines[0] == outlines[1]);
}

TEST(ShapeGenerator, SinglePictureLeavesItsFieldsAndTimers) {
    GeneratorRig rig(800, 600, 21);
    GeneratorState& st = rig.st();
    st.mpattern = 0;
    st.sharpf = 4;
    st.centerf = 1;
    st.nsides = 7;
    st.smode22 = 0;
    rig.generator.makeshape();
    EXPECT_EQ(st.sharpf, 4);
    EXPECT_EQ(st.centerf, 0);
    EXPECT_EQ(st.nsides, 4);
    EXPECT_EQ(st.smode22, 1);
    EXPECT_EQ(st.bbmv, 1);
    EXPECT_EQ(st.mpattern2, 0);
    EXPECT_EQ(st.ggbbb, 0);
    EXPECT_EQ(st.circle2, 1);
    EXPECT_EQ(st.smooth3, 1);
    EXPECT_LE(st.hhmn, st.hitlimit);
    EXPECT_TRUE(rig.picture.hasPicture);
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"show", "stop Timer2", "enable Timer2"}));
    // Animated: the form is blanked in the border colour, the shape is seen
    // only in the sprite.
    EXPECT_EQ(countColour(rig.surface, kBorder), 800 * 600);
}

TEST(ShapeGenerator, PatternLeavesItsFieldsAndTimers) {
    GeneratorRig rig(800, 600, 22);
    GeneratorState& st = rig.st();
    st.smoothran = 1;
    st.sharpf = 2;
    st.smode22 = 0;
    rig.generator.makeshape2();
    EXPECT_GE(st.sharpf, 1);
    EXPECT_LE(st.sharpf, 9);
    EXPECT_EQ(st.sharpf, std::floor(st.sharpf));
    EXPECT_EQ(st.centerf, 0);
    EXPECT_EQ(st.rough, 1);
    EXPECT_EQ(st.smode22, 0);  // only a single shape sets it
    EXPECT_EQ(st.bbmv, 2);
    EXPECT_EQ(st.mpattern2, 1);
    EXPECT_EQ(st.ggbbb, 1);
    EXPECT_FALSE(rig.picture.hasPicture);
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"show", "stop Timer1", "enable Timer2"}));
}

TEST(ShapeGenerator, AnimatedSingleShapesKeepTheirFirstRandomSize) {
    GeneratorRig rig(800, 600, 31);
    GeneratorState& st = rig.st();
    st.sizeran = 1;
    st.smode2 = 0;
    rig.generator.makeshape();
    const double first = st.swidth;
    for (int i = 0; i < 3; ++i) {
        rig.generator.makeshape();
        EXPECT_EQ(st.swidth, first);
    }
    // Stationary: a new size for every picture.
    st.smode2 = 1;
    std::vector<double> sizes;
    for (int i = 0; i < 4; ++i) {
        rig.generator.makeshape();
        sizes.push_back(st.swidth);
        EXPECT_GE(st.swidth, 40);
        EXPECT_LE(st.swidth, 399);
    }
    EXPECT_FALSE(sizes[0] == sizes[1] && sizes[1] == sizes[2] && sizes[2] == sizes[3]);
}

TEST(ShapeGenerator, ShapeCrossingColumn1000StaysSymmetricOnAWideScreen) {
    GeneratorRig rig(1920, 1080, 77);
    GeneratorState& st = rig.st();
    st.swidth = 400;  // the square spans x = 760 to 1160
    st.smode2 = 1;
    st.tcolor2 = 0;
    rig.generator.makeshape();
    EXPECT_TRUE(hasSquareSymmetry(rig.surface, 960, 540, 203));
    // Outside the shape's square everything is background.
    for (int y = 0; y < 1080; y += 7) {
        for (int x = 0; x < 1920; ++x) {
            if (std::abs(x - 960) <= 201 && std::abs(y - 540) <= 201) continue;
            ASSERT_EQ(rig.surface.pixelAt(x, y), kBorder) << x << ", " << y;
        }
    }
}

TEST(ShapeGenerator, NoWhiteStripRightOfColumn1000) {
    for (const double smode2 : {0.0, 1.0}) {
        GeneratorRig rig(1024, 768, 78);
        rig.st().smode2 = smode2;
        rig.generator.makeshape();
        for (int y = 0; y < 768; ++y) {
            for (int x = 1001; x < 1024; ++x) ASSERT_EQ(rig.surface.pixelAt(x, y), kBorder);
        }
        rig.generator.makeshape2();
        for (int y = 0; y < 768; ++y) {
            for (int x = 1001; x < 1024; ++x) ASSERT_NE(rig.surface.pixelAt(x, y), kWhite);
        }
    }
}

TEST(ShapeGenerator, OddDrawingAreaNeedsNoMoreAttemptsThanAnEvenOne) {
    // With the box about the unfloored centre an odd height failed every
    // attempt at its first box test.
    int oddAttempts = 0;
    int evenAttempts = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        GeneratorRig odd(801, 601, seed);
        odd.st().smode2 = 1;
        odd.generator.makeshape();
        oddAttempts += odd.st().attempts;
        GeneratorRig even(800, 600, seed);
        even.st().smode2 = 1;
        even.generator.makeshape();
        evenAttempts += even.st().attempts;
        EXPECT_EQ(odd.surface.pixelAt(400, 300 - 100), even.surface.pixelAt(400, 300 - 100));
    }
    EXPECT_EQ(oddAttempts, evenAttempts);
}

TEST(ShapeGenerator, UnreadablePaletteFileEndsTheCallBeforeAnythingIsDrawn) {
    GeneratorRig rig(640, 480, 5);
    GeneratorState& st = rig.st();
    st.upalette = 1;
    st.palcolors[1] = 255;
    st.swidth = 200;
    const testing::TempDir folder;
    rig.host.entries = {"gone.palette"};
    rig.host.folder = folder.path();
    rig.generator.makeshape();
    EXPECT_TRUE(rig.host.calls.empty());
    EXPECT_EQ(countColour(rig.surface, kBlack), 640 * 480);
    EXPECT_EQ(st.palcolors[1], 255);
    EXPECT_EQ(st.smode22, 0);
    EXPECT_FALSE(rig.picture.hasPicture);
}

// Settings that only a hand-edited file can hold. Each picture must finish,
// stay inside the surface and keep its symmetry.
struct AdversarialCase {
    const char* name;
    void (*apply)(GeneratorState&);
};

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

const AdversarialCase kAdversarial[] = {
    {"size1000", [](GeneratorState& s) { s.swidth = 1000; }},
    {"size1e9", [](GeneratorState& s) { s.swidth = 1e9; }},
    {"sizeNan", [](GeneratorState& s) { s.swidth = kNan; }},
    {"sizeNegative", [](GeneratorState& s) { s.swidth = -50; }},
    {"sizeZero", [](GeneratorState& s) { s.swidth = 0; }},
    {"smoothness0", [](GeneratorState& s) { s.sharpf = 0; }},
    {"smoothness10", [](GeneratorState& s) { s.sharpf = 10; }},
    {"smoothness100", [](GeneratorState& s) { s.sharpf = 100; }},
    {"smoothnessNan", [](GeneratorState& s) { s.sharpf = kNan; }},
    {"smoothnessHalf", [](GeneratorState& s) { s.sharpf = 3.5; }},
    {"detailNegative", [](GeneratorState& s) { s.detailf = -40; }},
    {"detailHuge", [](GeneratorState& s) { s.detailf = 1e12; }},
    {"detailNan", [](GeneratorState& s) { s.detailf = kNan; }},
    {"complexity1e6", [](GeneratorState& s) { s.complexy4 = 1e6; }},
    {"complexityNegative", [](GeneratorState& s) { s.complexy4 = -1e6; }},
    {"complexityNan", [](GeneratorState& s) { s.complexy4 = kNan; }},
    {"style7", [](GeneratorState& s) { s.complexy = 7; }},
    {"colourMode5", [](GeneratorState& s) { s.tcolor = 5; }},
    {"colourModeNan", [](GeneratorState& s) { s.tcolor = kNan; s.tcolor2 = kNan; }},
    {"whitePalette", [](GeneratorState& s) {
         s.tcolor2 = 1;
         s.palcolors[1] = 16777215;
         s.palcolors[2] = 2000000000;
         s.palcolors[3] = -9;
         s.palcolors[4] = 255;
     }},
    {"circlingWalks", [](GeneratorState& s) {
         // The turn is never renewed, so walks may circle without end, and
         // no attempt is ever good enough.
         s.detailf = 1e12;
         s.sharpf = 1;
         s.complexy = 2;
         s.complexy4 = -1e6;
     }},
    {"everythingAtOnce", [](GeneratorState& s) {
         s.swidth = 1e9;
         s.sharpf = 100;
         s.detailf = -1e9;
         s.complexy4 = -1e6;
         s.complexy = 2;
     }},
};

class AdversarialSettings : public ::testing::TestWithParam<AdversarialCase> {};

TEST_P(AdversarialSettings, EveryPictureFinishes) {
    for (const auto size : {SurfaceSize{1920, 1080}, SurfaceSize{160, 120}, SurfaceSize{7, 5}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        GeneratorRig rig(size.width, size.height, 99);
        GeneratorState& st = rig.st();
        st.smode2 = 1;
        GetParam().apply(st);
        const double sharpf = st.sharpf;
        for (const bool pattern : {false, true}) {
            if (pattern) rig.generator.makeshape2();
            else rig.generator.makeshape();
            EXPECT_LE(st.attempts, ShapeGenerator::outlineLimits(st).attempts);
            EXPECT_TRUE(std::isfinite(st.swidth));
            EXPECT_LE(10 * std::floor(st.swidth / 10),
                      ShapeGenerator::largestSize(size.width, size.height));
            EXPECT_TRUE(std::isnan(sharpf) ? std::isnan(st.sharpf) : st.sharpf == sharpf);
            const int h = static_cast<int>(10 * std::floor(st.swidth / 10)) / 2;
            if (pattern) {
                EXPECT_TRUE(hasSquareSymmetry(rig.surface, h, h, std::max(h - 1, 0)));
            } else {
                EXPECT_TRUE(hasSquareSymmetry(rig.surface, size.width / 2, size.height / 2, h));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HandEditedFiles, AdversarialSettings, ::testing::ValuesIn(kAdversarial),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeGenerator, LargestSizeLeavesTheSquareAMarginInsideTheSurface) {
    EXPECT_EQ(ShapeGenerator::largestSize(1920, 1080), 1070);
    EXPECT_EQ(ShapeGenerator::largestSize(800, 600), 590);
    EXPECT_EQ(ShapeGenerator::largestSize(160, 120), 110);
    EXPECT_EQ(ShapeGenerator::largestSize(7, 5), 0);
}

}  // namespace
}  // namespace plorvane

namespace plorvane {
namespace {

TEST(ShapeGenerator, HalfPixelPositionsLandOnMirroredPixels) {
    // Scripted draws: the step (0.5, 0.5), the bend, then the turn
    // (0.5, 0.25). At smoothness 1 the turn is added to the step and the step
    // normalised, so pen 0 moves exactly one pixel right per step and stands
    // on x offsets 0.5, 1.5, 2.5, ... for a whole detail period (50 steps).
    // Rounding each pen's own position halves up would put pen 0 on offset
    // k + 1 and its mirror image on -k, one pixel off the mirrored pixel.
    testing_support::ScriptedRandom random(
        {0.0, 0.5, 0.5, 0.0, 0.5, 0.5, 0.0, 0.5, 0.25, 0.0, 0.25}, 5);
    Surface surface(1000, 1000, kBlack);
    PictureBox picture;
    testing_support::RecordingHost host;
    ShapeGenerator generator(surface, picture, host, random);
    GeneratorState& st = generator.state();
    st.swidth = 400;
    st.sharpf = 1;
    st.detailf = 1;
    st.complexy = 2;
    st.complexy4 = 1e6;  // the first attempt is kept
    st.tcolor2 = 0;
    generator.makeshape2();
    ASSERT_EQ(st.attempts, 1);
    // The first tile's centre is (200, 200); pen 0 stood at (0.5, 0.5), so
    // it and its seven images are dots around the centre pixel.
    for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
        EXPECT_EQ(surface.pixelAt(200 + dx, 200 + dy), kBorder) << dx << ", " << dy;
    }
    EXPECT_TRUE(hasSquareSymmetry(surface, 200, 200, 199));
}

}  // namespace
}  // namespace plorvane

namespace plorvane {
namespace {

std::uint64_t fingerprint(const Surface& surface) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const Colour c : surface.pixels()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

TEST(ShapeGenerator, SeedsGiveTheSamePicturesInEveryBuild) {
    // Fingerprints of pictures made in a Release build; a Debug or sanitizer
    // build, or another machine, must make the very same pixels.
    struct Case {
        std::uint64_t seed;
        bool pattern;
        std::uint64_t expected;
    };
    const Case cases[] = {{1, false, 8763151436855280528ull},
                          {2, true, 10801275672398726144ull},
                          {3, false, 12775276828159164086ull},
                          {4, true, 5708401214855930667ull},
                          {5, false, 8880182712541378144ull}};
    for (const Case& c : cases) {
        GeneratorRig rig(1024, 768, c.seed);
        varySettings(rig.st(), c.seed + 100);
        rig.st().smode2 = 1;
        if (c.pattern) rig.generator.makeshape2();
        else rig.generator.makeshape();
        const std::uint64_t got = fingerprint(rig.surface) ^ fingerprint(rig.picture.image);
        EXPECT_EQ(got, c.expected) << "seed " << c.seed;
    }
}

}  // namespace
}  // namespace plorvane

namespace plorvane {
namespace {

using testing_support::RecordingHost;

// The display's form when its window puts the picture together: the
// generator draws only inside the shape's square and describes the rest.
struct ComposedCase {
    const char* name;
    double mpattern;
    double smode2;
    double sizeran;
    int width;
    int height;
};

class ComposedForm : public ::testing::TestWithParam<ComposedCase> {};

// Picture after picture, the described form shows exactly what the generator
// paints on the whole surface, with the same sprite and the same fields left
// for the form; and nothing is drawn above or below the largest square, so
// those rows keep the black they were made with.
TEST_P(ComposedForm, ShowsWhatThePaintedSurfaceShowsAndDrawsNothingAboveOrBelowTheSquare) {
    const ComposedCase& c = GetParam();
    for (const std::uint64_t seed : {3u, 11u, 987654321u}) {
        SCOPED_TRACE(seed);
        GeneratorRig painted(c.width, c.height, seed);
        Surface surface;
        surface.resizeBlack(c.width, c.height);
        PictureBox picture;
        RecordingHost host;
        SeededRandom random(seed);
        ShapeGenerator composed(surface, picture, host, random, GeneratorOptions{.composeForm = true});
        for (GeneratorState* st : {&painted.st(), &composed.state()}) {
            varySettings(*st, seed);
            st->mpattern = c.mpattern;
            st->smode2 = c.smode2;
            st->sizeran = c.sizeran;
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            if (c.mpattern == 0) {
                painted.generator.makeshape();
                composed.makeshape();
            } else {
                painted.generator.makeshape2();
                composed.makeshape2();
            }
            ASSERT_TRUE(composed.formPicture().has_value());
            EXPECT_FALSE(painted.generator.formPicture().has_value());
            const Surface shown = paintComposed(*composed.formPicture());
            ASSERT_TRUE(shown.pixels() == painted.surface.pixels());
            EXPECT_TRUE(picture.image.pixels() == painted.picture.image.pixels());
            EXPECT_EQ(picture.hasPicture, painted.picture.hasPicture);
            const GeneratorState& a = composed.state();
            const GeneratorState& b = painted.st();
            EXPECT_EQ(a.swidth, b.swidth);
            EXPECT_EQ(a.a, b.a);
            EXPECT_EQ(a.b, b.b);
            EXPECT_EQ(a.abb, b.abb);
            EXPECT_EQ(a.dbb, b.dbb);
            EXPECT_EQ(a.fillColour, b.fillColour);
            EXPECT_EQ(host.calls, painted.host.calls);
        }
        // Sizes stay below 400: the square never reaches past 203 from the
        // centre, and nothing is drawn in the rows above or below it (a
        // single shape's marker cross lies left of the square, in its rows).
        const int cy = c.height / 2;
        for (int y = 0; y < c.height; ++y) {
            if (std::abs(y - cy) <= 203) continue;
            for (int x = 0; x < c.width; ++x) {
                ASSERT_EQ(surface.pixelAt(x, y), kBlack) << "drawn at " << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ComposedForm,
    ::testing::Values(ComposedCase{"AnimatedSingle", 0, 0, 0, 1024, 768},
                      ComposedCase{"StationarySingle", 0, 1, 0, 1024, 768},
                      ComposedCase{"Pattern", 1, 0, 0, 1024, 768},
                      ComposedCase{"AnimatedSingleRandomSize", 0, 0, 1, 1023, 769},
                      ComposedCase{"StationarySingleRandomSize", 0, 1, 1, 1023, 769},
                      ComposedCase{"PatternRandomSize", 1, 0, 1, 1023, 769}),
    [](const ::testing::TestParamInfo<ComposedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plorvane
