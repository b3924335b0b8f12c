// Border flood fill: a scanline fill over spans with an explicit stack.
//
// Every pixel 4-connected to the seed that is not of the border colour is
// painted, whatever colour it had, so the fill must tell "painted by this
// fill" from "already had the fill colour". Stored pixels keep their top byte
// 0, so while the fill runs its pixels hold the fill colour with a mark in the
// top byte; a marked pixel counts as done. The painted spans are recorded and
// their marks cleared at the end. A fill of very many spans (a comb or a maze
// across a large surface) stops recording beyond kMaxRecordedSpans and clears
// the marks over its bounding box instead, so its memory stays bounded.
//
// Each popped span (x1..x2 on row y, reached from row y - dy) is scanned for
// runs of fillable pixels; a run is extended to the left and right as far as
// it goes, painted, and pushed on towards row y + dy, and the parts that
// stick out beyond x1..x2 are pushed back towards row y - dy. Each pixel is
// read about once and written twice (paint and unmark), in whole runs.

#include <algorithm>
#include <cstdint>

#include "platform/pixel_rows.h"
#include "platform/surface.h"

namespace plorvane {

namespace {
constexpr std::size_t kMaxRecordedSpans = std::size_t{1} << 18;
}  // namespace

std::size_t Surface::floodFill(int x, int y, Colour border, Colour fill) {
    if (!contains(x, y)) return 0;
    constexpr Colour kMark = 0x01000000u;
    // A pixel may be painted when it is unmarked and not of the border colour.
    // A border colour with a top byte matches no pixel.
    const auto fillable = [border](Colour p) { return p < kMark && p != border; };
    if (!fillable(pixels_[index(x, y)])) return 0;

    const Colour marked = (fill & kColourMask) | kMark;
    const int w = width_, h = height_;
    fillStack_.clear();
    paintedSpans_.clear();
    const auto push = [this, h](int x1, int x2, int row, int dy) {
        if (row >= 0 && row < h) fillStack_.push_back({x1, x2, row, dy});
    };
    int minX = x, maxX = x, minY = y, maxY = y;
    bool recorded = true;
    std::size_t painted = 0;
    push(x, x, y, 1);
    push(x, x, y - 1, -1);

    while (!fillStack_.empty()) {
        const FillSpan span = fillStack_.back();
        fillStack_.pop_back();
        const int x2 = span.x2, sy = span.y, dy = span.dy;
        Colour* const r = row(sy);
        int xi = span.x1;
        int start = xi;  // first pixel of the current run
        if (fillable(r[xi])) {
            while (start > 0 && fillable(r[start - 1])) --start;
            if (start < xi) push(start, xi - 1, sy - dy, -dy);
        }
        while (xi <= x2) {
            int end = xi;  // one past the current run
            while (end < w && fillable(r[end])) ++end;
            if (end > start) {
                fillPixels(r + start, static_cast<std::size_t>(end - start), marked);
                painted += static_cast<std::size_t>(end - start);
                minX = std::min(minX, start);
                maxX = std::max(maxX, end - 1);
                minY = std::min(minY, sy);
                maxY = std::max(maxY, sy);
                if (recorded && paintedSpans_.size() < kMaxRecordedSpans) {
                    paintedSpans_.push_back({start, end - 1, sy, 0});
                } else {
                    recorded = false;
                }
                push(start, end - 1, sy + dy, dy);
                if (end - 1 > x2) push(x2 + 1, end - 1, sy - dy, -dy);
            }
            xi = end + 1;
            while (xi <= x2 && !fillable(r[xi])) ++xi;
            start = xi;
        }
    }

    if (recorded) {
        const Colour plain = fill & kColourMask;
        for (const FillSpan& s : paintedSpans_) {
            fillPixels(row(s.y) + s.x1, static_cast<std::size_t>(s.x2 - s.x1 + 1), plain);
        }
    } else {
        for (int yy = minY; yy <= maxY; ++yy) {
            Colour* const r = row(yy);
            for (int xx = minX; xx <= maxX; ++xx) r[xx] &= kColourMask;
        }
    }
    return painted;
}

}  // namespace plorvane
