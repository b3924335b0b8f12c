#include "drawing/composed_picture.h"

#include <algorithm>
#include <cstring>

namespace plorvane {

Surface paintComposed(const ComposedPicture& picture) {
    Surface out(picture.width, picture.height, picture.fill);
    const int w = out.width();
    const int h = out.height();
    const Surface* tile = picture.tile;
    if (tile && tile->width() > 0 && tile->height() > 0) {
        for (int y = 0; y < h; ++y) {
            const Colour* src = tile->row(y % tile->height());
            Colour* dst = out.row(y);
            for (int x = 0; x < w; x += tile->width())
                std::memcpy(dst + x, src, static_cast<std::size_t>(std::min(tile->width(), w - x)) * sizeof(Colour));
        }
    }
    if (picture.part) {
        const int x0 = std::max(picture.partLeft, 0);
        const int y0 = std::max(picture.partTop, 0);
        const int x1 = std::min({picture.partLeft + picture.partWidth, w, picture.part->width()});
        const int y1 = std::min({picture.partTop + picture.partHeight, h, picture.part->height()});
        if (x0 < x1 && y0 < y1) copyRect(*picture.part, x0, y0, x1 - x0, y1 - y0, out, x0, y0);
    }
    return out;
}

}  // namespace plorvane
