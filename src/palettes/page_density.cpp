#include "palettes/page_density.h"

#include "drawing/bitmap_font.h"

namespace plorvane {

void fillBox(Surface& surface, const PixelBox& box, Colour colour) {
    if (box.right < box.left || box.bottom < box.top) return;
    surface.filledBox(box.left, box.top, box.right, box.bottom, colour);
}

void frameBox(Surface& surface, const PixelBox& box, int width, Colour colour) {
    for (int inset = 0; inset < width; ++inset) {
        const PixelBox ring{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
        if (ring.right < ring.left || ring.bottom < ring.top) return;
        surface.box(ring.left, ring.top, ring.right, ring.bottom, colour);
    }
}

void printText(Surface& surface, const PageDensity& density, int left, int top, std::string_view text,
               Colour colour) {
    // Each pixel of a glyph is a box of the standard density scaled, so the
    // glyphs' strokes stay joined and evenly spaced at a density that is not
    // a whole multiple of the standard one.
    BitmapFontPrinter::forEachPixel(text, [&](int column, int row) {
        fillBox(surface, density.box(left + column, top + row, left + column, top + row), colour);
    });
}

}  // namespace plorvane
