#pragma once
// The shade pages of the palette editor: the seven colour families with
// their menu entries and prompts, and the 20 shades of a family drawn as
// boxes that wrap at the page's width. The boxes and the keyboard's ring
// are laid out in pixels of the standard density and drawn at the form's
// (page_density.h): twice as large, and twice as far apart, at 192 dots
// per inch.

#include <array>
#include <optional>

#include "drawing/surface.h"
#include "palettes/page_density.h"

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

// A shade box in screen pixels: filled from (left, top) to (right,
// bottom), both corners included; at the standard density right is
// left + 81 and bottom top + 33.
struct ShadeBox {
    int entry = 0;  // 1 to 20
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where the 20 boxes stand on a page `width` pixels wide at `dpi`: at the
// standard density from (8, 66), one every 104 pixels, a new row 66 pixels
// lower when the next box would end past the page's width (rows of 7 at
// 800 pixels, 9 at 1024; at 192 dots per inch, rows of 7 at 1600 pixels).
std::array<ShadeBox, 20> shadeBoxes(int width, int dpi = kStandardDpi);

// Draws the family's 20 shades at `dpi`.
void drawShadePage(Surface& surface, int code, int dpi = kStandardDpi);

// The shade entry whose box holds the point on a page `width` pixels wide
// at `dpi`; nothing for a point between or outside the boxes.
std::optional<int> shadeAt(int x, int y, int width, int dpi = kStandardDpi);

// The keyboard's mark around shade `entry`'s box: a ring two pixels wide,
// three pixels clear of the box at the standard density (four wide and six
// clear at 192 dots per inch), in the white gap between the boxes (drawn
// in the page's white, it takes the mark away again).
void drawShadeMark(Surface& surface, int entry, Colour colour, int dpi = kStandardDpi);

}  // namespace plorvane
