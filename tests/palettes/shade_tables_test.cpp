#include "palettes/shade_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace plorvane {
namespace {

TEST(ShadeTables, KnownEntries) {
    struct Case {
        int code, entry;
        Colour expected;
    };
    const Case cases[] = {
        {kShadeBlue, 12, 16711680},                  // 0, 0, 255
        {kShadeGrey, 20, 3881787},                   // 59, 59, 59
        {kShadeBrown, 13, 33023},                    // 255, 128, 0
        {kShadeBlue, 1, packColour(187, 187, 255)},  // lightest entry
        {kShadeRed, 20, packColour(119, 0, 0)},      // darkest entry
        {kShadeGreen, 6, packColour(102, 255, 102)},
        {kShadePurple, 13, packColour(238, 0, 238)},
        {kShadeYellow, 11, packColour(255, 255, 17)},
        {kShadeBrown, 1, packColour(255, 230, 204)},
        {kShadeGrey, 1, packColour(221, 221, 221)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shadeColour(c.code, c.entry), c.expected) << "code " << c.code << " entry " << c.entry;
    }
}

TEST(ShadeTables, OutOfRangeGivesNoColour) {
    const std::array<std::array<int, 2>, 6> bad = {{{0, 1}, {-8, 1}, {1, 5}, {-1, 0}, {-1, 21}, {-4, -3}}};
    for (const auto& [code, entry] : bad) {
        EXPECT_EQ(shadeColour(code, entry), kOffSurface) << code << " " << entry;
    }
}

// The families are built from a few regular ramps. Each table is compared,
// entry by entry, with its ramp computed here independently, so a mistyped
// value anywhere in the tables shows up.
struct Rgb {
    int r, g, b;
};

// 255 - 17 * k, used by the dark halves and the light halves of several families.
int step17(int from, int k) { return from - 17 * k; }

// The grey ramp and the brown green channel go down by 9 and 8 in turn.
int nineEight(int from, int k) { return from - 9 * ((k + 1) / 2) - 8 * (k / 2); }

Rgb expectedShade(int code, int entry) {
    const int k = entry - 1;
    const bool light = entry <= 12;
    const int fade = light ? step17(187, k) : 0;       // the pale channels of the light half
    const int full = light ? 255 : step17(255, entry - 12);  // the saturated channel
    switch (code) {
        case kShadeBlue: return {fade, fade, full};
        case kShadeRed: return {full, fade, fade};
        case kShadePurple: return {full, fade, full};
        case kShadeYellow: return {full, full, fade};
        case kShadeGreen: {
            // Starts at 204 and leaves out 119 between entries 5 and 6.
            const int pale = !light ? 0 : (entry <= 5 ? step17(204, k) : step17(204, entry));
            return {pale, full, pale};
        }
        case kShadeBrown: {
            const int r = entry <= 13 ? 255 : step17(255, entry - 13);
            const int b = entry <= 13 ? step17(204, k) : 0;
            return {r, nineEight(230, k), b};
        }
        case kShadeGrey: {
            const int v = nineEight(221, k);
            return {v, v, v};
        }
    }
    return {-1, -1, -1};
}

TEST(ShadeTables, EveryEntryFollowsItsFamilyRamp) {
    for (int code = kShadeFamilyFirst; code >= kShadeFamilyLast; --code) {
        Colour previous = 0;
        for (int entry = 1; entry <= kShadeEntries; ++entry) {
            const Rgb e = expectedShade(code, entry);
            const Colour c = shadeColour(code, entry);
            SCOPED_TRACE("code " + std::to_string(code) + " entry " + std::to_string(entry));
            EXPECT_EQ(redOf(c), e.r);
            EXPECT_EQ(greenOf(c), e.g);
            EXPECT_EQ(blueOf(c), e.b);
            // Light to dark: no channel grows from one entry to the next, and
            // each entry differs from the one before.
            if (entry > 1) {
                EXPECT_LE(redOf(c), redOf(previous));
                EXPECT_LE(greenOf(c), greenOf(previous));
                EXPECT_LE(blueOf(c), blueOf(previous));
                EXPECT_NE(c, previous);
            }
            previous = c;
        }
    }
}

TEST(ShadeTables, FamilyCodes) {
    EXPECT_TRUE(isShadeFamilyCode(-1));
    EXPECT_TRUE(isShadeFamilyCode(-7));
    EXPECT_FALSE(isShadeFamilyCode(0));
    EXPECT_FALSE(isShadeFamilyCode(-8));
    EXPECT_FALSE(isShadeFamilyCode(1));
}

}  // namespace
}  // namespace plorvane
