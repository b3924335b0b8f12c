#pragma once
// The seven shade families, 20 shades each from light (entry 1) to dark (20).

#include "drawing/colour.h"

namespace plorvane {

constexpr int kShadeEntries = 20;

// The shade family codes, as a palette slot holds them.
constexpr int kShadeBlue = -1;
constexpr int kShadeRed = -2;
constexpr int kShadeGreen = -3;
constexpr int kShadePurple = -4;
constexpr int kShadeYellow = -5;
constexpr int kShadeBrown = -6;
constexpr int kShadeGrey = -7;
constexpr int kShadeFamilyFirst = kShadeBlue;
constexpr int kShadeFamilyLast = kShadeGrey;

constexpr bool isShadeFamilyCode(long long value) {
    return value <= kShadeFamilyFirst && value >= kShadeFamilyLast;
}

// The packed colour of `entry` (1 to 20) of the family with the shade family
// code `code` (-1 blue, -2 red, -3 green, -4 purple, -5 yellow, -6 brown,
// -7 grey). Nothing valid outside those ranges: returns kOffSurface.
Colour shadeColour(int code, int entry);

}  // namespace plorvane
