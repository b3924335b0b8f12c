#pragma once
#include <cstdint>

namespace plorvane {

// A 24-bit colour packed as red + 256 * green + 65536 * blue.
using Colour = std::uint32_t;

constexpr Colour packColour(int red, int green, int blue) {
    return static_cast<Colour>(red) + 256u * static_cast<Colour>(green) +
           65536u * static_cast<Colour>(blue);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFFu); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFFu); }

// Colours with a fixed role in the generator.
constexpr Colour kBlack = 0;
constexpr Colour kBorder = 1;           // outlines and frames; every flood fill stops at it
constexpr Colour kWhite = 16777215;     // a region not painted yet
constexpr Colour kLightGrey = packColour(192, 192, 192);

// What a pixel read returns for a point off the surface: neither black nor white.
constexpr Colour kOffSurface = 0xFFFFFFFFu;

// The classic 16-colour console palette, index 0 to 15.
Colour consoleColour(int index);

}  // namespace plorvane
