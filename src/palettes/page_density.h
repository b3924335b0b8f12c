#pragma once
// The palette editor's drawn pages (the swatches, the shade boxes, the
// keyboard's ring) at the form's density. Their layout is given in pixels
// of the standard density (96 dots per inch); at another density every
// edge stands where that many pixels take up as much room, rounded as the
// places of the controls are (twipsToPixels), so what touches or clears a
// control at 96 dots per inch touches or clears it alike at any density,
// and everything drawn at 192 is twice its size at 96.

#include <string_view>

#include "drawing/surface.h"
#include "platform/controls.h"

namespace plorvane {

// A box on the page in screen pixels, both corners included.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

class PageDensity {
public:
    explicit PageDensity(int dpi = kStandardDpi) : dpi_(dpi) {}
    int dpi() const { return dpi_; }

    // The column (or row) where one at `standard` of the standard density
    // starts.
    int at(int standard) const { return twipsToPixels(standard * kTwipsPerPixel, dpi_); }
    // The pixels that the box with these corners (both included) covers at
    // the standard density cover at this one.
    PixelBox box(int left, int top, int right, int bottom) const {
        return {at(left), at(top), at(right + 1) - 1, at(bottom + 1) - 1};
    }
    // A line `standard` pixels wide at the standard density, as wide at
    // this one (at least a pixel).
    int lineWidth(int standard) const { return scaledPixels(standard, dpi_); }

private:
    int dpi_;
};

// Paints the box.
void fillBox(Surface& surface, const PixelBox& box, Colour colour);

// Paints a frame `width` pixels wide along the inside of the box's edges.
void frameBox(Surface& surface, const PixelBox& box, int width, Colour colour);

// Prints `text` in the built-in font with its top left at (left, top) of the
// standard density, each pixel of a glyph as large as a pixel of the
// standard density is at `density`.
void printText(Surface& surface, const PageDensity& density, int left, int top, std::string_view text,
               Colour colour);

}  // namespace plorvane
