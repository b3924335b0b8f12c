// Region filling: the background outside the shape takes the border colour,
// every region class (a region and its mirror images) gets one colour from
// the colour source, and with `tcolor2` 1 the largest classes are painted
// again with the palette, largest first.
//
// Every fill paints a whole region (a 4-connected area bounded by the border
// colour), and the regions start out white, so a region always has one colour
// throughout. A fill seeded on a pixel that already has the fill colour would
// therefore change nothing and is left out.

#include <algorithm>
#include <array>

#include "generator/generator_context.h"

namespace plorvane::generator_detail {

namespace {

// A fill repaints the whole region, so a second one can only help when the
// first did not run; the repeat stops there.
constexpr int kMaxFills = 2;

bool blackOrWhite(Colour c) { return c == kBlack || c == kWhite; }

class RegionFiller {
public:
    explicit RegionFiller(PictureContext& ctx) : ctx_(ctx), st_(ctx.st), surface_(ctx.surface) {}

    void run() {
        fillBackground();
        scanAndColour();
        if (st_.tcolor2 == 1 && st_.palcolors[1] != 0) recolourByArea();
    }

private:
    void setFillColour(Colour c) { st_.fillColour = static_cast<std::int32_t>(c); }
    Colour fillColour() const { return static_cast<Colour>(st_.fillColour); }

    // Fills from the seed with the border colour as the edge until the seed
    // reads a colour other than black and white.
    void fillUntilColoured(int x, int y) {
        if (!surface_.contains(x, y)) return;  // reads neither black nor white
        const Colour fill = fillColour();
        if (surface_.pixelAt(x, y) == fill) return;
        for (int i = 0; i < kMaxFills; ++i) {
            surface_.floodFill(x, y, kBorder, fill);
            if (!blackOrWhite(surface_.pixelAt(x, y))) return;
        }
    }

    // Pass 1: everything connected to the top-left corner takes the border
    // colour.
    void fillBackground() {
        setFillColour(kBorder);
        if (!ctx_.boundedBackground) {
            for (int i = 0; i < kMaxFills; ++i) {
                surface_.floodFill(1, 1, kBorder, kBorder);
                if (!blackOrWhite(surface_.pixel(2, 2))) break;
            }
            return;
        }
        // Beyond h + 1 from the centre the surface holds no border colour, so
        // everything there belongs to the corner's area: the square's edge
        // at h + 3 and the surface beyond it take the border colour directly,
        // and one fill from the ring just inside the edge paints the rest.
        const int cx = ctx_.cx;
        const int cy = ctx_.cy;
        const int r = ctx_.workRadius();
        surface_.box(cx - r, cy - r, cx + r, cy + r, kBorder);
        if (ctx_.paintOutside) {
            const int w = ctx_.width;
            const int h = ctx_.height;
            if (cy - r > 0) surface_.filledBox(0, 0, w - 1, cy - r - 1, kBorder);
            if (cy + r < h - 1) surface_.filledBox(0, cy + r + 1, w - 1, h - 1, kBorder);
            if (cx - r > 0) surface_.filledBox(0, cy - r, cx - r - 1, cy + r, kBorder);
            if (cx + r < w - 1) surface_.filledBox(cx + r + 1, cy - r, w - 1, cy + r, kBorder);
        }
        surface_.floodFill(cx - r + 1, cy - r + 1, kBorder, kBorder);
    }

