// The swatch page: its cells' places, and its pixels for a small palette.

#include "palettes/swatch_display.h"

#include <gtest/gtest.h>

#include "drawing/bitmap_font.h"
#include "editor_fixture.h"

namespace plorvane {
namespace {

using testing::EditorRig;

TEST(SwatchDisplay, CellsWrapAtTheWidthAndStopBelowTheHeight) {
    struct Case {
        int width, height, count;
        std::size_t cells;
        int perRow;
        int lastY;
    };
    for (const Case& c : std::vector<Case>{
             {800, 600, 64, 64, 8, 56 + 7 * 48},   // 8 rows of 8
             {640, 487, 64, 54, 6, 56 + 8 * 48},   // rows of 6 (a seventh, 608 to 662, would be cut); nine rows
             {1024, 768, 64, 64, 10, 56 + 6 * 48},  // an eleventh cell (1008 to 1062) would be cut
             {1062, 768, 11, 11, 10, 56 + 48},     // its outline would end on column 1062, outside
             {1063, 768, 11, 11, 11, 56},          // it ends on the last column: whole
             {1280, 720, 64, 64, 13, 56 + 4 * 48},
             {1920, 1080, 64, 64, 19, 56 + 3 * 48},
             {800, 600, 0, 0, 0, 0},
         }) {
        const std::vector<SwatchCell> cells = swatchCells(c.count, c.width, c.height);
        ASSERT_EQ(cells.size(), c.cells) << c.width;
        if (cells.empty()) continue;
        EXPECT_EQ(cells.back().y, c.lastY) << c.width;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].slot, static_cast<int>(i) + 1);
            EXPECT_EQ(cells[i].x, 8 + 100 * (static_cast<int>(i) % c.perRow)) << c.width << " slot " << i + 1;
            EXPECT_LT(cells[i].x + 54, c.width) << c.width << " slot " << i + 1;  // every cell whole
        }
    }
}

TEST(SwatchDisplay, SlotNumbersAndFamilyLabelsFitTheirCells) {
    for (int slot = 1; slot <= kPaletteSlots; ++slot) {
        // From x + 2, ending before the narrowest family label (x + 21).
        EXPECT_LT(2 + BitmapFontPrinter::textWidth(slotNumberText(slot)), 21) << slot;
    }
    for (std::int32_t code = -1; code >= -7; --code) {
        const std::optional<FamilyLabel> label = familyLabel(code);
        ASSERT_TRUE(label);
        EXPECT_LE(label->offset + BitmapFontPrinter::textWidth(label->text), 54) << label->text;
    }
    EXPECT_FALSE(familyLabel(-8));
    EXPECT_FALSE(familyLabel(0));
}

// Cells at x = 8, 108, 208, ... on row y = 56; colour boxes from x + 32 to
// x + 52, outlines from (x, 54) to (x + 54, 78).
TEST(SwatchDisplay, PixelsOfASmallPalette) {
    EditorRig rig(800, 600);
    constexpr std::int32_t green = 65280;
    rig.setPalette({green, -3, 16777216, -9, 16777213}, 5);
    ASSERT_TRUE(rig.enterEditor());
    ASSERT_EQ(rig.numcolors, 6);   // one empty slot shown after the five
    ASSERT_EQ(rig.numsquare, 6);   // and selected
    const Surface& s = rig.surface;
    const Colour ink = consoleColour(0);
    const Colour lightRed = consoleColour(12);

    // Slot 1: "(1):" from (10, 59), the colour box, the black outline.
    EXPECT_EQ(s.pixelAt(10, 59), kWhite);
    EXPECT_EQ(s.pixelAt(11, 59), ink);
    EXPECT_EQ(s.pixelAt(10, 60), ink);
    EXPECT_EQ(s.pixelAt(13, 60), ink);   // the "1"
    for (const auto& [x, y] : {std::pair{40, 56}, std::pair{60, 76}, std::pair{50, 66}}) {
        EXPECT_EQ(s.pixelAt(x, y), static_cast<Colour>(green)) << x << "," << y;
    }
    EXPECT_EQ(s.pixelAt(39, 66), kWhite);
    EXPECT_EQ(s.pixelAt(61, 66), kWhite);
    for (const auto& [x, y] : {std::pair{8, 54}, std::pair{62, 54}, std::pair{8, 78}, std::pair{62, 78},
                              std::pair{35, 54}, std::pair{8, 66}}) {
        EXPECT_EQ(s.pixelAt(x, y), ink) << x << "," << y;
    }

    // Slot 2, code -3: "GRN" from (129, 59) and no colour box.
    EXPECT_EQ(s.pixelAt(129, 59), kWhite);
    EXPECT_EQ(s.pixelAt(130, 59), ink);
    EXPECT_EQ(s.pixelAt(129, 60), ink);
    EXPECT_EQ(s.pixelAt(155, 66), kWhite);
    EXPECT_EQ(s.pixelAt(160, 76), kWhite);

    // Slot 3 holds a value above 16777215 and slot 4 the code -9: numbers only.
    for (const int x : {208, 308}) {
        EXPECT_EQ(s.pixelAt(x + 2, 60), ink) << x;  // the "("
        for (int bx = x + 21; bx <= x + 52; ++bx) {
            for (int by = 56; by <= 76; ++by) ASSERT_EQ(s.pixelAt(bx, by), kWhite) << bx << "," << by;
        }
        EXPECT_EQ(s.pixelAt(x, 54), ink);
    }

    // Slot 5, "White": a near-white box, not the pure white of an empty slot.
    EXPECT_EQ(s.pixelAt(408 + 42, 66), 16777213u);

    // Slot 6: the empty, selected slot: a bright white box in a light-red outline.
    EXPECT_EQ(s.pixelAt(508 + 42, 66), kWhite);
    EXPECT_EQ(s.pixelAt(508, 54), lightRed);
    EXPECT_EQ(s.pixelAt(562, 78), lightRed);
    EXPECT_EQ(s.pixelAt(608, 54), kWhite);  // no seventh cell

    // Selecting slot 2 draws over the page: the old outline turns black.
    rig.pressSwatch(2);
    EXPECT_EQ(s.pixelAt(108, 54), lightRed);
    EXPECT_EQ(s.pixelAt(508, 54), ink);
    EXPECT_EQ(s.pixelAt(8, 54), ink);
}

}  // namespace
}  // namespace plorvane
