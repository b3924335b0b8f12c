#pragma once
// The swatch page: the palette as a grid of numbered cells, one per shown
// slot, the selected slot outlined in light red. At the standard density
// the grid starts at (8, 56) with one cell every 100 pixels and a new row
// every 48 pixels when a cell would not fit whole in the page's width; it
// stops at the first row that starts below the page. At another density
// the grid is that one scaled (page_density.h): at 192 dots per inch every
// place and size is doubled, and a page twice as wide and high holds the
// same rows.

#include <optional>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "palettes/page_density.h"
#include "palettes/palette_operations.h"

namespace plorvane {

// Where the cell of a slot stands on the page, in screen pixels. At the
// standard density its outline runs from (x, y - 2) to (x + 54, y + 22),
// its colour box from (x + 32, y) to (x + 52, y + 20).
struct SwatchCell {
    int slot = 0;
    int x = 0;
    int y = 0;
    PixelBox outline;    // the outline's outer edge
    PixelBox colourBox;
};

// The cells of slots 1 to `count` that fit on a page of this size, at `dpi`.
std::vector<SwatchCell> swatchCells(int count, int width, int height, int dpi = kStandardDpi);

// The shown slot whose outline holds the point; nothing when none does.
std::optional<int> swatchAt(int x, int y, int count, int width, int height, int dpi = kStandardDpi);

// The slot number text, "(1):" for slot 1.
std::string slotNumberText(int slot);

// The text a shade family code shows in place of a colour box ("BL" for
// -1 ... "GRY" for -7) and its offset from the cell's left at the standard
// density; nothing for any other value.
struct FamilyLabel {
    const char* text;
    int offset;
};
std::optional<FamilyLabel> familyLabel(std::int32_t value);

// Keeps the count in step with the palette: when none of the shown slots is
// empty and fewer than 64 are shown, one more (empty) slot is shown. The
// count is first kept in 0 to 64.
void keepSlotCount(PaletteState& p);

// Draws the cells of the shown slots: the number text in `ink`, then a box
// in the slot's colour (bright white when empty), or the family label of a
// shade code, or for any other value (below -7 or above 16777215) nothing;
// then the black outline, and the light-red one for the selected slot.
// Draws over what is there: drawn again after the selection moved, the old
// selection's outline turns black. Text, boxes and outlines at `dpi`: the
// outlines a pixel wide at the standard density, two at 192.
void drawSwatches(Surface& surface, const PaletteState& p, Colour ink, int dpi = kStandardDpi);

}  // namespace plorvane
