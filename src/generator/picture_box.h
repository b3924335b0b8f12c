#pragma once
// The picture box `Picture1`: the generator captures the finished shape into
// it, and the display moves it across the screen as a sprite.

#include "drawing/colour.h"
#include "drawing/surface.h"

namespace plorvane {

struct PictureBox {
    // The box's drawing area; after a capture it holds the persistent picture,
    // (s + 2) x (s + 2) pixels with the shape at (1, 1).
    Surface image;
    // Whether `image` is a persistent picture (a capture sets it; the capture's
    // start and the tiling empty it).
    bool hasPicture = false;
    // Background colour: the frame of one pixel around a captured shape.
    // Black, the window-frame colour of the standard colour scheme.
    Colour backgroundColour = kBlack;
    // Place of the top-left corner on the form (fractional values are made
    // whole with toPixel when the box is shown) and visibility. The generator
    // never changes these; the form places and shows the box.
    double left = 0;
    double top = 0;
    bool visible = false;
};

}  // namespace plorvane
