// The built-in font: exact pixels, clipping at the surface's edges, and a
// distinct glyph for every character it holds.

#include "drawing/bitmap_font.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace plorvane {
namespace {

// The pixels of a surface as rows of '#' (colour c) and '.' (anything else).
std::vector<std::string> picture(const Surface& s, Colour c) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.height(); ++y) {
        std::string row;
        for (int x = 0; x < s.width(); ++x) row += s.pixelAt(x, y) == c ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> printed(std::string_view text, int width, int height, double x = 1, double y = 1) {
    Surface s(width, height, kWhite);
    BitmapFontPrinter printer;
    printer.print(s, x, y, text, 0);
    return picture(s, 0);
}

TEST(BitmapFont, PrintsGlyphsFromTheirTopLeftWithOneColumnBetween) {
    EXPECT_EQ(printed("(1):", 18, 9), (std::vector<std::string>{
                                          "..................",
                                          "..#..#..#.........",
                                          ".#..##...#........",
                                          ".#...#...#.#......",
                                          ".#...#...#........",
                                          ".#...#...#........",
                                          ".#...#...#.#......",
                                          "..#.###.#.........",
                                          "..................",
                                      }));
    EXPECT_EQ(BitmapFontPrinter::textWidth("(1):"), 11);
    EXPECT_EQ(BitmapFontPrinter::textWidth(""), 0);
}

// forEachPixel() names the pixels print() sets, for drawing them larger.
TEST(BitmapFont, ForEachPixelNamesThePixelsPrintSets) {
    for (const std::string_view text : {"(1):", "GRY", "Wq%&", "\xc3\xa9 ~", ""}) {
        const int width = BitmapFontPrinter::textWidth(text);
        Surface named(width + 2, BitmapFontPrinter::kGlyphHeight + 2, kWhite);
        BitmapFontPrinter::forEachPixel(text, [&](int x, int y) {
            EXPECT_EQ(named.pixelAt(x + 1, y + 1), kWhite) << "named twice: " << x << ", " << y;
            named.setPixelAt(x + 1, y + 1, 0);
        });
        EXPECT_EQ(picture(named, 0), printed(text, width + 2, BitmapFontPrinter::kGlyphHeight + 2)) << text;
    }
}

TEST(BitmapFont, ClipsAtTheSurfaceEdges) {
    // Half of an "R" above and left of the surface.
    EXPECT_EQ(printed("R", 4, 4, -2, -3), (std::vector<std::string>{
                                              "##..",
                                              "#...",
                                              ".#..",
                                              "..#.",
                                          }));
    // Far off the surface: nothing, and no long walk.
    EXPECT_EQ(printed("GRY", 4, 4, 1e12, 0), printed("", 4, 4));
    EXPECT_EQ(printed(std::string(100000, 'W'), 4, 4, -1e12, 0), printed("", 4, 4));
}

TEST(BitmapFont, EveryCharacterItHoldsHasItsOwnGlyph) {
    const std::vector<std::string> missing = printed("\x01", 8, 9);
    EXPECT_EQ(missing[1], ".####...");
    EXPECT_EQ(missing[4], ".#..#...");
    EXPECT_EQ(printed("\n", 8, 9), missing);

    std::map<std::vector<std::string>, char> seen;
    int held = 0;
    for (char ch = 32; ch < 127; ++ch) {
        const std::vector<std::string> glyph = printed(std::string(1, ch), 8, 9);
        if (glyph == missing) continue;
        ++held;
        const auto [at, fresh] = seen.emplace(glyph, ch);
        EXPECT_TRUE(fresh) << "'" << ch << "' looks like '" << at->second << "'";
    }
    // Digits, both cases of the letters and the punctuation the program prints.
    EXPECT_GE(held, 10 + 26 + 26 + 10);
    for (const char ch : std::string("0123456789()BLRGNPY:.-")) {
        EXPECT_NE(printed(std::string(1, ch), 8, 9), missing) << ch;
    }
}

}  // namespace
}  // namespace plorvane
