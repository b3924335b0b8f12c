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
            for (int x = 0; x < w; x += tile->width())
                std::memcpy(dst + x, src, static_cast<std::size_t>(std::min(tile->width(), w - x)) * sizeof(Colour));
        }
    }
    if (const PartRect r = shownPart(picture); !r.empty())
        copyRect(*picture.part, r.left, r.top, r.right - r.left, r.bottom - r.top, out, r.left, r.top);
    return out;
}

}  // namespace plorvane
