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
#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "drawing/pixel_rows.h"
#include "drawing/surface.h"

namespace plorvane {

namespace {

constexpr std::size_t kMaxRecordedSpans = std::size_t{1} << 18;
constexpr Colour kMark = 0x01000000u;

// A pixel may be painted when it is unmarked and not of the border colour. A
// border colour with a top byte matches no pixel.
inline bool fillable(Colour p, Colour border) { return p < kMark && p != border; }

#if defined(__SSE2__) || defined(_M_X64)
// Runs are found four pixels at a time: a lane stops the run when its top
// byte is set (a mark) or it equals the border colour.
inline int stopMask4(const Colour* p, __m128i border, __m128i topByte) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop = _mm_or_si128(
        _mm_cmpeq_epi32(v, border),
        _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(v, topByte), _mm_setzero_si128()),
                         _mm_set1_epi32(-1)));
    return _mm_movemask_ps(_mm_castsi128_ps(stop));
}
#endif

// The first x >= `from` (up to `end`) whose pixel may not be painted.
inline int runEndRight(const Colour* r, int from, int end, Colour border) {
    int x = from;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i b = _mm_set1_epi32(static_cast<int>(border));
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= end; x += 4) {
        const int m = stopMask4(r + x, b, top);
        if (m != 0) return x + std::countr_zero(static_cast<unsigned>(m));
    }
#endif
    while (x < end && fillable(r[x], border)) ++x;
    return x;
}

// The smallest x <= `from` (down to 0) such that pixels x .. from - 1 may all
// be painted.
inline int runEndLeft(const Colour* r, int from, Colour border) {
    int x = from;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i b = _mm_set1_epi32(static_cast<int>(border));
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x >= 4; x -= 4) {
        const int m = stopMask4(r + x - 4, b, top);
        if (m != 0) return x - 4 + (32 - std::countl_zero(static_cast<unsigned>(m)));
    }
#endif
    while (x > 0 && fillable(r[x - 1], border)) --x;
    return x;
}

}  // namespace

std::size_t Surface::floodFill(int x, int y, Colour border, Colour fill) {
    if (!contains(x, y)) return 0;
    if (!fillable(pixels_[index(x, y)], border)) return 0;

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
        if (fillable(r[xi], border)) {
            start = runEndLeft(r, xi, border);
            if (start < xi) push(start, xi - 1, sy - dy, -dy);
        }
        while (xi <= x2) {
            const int end = runEndRight(r, xi, w, border);  // one past the run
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
            while (xi <= x2 && !fillable(r[xi], border)) ++xi;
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
