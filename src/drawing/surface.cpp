#include "drawing/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "drawing/pixel_rows.h"

namespace plorvane {

Surface::Surface(int width, int height, Colour background)
    : background_(background & kColourMask) {
    resize(width, height);
}

void Surface::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Pixels made here keep what their memory holds until clear() paints
    // them all, so the rows are written once.
    pixels_.clear();
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    clear();
}

void Surface::resizeBlack(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    background_ = kBlack;
    const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    Pixels fresh(pixels_.get_allocator());
    PixelMemory& source = *pixels_.get_allocator().source();
    if (source.zeroFilled(n * sizeof(Colour))) {
        fresh.resize(n);  // made without a value: the block's zeros stay unwritten
        source.drawnInPart(fresh.data(), n * sizeof(Colour));
    } else {
        fresh.assign(n, kBlack);
    }
    pixels_.swap(fresh);
}

void Surface::setBackground(Colour c) {
    background_ = c & kColourMask;
    clear();
}

void Surface::clear() {
    fillPixels(pixels_.data(), pixels_.size(), background_);
}

namespace {

// The offset along the shorter axis of the i-th pixel of a line whose longer
// axis spans n pixels and shorter axis a pixels (0 <= a <= n, n > 0) is
// floor((2 i a + n) / (2 n)): i a / n made whole, halves rounding away from
// the start. With both ends within +-1e9 (toPixel), n and a are at most 2e9,
// so every product below stays under 8.1e18 and fits in int64.

// The first step whose offset is at least k (0 < k <= a).
std::int64_t firstStepWithOffset(std::int64_t k, std::int64_t a, std::int64_t n) {
    const std::int64_t num = 2 * n * k - n;
    const std::int64_t den = 2 * a;
    return (num + den - 1) / den;
}

// The last step whose offset is at most k (0 <= k < a).
std::int64_t lastStepWithOffset(std::int64_t k, std::int64_t a, std::int64_t n) {
    return (2 * n * k + n - 1) / (2 * a);
}

}  // namespace

void Surface::line(double x1, double y1, double x2, double y2, Colour c) {
    c &= kColourMask;
    const std::int64_t px = toPixel(x1), py = toPixel(y1);
    const std::int64_t qx = toPixel(x2), qy = toPixel(y2);
    if ((px == qx && py == qy) || width_ == 0 || height_ == 0) return;

    // u is the longer axis, v the shorter one.
    const bool xMajor = std::abs(qx - px) >= std::abs(qy - py);
    const std::int64_t u0 = xMajor ? px : py, v0 = xMajor ? py : px;
    const std::int64_t du = xMajor ? qx - px : qy - py;
    const std::int64_t dv = xMajor ? qy - py : qx - px;
    const std::int64_t su = du < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
    const std::int64_t n = std::abs(du), a = std::abs(dv);
    const std::int64_t uSize = xMajor ? width_ : height_;
    const std::int64_t vSize = xMajor ? height_ : width_;

    // Steps 0 .. n-1 (the end pixel, step n, is not marked), cut to those
    // whose u lies on the surface ...
    std::int64_t first = 0, last = n - 1;
    if (su > 0) {
        first = std::max(first, -u0);
        last = std::min(last, uSize - 1 - u0);
    } else {
        first = std::max(first, u0 - (uSize - 1));
        last = std::min(last, u0);
    }
    // ... and to those whose offset puts v on the surface.
    const std::int64_t vLow = sv > 0 ? -v0 : v0 - (vSize - 1);
    const std::int64_t vHigh = sv > 0 ? vSize - 1 - v0 : v0;
    const std::int64_t offsetLow = std::max<std::int64_t>(vLow, 0);
    const std::int64_t offsetHigh = std::min(vHigh, a);
    if (offsetLow > offsetHigh) return;
    if (offsetLow > 0) first = std::max(first, firstStepWithOffset(offsetLow, a, n));
    if (offsetHigh < a) last = std::min(last, lastStepWithOffset(offsetHigh, a, n));
    if (first > last) return;

    // Bresenham from step `first`: r is (2 i a + n) mod 2n.
    const std::int64_t twoN = 2 * n, twoA = 2 * a;
    const std::int64_t start = twoA * first + n;
    std::int64_t r = start % twoN;
    int u = static_cast<int>(u0 + su * first);
    int v = static_cast<int>(v0 + sv * (start / twoN));
    const int stepU = static_cast<int>(su), stepV = static_cast<int>(sv);
    for (std::int64_t i = first; i <= last; ++i) {
        if (xMajor) {
            pixels_[index(u, v)] = c;
        } else {
            pixels_[index(v, u)] = c;
        }
        u += stepU;
        r += twoA;
        if (r >= twoN) {
            r -= twoN;
            v += stepV;
        }
    }
}

