#pragma once
// Internal to the generator: what the phases of one picture share.

#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "drawing/surface.h"
#include "generator/generator_host.h"
#include "generator/generator_state.h"
#include "generator/picture_box.h"
#include "generator/shape_generator.h"
#include "platform/random.h"

namespace plorvane {

// Working buffers kept from one picture to the next, so that a picture does
// not allocate once the sizes have settled.
struct GeneratorWorkspace {
    // Pixels (index y * W + x) that the current attempt turned into the
    // outline colour; erasing a thrown-away attempt whitens just these.
    std::vector<std::uint32_t> dotted;
    // The same for the last attempt that closed but was not kept.
    std::vector<std::uint32_t> lastClosedDots;
    // Region table look-up: colour -> entry of the region table.
    std::unordered_map<Colour, int> regionIndex;
};

namespace generator_detail {

struct PictureContext {
    GeneratorState& st;
    Surface& surface;
    RandomSource& random;
    const GeneratorOptions& options;
    GeneratorWorkspace& work;
    PictureMode mode;

    int width = 0;   // W
    int height = 0;  // H
    int cx = 0;      // floor(W / 2)
    int cy = 0;      // floor(H / 2)
    int s = 0;       // floored size, a multiple of 10
    int h = 0;       // s / 2, also the start radius R
    int level = 0;   // smoothness level L made whole (floored), 0 to 8
    // L itself, 0 to 8; fractional when the smoothness is. Between 2 and 3 it
    // is neither at most 2 nor at least 3, and the walk renews no driver.
    double exactLevel = 0;
    OutlineLimits limits{};  // for the settings of this picture

    // The outline lies within h + 1 of the centre. When the square of half
    // side h + 3 about the centre fits on the surface, the background pass
    // works inside it: its edge, in the border colour, holds the fill in,
    // and what lies beyond is painted directly (or not at all, when the
    // picture repaints the whole surface afterwards). Otherwise the pass is
    // one flood fill from (1, 1) over the whole surface.
    bool boundedBackground = false;
    // Whether what lies beyond the shape's square stays on show after the
    // picture (a stationary single shape) and must take the border colour.
    bool paintOutside = true;
    int workRadius() const { return h + 3; }

    double U() { return random.next(); }
    // A coin: 1 or 2.
    int coin() { return static_cast<int>(std::floor(2.0 * U())) + 1; }
};

// Phase 1: the random palette pick. False when the chosen file cannot be
// opened: the generator call then ends at once.
bool pickRandomPalette(GeneratorState& st, RandomSource& random, GeneratorHost& host);

// The region colour draw: a colour for a newly found region.
Colour drawRegionColour(PictureContext& ctx);
// The palette slot resolution of a slot value that is not 0: a colour, or
// nothing when the value is no usable colour.
std::optional<Colour> resolvePaletteSlot(PictureContext& ctx, std::int32_t value);

// Phase 3: the outline of a single shape or of a pattern's motif.
void traceOutline(PictureContext& ctx);

// Phase 4: background, first colours and recolouring.
void fillRegions(PictureContext& ctx);

// Pattern: the corner step before the capture, and the tiling after it.
// The tiling returns false when a tile copy failed.
void cornerStep(PictureContext& ctx);
bool tilePattern(PictureContext& ctx, const PictureBox& picture);
// The tiling's repeating cell, (s + 1) x (s + 1): the free line in the border
// colour along its top and left, the tile below and right of it. The surface
// that tilePattern paints shows cell (x mod (s + 1), y mod (s + 1)) at (x, y).
// Leaves the tiling's end values in the state as tilePattern does, and
// returns false where it would.
bool tileCell(PictureContext& ctx, const PictureBox& picture, Surface& cell);

}  // namespace generator_detail
}  // namespace plorvane