    // Pass 2: the top-right quarter, rows from the top of the square down to
    // the centre row, columns from the centre outward.
    void scanAndColour() {
        const int cx = ctx_.cx;
        const int cy = ctx_.cy;
        const int h = ctx_.h;
        const bool recordAreas = st_.tcolor2 == 1;
        const bool fillTwo = ctx_.mode == PictureMode::pattern && ctx_.options.fillColourTwoInPattern;
        st_.regionCount = 0;
        ctx_.work.regionIndex.clear();
        Colour cachedColour = kOffSurface;
        int cachedEntry = 0;

        for (int v = h; v >= 0; --v) {
            const int y = cy - v;
            st_.usedCount = 0;
            for (int u = 0; u <= h; ++u) {
                const int x = cx + u;
                if (surface_.pixelAt(x, y) == kWhite) {
                    const Colour c = drawRegionColour(ctx_);
                    if (c != 2 || fillTwo) {
                        setFillColour(c);
                        fillUntilColoured(cx + u, cy - v);
                        fillUntilColoured(cx - u, cy - v);
                        fillUntilColoured(cx + u, cy + v);
                        fillUntilColoured(cx - u, cy + v);
                        fillUntilColoured(cx - v, cy + u);
                        fillUntilColoured(cx - v, cy - u);
                        fillUntilColoured(cx + v, cy + u);
                        fillUntilColoured(cx + v, cy - u);
                    }
                }
                if (!recordAreas) continue;
                const Colour p = surface_.pixelAt(x, y);
                if (p == kBorder || p == kBlack || p == kWhite) continue;
                if (p != cachedColour) {
                    cachedColour = p;
                    cachedEntry = regionEntry(p);
                }
                const auto k = static_cast<std::size_t>(cachedEntry);
                st_.regionArea[k] += 1;
                st_.regionSeedX[k] = x;
                st_.regionSeedY[k] = y;
            }
        }
    }

    // The entry of colour p in the region table, recording it when new.
    int regionEntry(Colour p) {
        auto [it, inserted] = ctx_.work.regionIndex.try_emplace(p, st_.regionCount + 1);
        if (!inserted) return it->second;
        const int k = ++st_.regionCount;
        const auto size = static_cast<std::size_t>(k) + 1;
        if (st_.regionColour.size() < size) {
            const std::size_t room = std::max<std::size_t>(size * 2, 1001);
            st_.regionColour.resize(room);
            st_.regionArea.resize(room);
            st_.regionSeedX.resize(room);
            st_.regionSeedY.resize(room);
        }
        st_.regionColour[size - 1] = p;
        st_.regionArea[size - 1] = 0;
        return k;
    }

    // Pass 3: palette slots 1, 2, ... paint the region classes with the
    // largest scanned areas, largest first (the first met wins a tie).
    void recolourByArea() {
        const int cx = ctx_.cx;
        const int cy = ctx_.cy;
        for (int n = 1;; ++n) {
            int best = 0;
            std::int64_t bestArea = 0;
            for (int k = 1; k <= st_.regionCount; ++k) {
                if (st_.regionArea[static_cast<std::size_t>(k)] > bestArea) {
                    best = k;
                    bestArea = st_.regionArea[static_cast<std::size_t>(k)];
                }
            }
            if (best == 0) return;
            if (n > kPaletteSlots || st_.palcolors[static_cast<std::size_t>(n)] == 0) return;
            const auto b = static_cast<std::size_t>(best);
            st_.regionArea[b] = 0;
            const int x = st_.regionSeedX[b];
            const int y = st_.regionSeedY[b];
            if (const auto colour = resolvePaletteSlot(ctx_, st_.palcolors[static_cast<std::size_t>(n)])) {
                setFillColour(*colour);
            }
            fillUntilColoured(x, y);
            fillUntilColoured(x, 2 * cy - y);
            fillUntilColoured(2 * cx - x, y);
            fillUntilColoured(2 * cx - x, 2 * cy - y);
            fillUntilColoured(cx + cy - y, cy + cx - x);
            fillUntilColoured(cx + cy - y, cy - cx + x);
            fillUntilColoured(cx - cy + y, cy + cx - x);
            fillUntilColoured(cx - cy + y, cy - cx + x);
        }
    }

    PictureContext& ctx_;
    GeneratorState& st_;
    Surface& surface_;
};

}  // namespace

void fillRegions(PictureContext& ctx) { RegionFiller(ctx).run(); }

}  // namespace plorvane::generator_detail
