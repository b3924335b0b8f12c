/*
 * Lays the swatch grid out in standard-density pixels and converts each cell to screen pixels.
 * swatchCells, swatchAt and drawSwatches all go through standardCells and then placed, so a click
 * is tested against the very cells that are drawn. swatchAt computes the whole layout again on
 * each call. keepSlotCount and familyLabel serve the drawing: the first keeps one empty slot
 * shown, the second gives text for shade codes.
 */
#include "palettes/swatch_display.h"

#include <algorithm>
#include <cstddef>

#include "palettes/shade_tables.h"

namespace plorvane {
namespace {

// Standard-density offsets behind the cell geometry described for SwatchCell.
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

// The largest packed colour, 255 + 256 × 255 + 65536 × 255.
constexpr std::int32_t kLargestColour = 16777215;

// A cell's place in pixels of the standard density.
struct StandardCell {
    int slot;
    int x;
    int y;
};

// The grid is laid out in pixels of the standard density; whether a cell
// fits, and whether a row starts on the page, is asked of its edges at
// the page's own density.
std::vector<StandardCell> standardCells(int count, int width, int height, const PageDensity& density) {
    std::vector<StandardCell> cells;
    int x = kFirstX;
    int y = kFirstY;
    for (int slot = 1; slot <= count; ++slot) {
        // The first row is never tested against the height, so it is placed even on a short page.
        cells.push_back({slot, x, y});
        x += kCellStep;
        // A cell that would not fit whole (its outline's right edge past the
        // page's last column) starts the next row.
        if (density.box(x, 0, x + kOutlineRight, 0).right >= width) {
            x = kFirstX;
            y += kRowStep;
            // Strictly below the page ends the list; the cells already placed stay. At the
            // standard density on a page 640 wide, cells start at x 8, 108, … 508, and the next
            // one (608 + 54 ≥ 640) wraps, so a row holds six.
            if (density.at(y) > height) break;
        }
    }
    return cells;
}

SwatchCell placed(const StandardCell& c, const PageDensity& density) {
    // The outline and box go through box() rather than at() per edge, so their edges scale with
    // the page's density together.
    return {c.slot,
            density.at(c.x),
            density.at(c.y),
            density.box(c.x, c.y - kOutlineAbove, c.x + kOutlineRight, c.y + kOutlineBelow),
            density.box(c.x + kBoxLeft, c.y, c.x + kBoxRight, c.y + kBoxBottom)};
}

}  // namespace

std::vector<SwatchCell> swatchCells(int count, int width, int height, int dpi) {
    const PageDensity density(dpi);
    std::vector<SwatchCell> cells;
    for (const StandardCell& c : standardCells(count, width, height, density)) cells.push_back(placed(c, density));
    return cells;
}

std::optional<int> swatchAt(int x, int y, int count, int width, int height, int dpi) {
    for (const SwatchCell& cell : swatchCells(count, width, height, dpi)) {
        // The first cell in slot order whose outline holds the point wins.
        if (cell.outline.holds(x, y)) return cell.slot;
    }
    return std::nullopt;
}

std::string slotNumberText(int slot) { return "(" + std::to_string(slot) + "):"; }

std::optional<FamilyLabel> familyLabel(std::int32_t value) {
    static constexpr FamilyLabel kLabels[] = {
        {"BL", 25}, {"R", 27}, {"GRN", 21}, {"P", 27}, {"Y", 27}, {"BR", 25}, {"GRY", 21},
    };
    if (!isShadeFamilyCode(value)) return std::nullopt;
    // The guard keeps the index in 0 to 6: -1 gives index 0 ("BL"), -7 gives index 6 ("GRY").
    return kLabels[static_cast<std::size_t>(-value - 1)];
}

void keepSlotCount(PaletteState& p) {
    // Three filled slots shown give a count of 4. With slot 2 empty the count stays 3. A count of
    // 0 runs no loop and becomes 1.
    p.numcolors = std::clamp(p.numcolors, 0, kPaletteSlots);
    for (int slot = 1; slot <= p.numcolors; ++slot) {
        if (p.palcolors[static_cast<std::size_t>(slot)] == 0) return;
    }
    if (p.numcolors < kPaletteSlots) ++p.numcolors;
}

void drawSwatches(Surface& surface, const PaletteState& p, Colour ink, int dpi) {
    const PageDensity density(dpi);
    const int line = density.lineWidth(1);
    // Clamped so that indexing `palcolors` by slot stays inside the array.
    const int count = std::clamp(p.numcolors, 0, kPaletteSlots);
    for (const StandardCell& at : standardCells(count, surface.width(), surface.height(), density)) {
        const SwatchCell cell = placed(at, density);
        // Text places are given in standard-density pixels along with the density, like the boxes.
        printText(surface, density, at.x + kTextLeft, at.y + kTextTop, slotNumberText(cell.slot), ink);
        const std::int32_t c = p.palcolors[static_cast<std::size_t>(cell.slot)];
        // A positive 24-bit value is a packed colour. 0 is empty. Other values go to familyLabel,
        // which draws nothing outside -1 to -7.
        if (c > 0 && c <= kLargestColour) {
            fillBox(surface, cell.colourBox, static_cast<Colour>(c));
        } else if (c == 0) {
            fillBox(surface, cell.colourBox, consoleColour(15));
        } else if (const std::optional<FamilyLabel> label = familyLabel(c)) {
            printText(surface, density, at.x + label->offset, at.y + kTextTop, label->text, ink);
        }
        frameBox(surface, cell.outline, line, consoleColour(0));
        // Drawn after the black outline, so the selected cell's frame is light red.
        if (cell.slot == p.numsquare) frameBox(surface, cell.outline, line, consoleColour(12));
    }
}

}  // namespace plorvane
