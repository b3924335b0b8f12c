/*
 * Carries out the palette editor's edits on a PaletteState whose `palcolors` are used from index 1
 * up. Each edit first checks or clamps `numsquare` so that every slot it touches lies in 1 to 64
 * (or 101 for the delete copy). It then changes the slots and moves the selection. putColour ends
 * in moveToFreeSlot, and deleteColour walks the selection forward in a loop of its own.
 */
#include "palettes/palette_operations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "files/text_file.h"

namespace plorvane {
namespace {

// No bounds check: every caller keeps `i` in range first.
std::int32_t& slot(PaletteSlots& palcolors, int i) { return palcolors[static_cast<std::size_t>(i)]; }

}  // namespace

int wholeSlotNumber(double value, int lo, int hi) {
    if (std::isnan(value)) return lo;
    // Rounding and clamping in 64 bits keep a huge value from overflowing int first: 2.5 gives 2,
    // 3.5 gives 4, and 70.0 with hi 64 gives 64.
    const std::int64_t whole = roundHalfEven(value);
    return static_cast<int>(std::clamp<std::int64_t>(whole, lo, hi));
}

int firstEmptySlot(const PaletteSlots& palcolors) {
    for (int i = 1; i <= kPaletteSlots; ++i) {
        if (palcolors[static_cast<std::size_t>(i)] == 0) return i;
    }
    return kPaletteSlots;
}

int slotCountFor(const PaletteSlots& palcolors) {
    int last = 0;
    for (int slot = 1; slot <= kPaletteSlots; ++slot) {
        if (palcolors[static_cast<std::size_t>(slot)] != 0) last = slot;
    }
    // Colours in slots 1 to 3 and 7 give 8; an empty palette gives 1; a filled slot 64 gives
    // min(65, 64) = 64.
    return std::min(last + 1, kPaletteSlots);
}

void moveToFreeSlot(PaletteState& p) {
    // Clamped before indexing, so an out-of-range selection cannot reach outside the array.
    p.numsquare = std::clamp(p.numsquare, 1, kPaletteSlots);
    while (slot(p.palcolors, p.numsquare) != 0 && p.numsquare < kPaletteSlots) ++p.numsquare;
}

void putColour(PaletteState& p, std::int32_t value) {
    p.numsquare = std::clamp(p.numsquare, 1, kPaletteSlots);
    slot(p.palcolors, p.numsquare) = value;
    moveToFreeSlot(p);
}

bool deleteColour(PaletteState& p, PaletteSlots& palcopy) {
    if (p.numcolors <= 1 || p.numsquare == p.numcolors) return false;
    if (p.numsquare < 1 || p.numsquare > kPaletteSlots) return false;
    // Slots 1 to 101 without the selected one land in slots 1 to 100.
    constexpr int kLast = static_cast<int>(std::tuple_size_v<PaletteSlots>) - 1;
    int to = 1;
    for (int from = 1; from <= kLast; ++from) {
        // With slot 2 selected and A, B, C in slots 1 to 3, palcopy gets A, C, then slot 4 onward.
        if (from != p.numsquare) slot(palcopy, to++) = slot(p.palcolors, from);
    }
    // Copies back slots 1 to 100 only.
    for (int i = 1; i < kLast; ++i) slot(p.palcolors, i) = slot(palcopy, i);
    --p.numcolors;
    // Stops on an empty slot, on the last shown slot or on slot 64.
    while (slot(p.palcolors, p.numsquare) != 0 && p.numsquare != p.numcolors &&
           p.numsquare < kPaletteSlots) {
        ++p.numsquare;
    }
    return true;
}

bool shiftUp(PaletteState& p) {
    // An empty slot is never moved up.
    if (p.numsquare <= 1 || p.numsquare > kPaletteSlots || slot(p.palcolors, p.numsquare) == 0) return false;
    std::swap(slot(p.palcolors, p.numsquare - 1), slot(p.palcolors, p.numsquare));
    --p.numsquare;
    return true;
}

bool shiftDown(PaletteState& p) {
    if (p.numsquare < 1 || p.numsquare >= p.numcolors || p.numsquare >= kPaletteSlots) return false;
    if (slot(p.palcolors, p.numsquare) == 0 || slot(p.palcolors, p.numsquare + 1) == 0) return false;
    std::swap(slot(p.palcolors, p.numsquare), slot(p.palcolors, p.numsquare + 1));
    ++p.numsquare;
    return true;
}

void resetColours(PaletteState& p) {
    p.numsquare = 1;
    p.numcolors = 1;
    // Slot 0 is left as it is.
    for (std::size_t i = 1; i < p.palcolors.size(); ++i) p.palcolors[i] = 0;
}

}  // namespace plorvane
