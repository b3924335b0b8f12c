/*
 * Turns each monitor's logical rectangle and scale into a rectangle of its own pixels within one
 * drawing area, and converts between pixels and logical units for scales given in 120ths.
 * layOutOutputs measures every monitor in its own pixels, then runs placeOnAxis once for the x
 * axis and once for y. On an axis a monitor's first pixel is its logical offset from the smallest
 * start times the smallest scale, pushed past the last pixel of every monitor that ends at or
 * before its start. The drawing area is the bounding box of the parts.
 */
#include "platform/output_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plorvane {

namespace {

// One axis of the rule: `start` and `extent` give each monitor's logical
// interval, `pixels` its extent in pixels; the result is each one's first
// pixel.
std::vector<int> placeOnAxis(const std::vector<int>& start, const std::vector<int>& extent,
                             const std::vector<int>& pixels, double smallestScale) {
    const std::size_t n = start.size();
    // The smallest start becomes pixel 0; `start` is never empty here, as layOutOutputs returns
    // early for no monitors.
    const int origin = *std::min_element(start.begin(), start.end());
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorted by start, stably so that equal starts keep their given order, so every monitor that
    // could push this one has its first pixel already.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return start[a] < start[b]; });
    std::vector<int> first(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        // Example: A at x 0, width 1280, scale 2 (2560 pixels); B at x 1280, width 1920, scale 1;
        // smallest scale 1. B starts at 1280, A ends at 1280 <= 1280, so B moves to 0 + 2560.
        int at = static_cast<int>(std::lround((start[i] - origin) * smallestScale));
        // Those wholly before it start earlier, so they are placed already.
        for (std::size_t m = 0; m < k; ++m) {
            const std::size_t j = order[m];
            // Touching counts as wholly before; a monitor that overlaps this one does not push it.
            if (start[j] + extent[j] <= start[i]) at = std::max(at, first[j] + pixels[j]);
        }
        first[i] = at;
    }
    return first;
}

}  // namespace

// Example: scale120 180 gives gcd 60 and a step of 2, since 2 units are exactly 3 pixels at 1.5.
int wholePixelStep(int scale120) { return 120 / std::gcd(scale120, 120); }

int unitsAtOrBefore(int pixels, int scale120) {
    // Rounds toward minus infinity for a negative `a` (b is positive): -7 by 2 gives -4, not -3.
    const auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // The product is taken in long long so that large pixel counts cannot overflow int. Example: 5
    // pixels at 180 give 3 units, floored to the step 2.
    const long long units = floorDiv(static_cast<long long>(pixels) * 120, scale120);
    const int step = wholePixelStep(scale120);
    return static_cast<int>(floorDiv(units, step) * step);
}

int wholeUnitPixels(int pixels, int scale120) {
    // A size of p pixels is p * 120 / scale120 units: whole when p is a
    // multiple of scale120 / gcd(scale120, 120).
    const int multiple = scale120 / std::gcd(scale120, 120);
    // Example: scale120 180 gives a multiple of 3, so 10 pixels become 12 (8 units); a negative
    // count would round toward zero instead.
    return (pixels + multiple - 1) / multiple * multiple;
}

int pixelsToUnits(int pixels, int scale120) {
    // Truncates toward zero, unlike unitsAtOrBefore.
    return static_cast<int>(static_cast<long long>(pixels) * 120 / scale120);
}

// std::lround takes halves away from zero: 1280 at 1.25 gives 1600.
int pixelExtent(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

OutputLayout layOutOutputs(const std::vector<LogicalOutput>& outputs) {
    OutputLayout layout;
    if (outputs.empty()) return layout;
    double smallest = outputs.front().scale;
    std::vector<int> xs, ys, ws, hs, pw, ph;
    for (const LogicalOutput& o : outputs) {
        smallest = std::min(smallest, o.scale);
        xs.push_back(o.x);
        ys.push_back(o.y);
        ws.push_back(o.width);
        hs.push_back(o.height);
        pw.push_back(pixelExtent(o.width, o.scale));
        ph.push_back(pixelExtent(o.height, o.scale));
    }
    const std::vector<int> lefts = placeOnAxis(xs, ws, pw, smallest);
    const std::vector<int> tops = placeOnAxis(ys, hs, ph, smallest);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        layout.parts.push_back(PixelRect{lefts[i], tops[i], pw[i], ph[i]});
        // The first monitor on each axis starts at 0, so the largest far edge is the bounding
        // box's size.
        layout.width = std::max(layout.width, lefts[i] + pw[i]);
        layout.height = std::max(layout.height, tops[i] + ph[i]);
    }
    return layout;
}

}  // namespace plorvane
