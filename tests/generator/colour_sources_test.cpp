/*
 * Tests the generator's colour choices. drawRegionColour keeps a row list in usedColours and
 * usedCount and refuses a colour already in the current row; with tcolor 0 it uses thirteen
 * console colours, and any other value draws from the full colour range. resolvePaletteSlot turns
 * a palette value into a colour, drawing afresh for each shade code. pickRandomPalette fills
 * palcolors from a randomly chosen listed palette file. When the listed file no longer exists,
 * makeshape2 ends without drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "generator/generator_context.h"
#include "generator_test_support.h"
#include "palettes/shade_tables.h"

namespace plorvane {
namespace {

using generator_detail::drawRegionColour;
using generator_detail::PictureContext;
using generator_detail::pickRandomPalette;
using generator_detail::resolvePaletteSlot;
using testing_support::ScriptedRandom;
using testing_support::uniformFor;

// The scripted uniforms are built with uniformFor against this range, so each draw comes out as
// the given colour number, as the expectations below show.
constexpr double kTrueColours = 16777215.0;

// A picture context with nothing drawn, for the colour operations.
struct ColourRig {
    explicit ColourRig(double tcolor, std::vector<double> script = {}, std::uint64_t seed = 1)
        : random(std::move(script), seed),
          ctx{st, surface, random, options, work, PictureMode::single} {
        st.tcolor = tcolor;
        // The row list is read from index 1: the tests look at usedColours[1] and usedColours[13].
        st.usedColours.assign(1001, 0);
    }
    GeneratorState st;
    Surface surface{10, 10};
    ScriptedRandom random;
    GeneratorOptions options;
    GeneratorWorkspace work;
    PictureContext ctx;
};

TEST(RegionColourDraw, BasicModeGivesThirteenDifferentColoursPerRowAndNeverBlackGreyOrWhite) {
    ColourRig rig(0, {}, 17);
    std::set<Colour> allowed;
    // Console colours 1 to 14 without 7 are thirteen colours, so a row of thirteen draws has to
    // use each one once.
    for (int i = 1; i <= 14; ++i) {
        if (i != 7) allowed.insert(consoleColour(i));
    }
    for (int row = 0; row < 50; ++row) {
        // Setting usedCount back to zero starts a new row.
        rig.st.usedCount = 0;
        std::set<Colour> seen;
        for (int n = 0; n < 30; ++n) {
            const Colour c = drawRegionColour(rig.ctx);
            ASSERT_TRUE(allowed.count(c)) << c;
            // Only the first thirteen draws must differ; after that the row list starts over.
            if (n < 13) {
                EXPECT_TRUE(seen.insert(c).second) << "colour repeated in a row: " << c;
            }
        }
        EXPECT_EQ(seen.size(), 13u);
    }
}

TEST(RegionColourDraw, BasicModeRestartsTheRowListAfterThirteen) {
    ColourRig rig(0);
    for (int i = 0; i < 13; ++i) drawRegionColour(rig.ctx);
    EXPECT_EQ(rig.st.usedCount, 13);
    // Entry 13 holds the thirteenth colour drawn, the last one before the restart.
    const Colour last = static_cast<Colour>(rig.st.usedColours[13]);
    // The 14th is bound only by the test against the last candidate.
    const Colour next = drawRegionColour(rig.ctx);
    // The fourteenth draw opens a new row list holding only itself.
    EXPECT_EQ(rig.st.usedCount, 1);
    EXPECT_NE(next, last);
}

TEST(RegionColourDraw, TrueColourRejectsTheLastCandidateBorderGreyAndWhiteButAcceptsTwo) {
    // Traced: 5 equals lastColour and is refused, the next four draws are refused as the test's
    // name says, and 2 is taken. pending() at 0 shows that all six scripted draws were used, and 2
    // is recorded as lastColour and as the first entry of the row.
    ColourRig rig(1, {uniformFor(5, kTrueColours), uniformFor(1, kTrueColours),
                      uniformFor(1, kTrueColours), uniformFor(12632256, kTrueColours),
                      uniformFor(16777215, kTrueColours), uniformFor(2, kTrueColours)});
    rig.st.lastColour = 5;
    EXPECT_EQ(drawRegionColour(rig.ctx), 2u);
    EXPECT_EQ(rig.random.pending(), 0u);
    EXPECT_EQ(rig.st.lastColour, 2);
    EXPECT_EQ(rig.st.usedCount, 1);
    EXPECT_EQ(rig.st.usedColours[1], 2);
}

TEST(RegionColourDraw, TrueColourAvoidsRepeatsWithinARowOnly) {
    ColourRig rig(1, {uniformFor(100, kTrueColours), uniformFor(200, kTrueColours),
                      uniformFor(100, kTrueColours), uniformFor(300, kTrueColours),
                      uniformFor(100, kTrueColours)});
    EXPECT_EQ(drawRegionColour(rig.ctx), 100u);
    EXPECT_EQ(drawRegionColour(rig.ctx), 200u);
    // 100 is drawn again and refused, so the script moves on to 300.
    EXPECT_EQ(drawRegionColour(rig.ctx), 300u);  // 100 is in the row list
    rig.st.usedCount = 0;                          // next row
    // In the new row the list is empty, so the last scripted 100 is accepted.
    EXPECT_EQ(drawRegionColour(rig.ctx), 100u);
}

TEST(RegionColourDraw, AnyColourModeOtherThanZeroIsTrueColour) {
    // tcolor 5 behaves exactly as tcolor 1.
    ColourRig rig(5, {uniformFor(123456, kTrueColours)});
    EXPECT_EQ(drawRegionColour(rig.ctx), 123456u);
}

TEST(PaletteSlotResolution, ColoursShadeCodesAndUnusableValues) {
    // The two scripted draws pick shades 12 and 20 of 20 for the shade codes -1 and -7. Values
    // from 0 up to 16777213 are returned unchanged, while 16777215, anything above it, and -8 give
    // no colour.
    ColourRig rig(1, {uniformFor(12, 20), uniformFor(20, 20)});
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, -1), std::optional<Colour>(16711680u));
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, -7), std::optional<Colour>(3881787u));
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, 255), std::optional<Colour>(255u));
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, 2), std::optional<Colour>(2u));
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, 16777213), std::optional<Colour>(16777213u));
    // Pure white would never read as coloured, and above it is no colour.
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, 16777215), std::nullopt);
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, 16777216), std::nullopt);
    EXPECT_EQ(resolvePaletteSlot(rig.ctx, -8), std::nullopt);
    // Only the two shade codes drew.
    EXPECT_EQ(rig.random.draws, 2);  // only the shade codes draw
}

TEST(PaletteSlotResolution, EachShadeCodeUseDrawsAfresh) {
    ColourRig rig(1, {}, 5);
    std::set<Colour> greens;
    // Forty uses of -3 give more than five distinct colours, so each use draws again instead of
    // reusing one pick. Every result must be one of shadeColour(-3, 1..20).
    for (int i = 0; i < 40; ++i) greens.insert(*resolvePaletteSlot(rig.ctx, -3));
    EXPECT_GT(greens.size(), 5u);
    for (const Colour c : greens) {
        bool found = false;
        for (int e = 1; e <= 20; ++e) found = found || shadeColour(-3, e) == c;
        EXPECT_TRUE(found) << c;
    }
}

class RandomPalettePick : public ::testing::Test {
protected:
    // Each test gets its own folder, which TearDown removes.
    void SetUp() override { host.folder = testing_support::freshFolder("pick"); }
    void TearDown() override { std::filesystem::remove_all(host.folder); }

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(host.folder / name, std::ios::binary) << text;
        // The list is rebuilt after each write, so the host sees every file written so far.
        host.entries = listPaletteFiles(host.folder);
    }

    testing_support::RecordingHost host;
    GeneratorState st;
};

// With no listed file, the pick still succeeds but leaves the palette as it was and draws nothing.
TEST_F(RandomPalettePick, NoListedFileKeepsThePalette) {
    st.palcolors[1] = 77;
    ScriptedRandom random;
    EXPECT_TRUE(pickRandomPalette(st, random, host));
    EXPECT_EQ(st.palcolors[1], 77);
    EXPECT_EQ(random.draws, 0);
}

TEST_F(RandomPalettePick, OneFileIsReadEveryTime) {
    std::string text = "255\r\n65280\r\n16711680\r\n";
    // Slots 1 to 64 are 255, 65280, 16711680 and then sixty-one zeros; a 65th value, 4, follows,
    // and numcolors ends at 4.
    for (int i = 4; i <= 64; ++i) text += "0\r\n";
    text += "4\r\n";
    writeFile("three.palette", text);
    // With a single file, even a draw near 1 chooses that file.
    ScriptedRandom random({0.999});
    EXPECT_TRUE(pickRandomPalette(st, random, host));
    EXPECT_EQ(st.palcolors[1], 255);
    EXPECT_EQ(st.palcolors[3], 16711680);
    EXPECT_EQ(st.palcolors[4], 0);
    EXPECT_EQ(st.numcolors, 4);
    EXPECT_EQ(st.numsquare, 4);
}

TEST_F(RandomPalettePick, EmptyFileGivesAnEmptyPaletteAndKeepsTheCount) {
    st.palcolors[1] = 255;
    st.numcolors = 9;
    // An empty file sets slot 1 to 0 but gives no value for numcolors, which keeps its 9.
    writeFile("empty.palette", "");
    ScriptedRandom random;
    EXPECT_TRUE(pickRandomPalette(st, random, host));
    EXPECT_EQ(st.palcolors[1], 0);
    EXPECT_EQ(st.numcolors, 9);
    EXPECT_EQ(st.numsquare, 1);
}

TEST_F(RandomPalettePick, ShortFileRepeatsItsLastValueToSlot64) {
    std::string text;
    // The file holds 1000 to 9000 and then 255. Slots 10 to 64 repeat the 255, and slot 65 stays
    // 0.
    for (int i = 1; i <= 9; ++i) text += std::to_string(1000 * i) + "\r\n";
    text += "255\r\n";
    writeFile("ten.palette", text);
    ScriptedRandom random;
    EXPECT_TRUE(pickRandomPalette(st, random, host));
    EXPECT_EQ(st.palcolors[9], 9000);
    for (int i = 10; i <= 64; ++i) EXPECT_EQ(st.palcolors[i], 255) << i;
    EXPECT_EQ(st.palcolors[65], 0);
    EXPECT_EQ(st.numsquare, 65);
}

TEST_F(RandomPalettePick, EveryListedFileCanBeChosen) {
    writeFile("a.palette", "1\r\n");
    writeFile("b.palette", "2\r\n");
    writeFile("c.palette", "3\r\n");
    ASSERT_EQ(host.entries.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        // (r + 0.5) / 3 gives 0.167, 0.5 and 0.833, the middles of the three thirds, which choose
        // a, b and c in listing order.
        ScriptedRandom random({(r + 0.5) / 3.0});
        ASSERT_TRUE(pickRandomPalette(st, random, host));
        EXPECT_EQ(st.palcolors[1], r + 1);
    }
}

TEST_F(RandomPalettePick, FileDeletedAfterListingEndsThePictureUntouched) {
    writeFile("gone.palette", "255\r\n");
    // The file is listed and then removed, so the list names a file that no longer exists.
    std::filesystem::remove(host.folder / "gone.palette");
    Surface surface(320, 240, kBlack);
    PictureBox picture;
    SeededRandom random(3);
    ShapeGenerator generator(surface, picture, host, random);
    // upalette 1 sends makeshape2 to the listed palette file, and slot 1 is set to 99 so any
    // change to it would show.
    generator.state().upalette = 1;
    generator.state().palcolors[1] = 99;
    generator.makeshape2();
    // Nothing reached the host, every pixel is still black, slot 1 keeps its 99, and bbmv stays 0.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(testing_support::countColour(surface, kBlack), 320 * 240);
    EXPECT_EQ(generator.state().palcolors[1], 99);
    EXPECT_EQ(generator.state().bbmv, 0);
}

}  // namespace
}  // namespace plorvane
