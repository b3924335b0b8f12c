/*
 * Turns a ComposedPicture into pixels, either as a whole surface or one row at a time. Both lay
 * down the tile, or the fill, first and then copy the part's shown rectangle over it, so the part
 * wins where the two overlap.
 */
#include "drawing/composed_picture.h"

#include <algorithm>
#include <cstring>

namespace plorvane {

Surface paintComposed(const ComposedPicture& picture) {
    Surface out(picture.width, picture.height, picture.fill);
    const int w = out.width();
    const int h = out.height();
    if (const Surface* tile = shownTile(picture)) {
        for (int y = 0; y < h; ++y) {
            const Colour* src = tile->row(y % tile->height());
            Colour* dst = out.row(y);
            // The tile repeats across the row in whole tile widths, and the last copy is cut at
            // the right edge: w 100 with tile width 30 copies 30, 30, 30 and 10 pixels.
            for (int x = 0; x < w; x += tile->width())
                std::memcpy(dst + x, src, static_cast<std::size_t>(std::min(tile->width(), w - x)) * sizeof(Colour));
        }
    }
    if (const PartRect r = shownPart(picture); !r.empty())
        copyRect(*picture.part, r.left, r.top, r.right - r.left, r.bottom - r.top, out, r.left, r.top);
    return out;
}

void paintComposedRow(const ComposedPicture& picture, int x, int y, int count, Colour* out) {
    if (count <= 0) return;
    // Every pixel starts black, so those left, right, above or below the picture stay black.
    std::fill(out, out + count, kBlack);
    if (y < 0 || y >= picture.height) return;
    // The columns of the row that lie on the picture.
    const int from = std::max(x, 0);
    const int to = std::min(x + count, picture.width);
    if (from >= to) return;
    Colour* dst = out + (from - x);
    if (const Surface* tile = shownTile(picture)) {
        const Colour* src = tile->row(y % tile->height());
        const int tw = tile->width();
        int column = from;
        while (column < to) {
            // The copy starts mid-tile when the column is not on a tile boundary: from 35 with
            // tile width 30 first copies 25 pixels from tile column 5.
            const int inTile = column % tw;
            const int n = std::min(tw - inTile, to - column);
            std::memcpy(dst + (column - from), src + inTile, static_cast<std::size_t>(n) * sizeof(Colour));
            column += n;
        }
    } else {
        std::fill(dst, dst + (to - from), picture.fill);
    }
    const PartRect r = shownPart(picture);
    if (r.empty() || y < r.top || y >= r.bottom) return;
    const int left = std::max(from, r.left);
    const int right = std::min(to, r.right);
    if (left < right)
        std::memcpy(out + (left - x), picture.part->row(y) + left, static_cast<std::size_t>(right - left) * sizeof(Colour));
}

}  // namespace plorvane
