// Colour sources: the random palette pick, the region colour draw and the
// palette slot resolution.

#include <algorithm>
#include <cmath>

#include "generator/generator_context.h"
#include "palettes/shade_tables.h"
#include "platform/utf8_text.h"

namespace plorvane::generator_detail {

bool pickRandomPalette(GeneratorState& st, RandomSource& random, GeneratorHost& host) {
    const std::vector<std::string> entries = host.paletteFileEntries();
    if (entries.empty()) return true;  // the palette stays as it is
    const std::size_t n = entries.size();
    std::size_t r = static_cast<std::size_t>(std::floor(random.next() * static_cast<double>(n)));
    r = std::min(r, n - 1);
    // The entries are UTF-8 text (see listFiles).
    if (!readPaletteFile(host.paletteFolder() / pathFromUtf8(entries[r]), st.palcolors, st.numcolors)) {
        return false;
    }
    int numsquare = 1;
    while (numsquare < static_cast<int>(st.palcolors.size()) - 1 && st.palcolors[numsquare] != 0) {
        ++numsquare;
    }
    st.numsquare = numsquare;
    return true;
}

Colour drawRegionColour(PictureContext& ctx) {
    GeneratorState& st = ctx.st;
    // Any colour mode other than 0 is true colour.
    const bool basic = st.tcolor == 0;
    for (;;) {
        const std::int32_t k = basic
            ? static_cast<std::int32_t>(std::floor(ctx.U() * 14.0)) + 1
            : static_cast<std::int32_t>(std::floor(ctx.U() * 16777215.0)) + 1;
        if (k == st.lastColour) continue;
        st.lastColour = k;
        if (basic && k == 7) continue;
        const Colour c = basic ? consoleColour(k) : static_cast<Colour>(k);
        if (c == kLightGrey || c == kBorder || c == kWhite) continue;
        if (basic && st.usedCount == 13) st.usedCount = 0;
        const auto first = st.usedColours.begin() + 1;
        if (std::find(first, first + st.usedCount, static_cast<std::int32_t>(c)) !=
            first + st.usedCount) {
            continue;
        }
        ++st.usedCount;
        if (st.usedColours.size() <= static_cast<std::size_t>(st.usedCount)) {
            st.usedColours.resize(static_cast<std::size_t>(st.usedCount) * 2);
        }
        st.usedColours[static_cast<std::size_t>(st.usedCount)] = static_cast<std::int32_t>(c);
        return c;
    }
}

std::optional<Colour> resolvePaletteSlot(PictureContext& ctx, std::int32_t value) {
    // Pure white (and anything above it) would leave a region reading white,
    // so that filling it until it is coloured would never end: such a slot
    // gives no colour, like an unknown code.
    if (value > 0) {
        if (value >= static_cast<std::int32_t>(kWhite)) return std::nullopt;
        return static_cast<Colour>(value);
    }
    if (value >= -7 && value <= -1) {
        const int entry = static_cast<int>(std::floor(ctx.U() * 20.0)) + 1;
        return shadeColour(value, std::min(entry, kShadeEntries));
    }
    return std::nullopt;
}

}  // namespace plorvane::generator_detail
