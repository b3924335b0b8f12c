#include <gtest/gtest.h>

#include <set>

#include "generator/generator_context.h"
#include "generator_test_support.h"

namespace plorvane {
namespace {

using generator_detail::fillRegions;
using generator_detail::PictureContext;
using testing_support::hasSquareSymmetry;
using testing_support::ScriptedRandom;
using testing_support::uniformFor;

// A white surface 200 x 200 with centre (100, 100) and a shape size of 80,
// on which a test draws an outline by hand before the fill runs.
struct FillRig {
    explicit FillRig(PictureMode mode = PictureMode::single, std::vector<double> script = {},
                     std::uint64_t seed = 1)
        : random(std::move(script), seed), ctx{st, surface, random, options, work, mode} {
        ctx.width = ctx.height = 200;
        ctx.cx = ctx.cy = 100;
        ctx.s = 80;
        ctx.h = 40;
        st.tcolor = 1;
        st.tcolor2 = 1;
        st.usedColours.assign(1001, 0);
    }
    // The outline of the square of half-side r about the centre.
    void square(int r) { surface.box(100 - r, 100 - r, 100 + r, 100 + r, kBorder); }
    Colour at(int dx, int dy) const { return surface.pixelAt(100 + dx, 100 + dy); }

    GeneratorState st;
    Surface surface{200, 200, kWhite};
    ScriptedRandom random;
    GeneratorOptions options;
    GeneratorWorkspace work;
    PictureContext ctx;
};

TEST(RegionFilling, BackgroundTakesTheBorderColourAndEveryRegionAColour) {
    FillRig rig;
    rig.st.tcolor2 = 0;
    rig.square(40);
    rig.square(25);
    rig.square(10);
    rig.surface.line(10, 10, 30, 10, kLightGrey);  // a marker cross stand-in
    fillRegions(rig.ctx);
    EXPECT_EQ(rig.surface.pixelAt(0, 0), kBorder);
    EXPECT_EQ(rig.surface.pixelAt(15, 10), kBorder);
    EXPECT_EQ(rig.surface.pixelAt(199, 199), kBorder);
    const Colour outer = rig.at(30, 0);
    const Colour ring = rig.at(15, 0);
    const Colour core = rig.at(0, 0);
    EXPECT_EQ(std::set<Colour>({outer, ring, core, kBorder, kWhite}).size(), 5u);
    EXPECT_TRUE(hasSquareSymmetry(rig.surface, 100, 100, 99));
    EXPECT_EQ(testing_support::countColour(rig.surface, kWhite), 0);
}

TEST(RegionFilling, LargestRegionClassesTakeTheSlotsInOrder) {
    // Scanned areas: outer ring 39^2 - 26^2 = 845, middle ring 24^2 - 11^2 =
    // 455, core 10^2 = 100.
    FillRig rig;
    rig.square(40);
    rig.square(25);
    rig.square(10);
    rig.st.palcolors[1] = 1001;
    rig.st.palcolors[2] = 1002;
    rig.st.palcolors[3] = 1003;
    fillRegions(rig.ctx);
    EXPECT_EQ(rig.at(30, 0), 1001u);
    EXPECT_EQ(rig.at(-30, 35), 1001u);
    EXPECT_EQ(rig.at(15, 0), 1002u);
    EXPECT_EQ(rig.at(0, -20), 1002u);
    EXPECT_EQ(rig.at(0, 0), 1003u);
    EXPECT_EQ(rig.st.regionCount, 3);
    EXPECT_TRUE(hasSquareSymmetry(rig.surface, 100, 100, 99));
}

TEST(RegionFilling, EqualAreasGoToTheClassMetFirstInScanOrder) {
    // Outer ring 40^2 - 30^2 = 700; middle ring 29^2 - 21^2 = 400 and core
    // 20^2 = 400. Rows are scanned from the top, so the ring is met first.
    FillRig rig;
    rig.square(40);
    rig.square(29);
    rig.square(20);
    rig.st.palcolors[1] = 1001;
    rig.st.palcolors[2] = 1002;
    rig.st.palcolors[3] = 1003;
    rig.st.palcolors[4] = 1004;
    fillRegions(rig.ctx);
    EXPECT_EQ(rig.at(35, 0), 1001u);
    EXPECT_EQ(rig.at(25, 0), 1002u);
    EXPECT_EQ(rig.at(0, 0), 1003u);
}

TEST(RegionFilling, EmptyFirstSlotKeepsTheFirstColours) {
    FillRig withPalette(PictureMode::single, {}, 8);
    FillRig without(PictureMode::single, {}, 8);
    for (FillRig* rig : {&withPalette, &without}) {
        rig->square(40);
        rig->square(25);
    }
    withPalette.st.palcolors[1] = 0;
    withPalette.st.palcolors[2] = 255;
    without.st.tcolor2 = 0;
    fillRegions(withPalette.ctx);
    fillRegions(without.ctx);
    EXPECT_EQ(withPalette.surface.pixels(), without.surface.pixels());
}

TEST(RegionFilling, UnusablePaletteSlotKeepsThePrecedingFillColourAndFinishes) {
    // Pure white in a palette would make the fill repeat for ever; it counts
    // as no colour, like an unknown code, so the preceding brush paints.
    FillRig firstPass(PictureMode::single, {}, 4);
    FillRig recoloured(PictureMode::single, {}, 4);
    for (FillRig* rig : {&firstPass, &recoloured}) {
        rig->square(40);
        rig->square(25);
        rig->square(10);
    }
    firstPass.st.palcolors[1] = 0;
    fillRegions(firstPass.ctx);
    const auto lastFirstPassColour = static_cast<Colour>(firstPass.st.fillColour);

    recoloured.st.palcolors[1] = 16777215;
    recoloured.st.palcolors[2] = -12;
    recoloured.st.palcolors[3] = 255;
    fillRegions(recoloured.ctx);
    EXPECT_EQ(recoloured.at(30, 0), lastFirstPassColour);
    EXPECT_EQ(recoloured.at(15, 0), lastFirstPassColour);
    EXPECT_EQ(recoloured.at(0, 0), 255u);
    EXPECT_EQ(testing_support::countColour(recoloured.surface, kWhite), 0);
}

TEST(RegionFilling, ColourTwoIsLeftForALaterPixelExceptInTheDisplaysPattern) {
    // The first white pixel scanned (the outer region, row 39 above the
    // centre, centre column) draws 2.
    for (const PictureMode mode : {PictureMode::single, PictureMode::pattern}) {
        FillRig rig(mode, {uniformFor(2, 16777215.0)}, 3);
        rig.st.tcolor2 = 0;
        rig.square(40);
        rig.square(25);
        fillRegions(rig.ctx);
        if (mode == PictureMode::single) {
            EXPECT_NE(rig.at(30, 0), 2u);
            EXPECT_NE(rig.at(30, 0), kWhite);
        } else {
            EXPECT_EQ(rig.at(30, 0), 2u);
        }
    }
    FillRig dialogPattern(PictureMode::pattern, {uniformFor(2, 16777215.0)}, 3);
    dialogPattern.options.fillColourTwoInPattern = false;
    dialogPattern.st.tcolor2 = 0;
    dialogPattern.square(40);
    fillRegions(dialogPattern.ctx);
    EXPECT_NE(dialogPattern.at(30, 0), 2u);
}

TEST(RegionFilling, MoreThanAThousandRegionColoursAreAllRecorded) {
    // A grid with a line every third pixel: 66 x 66 cells of 2 x 2 pixels in
    // the scanned quarter of a shape of size 400, over 2000 classes. A cell
    // off the diagonal has its mirror image in the quarter too (area 8), a
    // diagonal cell does not (area 4); among equal areas the palette goes to
    // the classes in the order first met, so to the top row of cells.
    FillRig rig(PictureMode::single, {}, 12);
    rig.surface.resize(440, 440);
    rig.surface.setBackground(kWhite);
    rig.ctx.width = rig.ctx.height = 440;
    rig.ctx.cx = rig.ctx.cy = 220;
    rig.ctx.s = 400;
    rig.ctx.h = 200;
    for (int k = -66; k <= 66; ++k) {
        rig.surface.line(220 + 3 * k, 21, 220 + 3 * k, 420, kBorder);
        rig.surface.line(21, 220 + 3 * k, 420, 220 + 3 * k, kBorder);
    }
    rig.surface.box(21, 21, 419, 419, kBorder);
    for (int n = 1; n <= 64; ++n) rig.st.palcolors[static_cast<std::size_t>(n)] = 5000 + n;
    fillRegions(rig.ctx);
    EXPECT_GT(rig.st.regionCount, 2000);
    auto cell = [&](int row, int column) {
        return rig.surface.pixelAt(220 + 1 + 3 * column, 220 - 197 + 3 * row);
    };
    for (int c = 0; c < 64; ++c) EXPECT_EQ(cell(0, c), 5001u + c) << c;
    for (const Colour rest : {cell(0, 64), cell(0, 65), cell(1, 0)}) {
        EXPECT_TRUE(rest < 5001u || rest > 5064u) << rest;
    }
    EXPECT_TRUE(hasSquareSymmetry(rig.surface, 220, 220, 219));
}

TEST(RegionFilling, BoundedBackgroundPassPaintsWhatTheWholeSurfaceFillPaints) {
    // An outline with an opening in the outer ring and a cross left of it.
    auto draw = [](FillRig& rig) {
        rig.square(40);
        rig.square(22);
        rig.surface.setPixelAt(100, 60, kWhite);
        rig.surface.setPixelAt(140, 100, kWhite);
        rig.surface.line(20, 100, 50, 100, kLightGrey);
        rig.st.palcolors[1] = 255;
    };
    FillRig whole(PictureMode::single, {}, 6);
    FillRig bounded(PictureMode::single, {}, 6);
    FillRig inside(PictureMode::single, {}, 6);
    draw(whole);
    draw(bounded);
    draw(inside);
    bounded.ctx.boundedBackground = true;
    inside.ctx.boundedBackground = true;
    inside.ctx.paintOutside = false;
    fillRegions(whole.ctx);
    fillRegions(bounded.ctx);
    fillRegions(inside.ctx);
    EXPECT_EQ(whole.surface.pixels(), bounded.surface.pixels());
    for (int y = 100 - 43; y <= 100 + 43; ++y) {
        for (int x = 100 - 43; x <= 100 + 43; ++x) {
            ASSERT_EQ(inside.surface.pixelAt(x, y), whole.surface.pixelAt(x, y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(whole.at(30, 0), kBorder);  // the open ring took the background
    EXPECT_EQ(whole.at(0, 0), 255u);
}

TEST(RegionFilling, OpenOutlineLetsTheBackgroundIntoTheShape) {
    FillRig rig;
    rig.square(25);
    rig.surface.setPixelAt(100, 75, kWhite);  // gaps in every side
    rig.surface.setPixelAt(100, 125, kWhite);
    rig.surface.setPixelAt(75, 100, kWhite);
    rig.surface.setPixelAt(125, 100, kWhite);
    fillRegions(rig.ctx);
    EXPECT_EQ(testing_support::countColour(rig.surface, kBorder), 200 * 200);
}

}  // namespace
}  // namespace plorvane
