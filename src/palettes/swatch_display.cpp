#include "palettes/swatch_display.h"

#include <algorithm>
#include <cstddef>

#include "palettes/shade_tables.h"

namespace plorvane {
namespace {

constexpr int kFirstX = 8;
constexpr int kFirstY = 56;
constexpr int kCellStep = 100;
constexpr int kRowStep = 48;
constexpr int kOutlineRight = 54;
constexpr int kOutlineAbove = 2;
constexpr int kOutlineBelow = 22;
constexpr int kBoxLeft = 32;
constexpr int kBoxRight = 52;
constexpr int kBoxBottom = 20;
constexpr int kTextLeft = 2;
constexpr int kTextTop = 3;

constexpr std::int32_t kLargestColour = 16777215;

}  // namespace

std::vector<SwatchCell> swatchCells(int count, int width, int height) {
    std::vector<SwatchCell> cells;
    int x = kFirstX;
    int y = kFirstY;
    for (int slot = 1; slot <= count; ++slot) {
        cells.push_back({slot, x, y});
        x += kCellStep;
        // A cell that would not fit whole (its outline's right edge past the
        // page's last column) starts the next row.
        if (x + kOutlineRight >= width) {
            x = kFirstX;
            y += kRowStep;
            if (y > height) break;
        }
    }
    return cells;
}

std::optional<int> swatchAt(int x, int y, int count, int width, int height) {
    for (const SwatchCell& cell : swatchCells(count, width, height)) {
        if (x >= cell.x && x <= cell.x + kOutlineRight && y >= cell.y - kOutlineAbove &&
            y <= cell.y + kOutlineBelow) {
            return cell.slot;
        }
    }
    return std::nullopt;
}

std::string slotNumberText(int slot) { return "(" + std::to_string(slot) + "):"; }

std::optional<FamilyLabel> familyLabel(std::int32_t value) {
    static constexpr FamilyLabel kLabels[] = {
        {"BL", 25}, {"R", 27}, {"GRN", 21}, {"P", 27}, {"Y", 27}, {"BR", 25}, {"GRY", 21},
    };
    if (!isShadeFamilyCode(value)) return std::nullopt;
    return kLabels[static_cast<std::size_t>(-value - 1)];
}

void keepSlotCount(PaletteState& p) {
    p.numcolors = std::clamp(p.numcolors, 0, kPaletteSlots);
    for (int slot = 1; slot <= p.numcolors; ++slot) {
        if (p.palcolors[static_cast<std::size_t>(slot)] == 0) return;
    }
    if (p.numcolors < kPaletteSlots) ++p.numcolors;
}

void drawSwatches(Surface& surface, TextPrinter& printer, const PaletteState& p, Colour ink) {
    const int count = std::clamp(p.numcolors, 0, kPaletteSlots);
    for (const SwatchCell& cell : swatchCells(count, surface.width(), surface.height())) {
        const int x = cell.x;
        const int y = cell.y;
        printer.print(surface, x + kTextLeft, y + kTextTop, slotNumberText(cell.slot), ink);
        const std::int32_t c = p.palcolors[static_cast<std::size_t>(cell.slot)];
        if (c > 0 && c <= kLargestColour) {
            surface.filledBox(x + kBoxLeft, y, x + kBoxRight, y + kBoxBottom, static_cast<Colour>(c));
        } else if (c == 0) {
            surface.filledBox(x + kBoxLeft, y, x + kBoxRight, y + kBoxBottom, consoleColour(15));
        } else if (const std::optional<FamilyLabel> label = familyLabel(c)) {
            printer.print(surface, x + label->offset, y + kTextTop, label->text, ink);
        }
        surface.box(x, y - kOutlineAbove, x + kOutlineRight, y + kOutlineBelow, consoleColour(0));
        if (cell.slot == p.numsquare) {
            surface.box(x, y - kOutlineAbove, x + kOutlineRight, y + kOutlineBelow, consoleColour(12));
        }
    }
}

}  // namespace plorvane