namespace {

struct PixelRange {
    int low, high;  // low > high when empty
};

// The pixels between two rounded corners, in either order, cut to 0 .. size-1.
PixelRange clippedRange(double p1, double p2, int size) {
    int a = toPixel(p1), b = toPixel(p2);
    if (a > b) std::swap(a, b);
    return {std::max(a, 0), std::min(b, size - 1)};
}

}  // namespace

void Surface::filledBox(double x1, double y1, double x2, double y2, Colour c) {
    c &= kColourMask;
    const PixelRange xs = clippedRange(x1, x2, width_);
    const PixelRange ys = clippedRange(y1, y2, height_);
    if (xs.low > xs.high || ys.low > ys.high) return;
    const std::size_t n = static_cast<std::size_t>(xs.high - xs.low + 1);
    for (int y = ys.low; y <= ys.high; ++y) fillPixels(row(y) + xs.low, n, c);
}

void Surface::box(double x1, double y1, double x2, double y2, Colour c) {
    c &= kColourMask;
    int left = toPixel(x1), right = toPixel(x2);
    int top = toPixel(y1), bottom = toPixel(y2);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const PixelRange xs{std::max(left, 0), std::min(right, width_ - 1)};
    const PixelRange ys{std::max(top, 0), std::min(bottom, height_ - 1)};
    if (xs.low > xs.high || ys.low > ys.high) return;
    const std::size_t n = static_cast<std::size_t>(xs.high - xs.low + 1);
    if (top == ys.low) fillPixels(row(top) + xs.low, n, c);
    if (bottom == ys.high) fillPixels(row(bottom) + xs.low, n, c);
    for (int y = ys.low; y <= ys.high; ++y) {
        if (left == xs.low) pixels_[index(left, y)] = c;
        if (right == xs.high) pixels_[index(right, y)] = c;
    }
}

bool copyRect(const Surface& src, int sx, int sy, int w, int h, Surface& dst, int dx, int dy) {
    if (w < 0 || h < 0 || sx < 0 || sy < 0) return false;
    if (static_cast<std::int64_t>(sx) + w > src.width() ||
        static_cast<std::int64_t>(sy) + h > src.height()) {
        return false;
    }
    // Cut the destination rectangle to `dst`, moving the source corner along.
    std::int64_t x0 = dx, y0 = dy, x1 = static_cast<std::int64_t>(dx) + w,
                 y1 = static_cast<std::int64_t>(dy) + h;
    std::int64_t srcX = sx, srcY = sy;
    if (x0 < 0) {
        srcX -= x0;
        x0 = 0;
    }
    if (y0 < 0) {
        srcY -= y0;
        y0 = 0;
    }
    x1 = std::min<std::int64_t>(x1, dst.width());
    y1 = std::min<std::int64_t>(y1, dst.height());
    if (x0 >= x1 || y0 >= y1) return true;

    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(Colour);
    const int rows = static_cast<int>(y1 - y0);
    // A copy within one surface may overlap: go upward when moving down.
    const bool upward = &src == &dst && y0 > srcY;
    for (int k = 0; k < rows; ++k) {
        const int i = upward ? rows - 1 - k : k;
        std::memmove(dst.row(static_cast<int>(y0) + i) + x0,
                     src.row(static_cast<int>(srcY) + i) + srcX, bytes);
    }
    return true;
}

}  // namespace plorvane
