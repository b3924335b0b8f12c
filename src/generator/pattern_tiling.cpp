// Pattern tiling: the corner step before the capture, and the repetition of
// the captured tile over the whole surface after it.

#include "generator/generator_context.h"

namespace plorvane::generator_detail {

void cornerStep(PictureContext& ctx) {
    const int cx = ctx.cx;
    const int cy = ctx.cy;
    const int h = ctx.h;
    const int kx = cx - h + 6;
    const int ky = cy - h + 6;
    if (ctx.surface.pixelAt(kx, ky) != kWhite) return;
    const Colour q = ctx.surface.pixelAt(cx + h - 6, cy - h + 6);
    ctx.st.fillColour = static_cast<std::int32_t>(q);
    ctx.surface.floodFill(kx, ky, kBorder, q);
}

namespace {

// The tiling's walk over the surface, tile by tile, row by row, with the end
// values it leaves in the state; with `paint`, the tiles are copied on the
// way. Without, only the copy's check is made: whether the tile lies inside
// the captured picture, the same for every tile.
bool walkTiles(PictureContext& ctx, const PictureBox& picture, bool paint) {
    GeneratorState& st = ctx.st;
    const int s = ctx.s;
    const int width = ctx.width;    // W' = floor(W)
    const int height = ctx.height;  // H' = floor(H)
    const int pitch = s + 1;
    const bool tileInside = picture.image.width() >= 1 + s && picture.image.height() >= 1 + s;

    int x = 1;
    int y = 1;
    int rowEnd = 0;
    for (;;) {
        if (s > 0 && (paint ? !copyRect(picture.image, 1, 1, s, s, ctx.surface, x, y) : !tileInside)) {
            st.a = x;
            st.b = y;
            return false;
        }
        x += pitch;
        if (x <= width) continue;
        rowEnd = x - width;
        x = 1;
        y += pitch;
        if (y <= height) continue;
        break;
    }
    st.a = x;
    st.b = y;
    st.abb = s - rowEnd;
    st.dbb = s - (y - height);
    return true;
}

}  // namespace

bool tilePattern(PictureContext& ctx, const PictureBox& picture) {
    Surface& surface = ctx.surface;
    const int width = ctx.width;
    const int height = ctx.height;
    const int pitch = ctx.s + 1;

    // The free lines between the tiles, column 0 and row 0 show the border
    // colour; the tiles cover everything else (the last column and row of
    // tiles reach the surface's edge), so only the lines are painted.
    for (int gap = 0; gap < width; gap += pitch) surface.filledBox(gap, 0, gap, height - 1, kBorder);
    for (int gap = 0; gap < height; gap += pitch) surface.filledBox(0, gap, width - 1, gap, kBorder);
    return walkTiles(ctx, picture, true);
}

bool tileCell(PictureContext& ctx, const PictureBox& picture, Surface& cell) {
    const int s = ctx.s;
    cell.resize(s + 1, s + 1);
    cell.filledBox(0, 0, s, 0, kBorder);
    cell.filledBox(0, 0, 0, s, kBorder);
    if (!walkTiles(ctx, picture, false)) return false;
    if (s > 0) copyRect(picture.image, 1, 1, s, s, cell, 1, 1);
    return true;
}

}  // namespace plorvane::generator_detail
