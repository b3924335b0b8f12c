#pragma once
// A picture told by its parts instead of pixel by pixel: one colour, or one
// small tile repeated from the top left, everywhere; and over it, where
// there is one, a rectangle of a surface at its own place. A form whose
// picture is mostly one colour or a pattern of tiles hands this to a window
// that can put it together where the pixels are shown, so this program
// never holds the whole picture.

#include "drawing/surface.h"

namespace plorvane {

struct ComposedPicture {
    int width = 0;
    int height = 0;
    // Shown everywhere when there is no tile.
    Colour fill = kBlack;
    // Repeated from (0, 0): pixel (x, y) shows tile (x mod w, y mod h).
    const Surface* tile = nullptr;
    // The rectangle (left, top, w, h) of `part` lies over the rest, at the
    // same place; `part` is as large as the picture or larger.
    const Surface* part = nullptr;
    int partLeft = 0;
    int partTop = 0;
    int partWidth = 0;
    int partHeight = 0;
};

// The picture's pixels, on a surface of its size.
Surface paintComposed(const ComposedPicture& picture);

}  // namespace plorvane
