#pragma once
// A picture told by its parts instead of pixel by pixel: one colour, or one
// small tile repeated from the top left, everywhere; and over it, where
// there is one, a rectangle of a surface at its own place. A form whose
// picture is mostly one colour or a pattern of tiles hands this to a window
// that can put it together where the pixels are shown, so this program
// never holds the whole picture.

#include <algorithm>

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

// The tile, where there is one with pixels; else nothing.
inline const Surface* shownTile(const ComposedPicture& picture) {
    const Surface* tile = picture.tile;
    return tile && tile->width() > 0 && tile->height() > 0 ? tile : nullptr;
}

// The part's rectangle as it shows, [left, right) x [top, bottom): cut to
// the picture and to the part's surface. Empty where there is no part.
struct PartRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};
inline PartRect shownPart(const ComposedPicture& picture) {
    if (!picture.part) return {};
    return {std::max(picture.partLeft, 0), std::max(picture.partTop, 0),
            std::min({picture.partLeft + picture.partWidth, picture.width, picture.part->width()}),
            std::min({picture.partTop + picture.partHeight, picture.height, picture.part->height()})};
}

// The picture's pixels, on a surface of its size.
Surface paintComposed(const ComposedPicture& picture);

// The `count` pixels of row `y` from column `x` on, into `out`: a window
// that shows a part of the picture writes it row by row, without the whole
// picture in memory. Pixels outside the picture are black.
void paintComposedRow(const ComposedPicture& picture, int x, int y, int count, Colour* out);

}  // namespace plorvane
