#pragma once
// The shade pages of the palette editor: the seven colour families with
// their menu entries and prompts, and the 20 shades of a family drawn as
// boxes that wrap at the page's width.

#include <array>
#include <optional>

#include "drawing/surface.h"

namespace plorvane {

struct ShadeFamily {
    int code;                 // shade family code, -1 blue ... -7 grey
    const char* entry;        // caption of its menu entry
    const char* prompt;       // caption of its prompt label
    int promptWidth;          // width of the prompt label, twips
};

// Blue, red, green, purple, yellow, brown (the entries of "Choose color",
// in its order), then grey (the first entry of "Choose non-color").
extern const std::array<ShadeFamily, 7> kShadeFamilies;

// A shade box: filled from (left, top) to (left + 81, top + 33), both
// corners included.
struct ShadeBox {
    int entry = 0;  // 1 to 20
    int left = 0;
    int top = 0;
};

// Where the 20 boxes stand on a page `width` pixels wide: from (8, 66), one
// every 104 pixels, a new row 66 pixels lower when the next box would end
// past the page's width (rows of 7 at 800 pixels, 9 at 1024).
std::array<ShadeBox, 20> shadeBoxes(int width);

// Draws the family's 20 shades.
void drawShadePage(Surface& surface, int code);

// The shade entry whose box holds the point on a page `width` pixels wide;
// nothing for a point between or outside the boxes.
std::optional<int> shadeAt(int x, int y, int width);

// The keyboard's mark around shade `entry`'s box: a ring two pixels wide,
// three pixels clear of the box, in the white gap between the boxes (drawn
// in the page's white, it takes the mark away again).
void drawShadeMark(Surface& surface, int entry, Colour colour);

}  // namespace plorvane
