/*
 * Holds the seven shade families and works out where a family's 20 shade boxes stand, then draws
 * them, finds the box under a point and rings one box for the keyboard. No layout is stored:
 * shadeBoxes, drawShadePage, shadeAt and drawShadeMark each run standardBoxes again from the
 * page's width and dots per inch. Drawing, hit-testing and the ring therefore agree as long as
 * they are given the same width and density.
 */
#include "palettes/colour_picking.h"

#include "palettes/shade_tables.h"

namespace plorvane {
namespace {

constexpr int kFirstX = 8;
constexpr int kFirstY = 66;
constexpr int kBoxStep = 104;
constexpr int kRowStep = 66;
constexpr int kBoxWidth = 81;   // right edge minus left edge
constexpr int kBoxHeight = 33;
// The keyboard's ring: two pixels wide, three clear of its box.
constexpr int kRingClear = 3;
constexpr int kRingWidth = 2;

}  // namespace

const std::array<ShadeFamily, 7> kShadeFamilies = {{
    {kShadeBlue, "Blue", "Please choose a shade of blue:", 2295},
    {kShadeRed, "Red", "Please choose a shade of red:", 2295},
    {kShadeGreen, "Green", "Please choose a shade of green:", 2415},
    {kShadePurple, "Purple", "Please choose a shade of purple:", 2415},
    {kShadeYellow, "Yellow", "Please choose a shade of yellow:", 2415},
    {kShadeBrown, "Brown", "Please choose a shade of brown:", 2415},
    {kShadeGrey, "Grey", "Please choose a shade of grey:", 2295},
}};

namespace {

// A box's place in pixels of the standard density.
struct StandardBox {
    int entry;
    int x;
    int y;
};

// The boxes are laid out in pixels of the standard density; whether the
// next box fits is asked at the page's own.
std::array<StandardBox, 20> standardBoxes(int width, const PageDensity& density) {
    std::array<StandardBox, 20> boxes{};
    int x = kFirstX;
    int y = kFirstY;
    for (int entry = 1; entry <= kShadeEntries; ++entry) {
        boxes[static_cast<std::size_t>(entry - 1)] = {entry, x, y};
        x += kBoxStep;
        // x already holds the next box's left edge, and the row wraps when that edge plus one step
        // passes the width. At 800 pixels, after the box at 632, x becomes 736, and 736 + 104 =
        // 840 exceeds 800, so the eighth box starts the next row.
        if (density.at(x + kBoxStep) > width) {
            x = kFirstX;
            y += kRowStep;
        }
    }
    return boxes;
}

// `around` widens the box by that many standard pixels on every side before scaling; 0 gives the
// box itself.
PixelBox placed(const StandardBox& box, const PageDensity& density, int around = 0) {
    return density.box(box.x - around, box.y - around, box.x + kBoxWidth + around, box.y + kBoxHeight + around);
}

}  // namespace

std::array<ShadeBox, 20> shadeBoxes(int width, int dpi) {
    const PageDensity density(dpi);
    std::array<ShadeBox, 20> boxes{};
    for (const StandardBox& box : standardBoxes(width, density)) {
        const PixelBox p = placed(box, density);
        boxes[static_cast<std::size_t>(box.entry - 1)] = {box.entry, p.left, p.top, p.right, p.bottom};
    }
    return boxes;
}

void drawShadePage(Surface& surface, int code, int dpi) {
    const PageDensity density(dpi);
    for (const StandardBox& box : standardBoxes(surface.width(), density)) {
        fillBox(surface, placed(box, density), shadeColour(code, box.entry));
    }
}

std::optional<int> shadeAt(int x, int y, int width, int dpi) {
    const PageDensity density(dpi);
    for (const StandardBox& box : standardBoxes(width, density)) {
        if (placed(box, density).holds(x, y)) return box.entry;
    }
    return std::nullopt;
}

void drawShadeMark(Surface& surface, int entry, Colour colour, int dpi) {
    if (entry < 1 || entry > kShadeEntries) return;
    const PageDensity density(dpi);
    const StandardBox box = standardBoxes(surface.width(), density)[static_cast<std::size_t>(entry - 1)];
    // The box is widened by 3 + 2 - 1 = 4 standard pixels per side, and the ring is drawn along
    // the inside of that larger box, so its outer edge is the widened box's edge.
    frameBox(surface, placed(box, density, kRingClear + kRingWidth - 1), density.lineWidth(kRingWidth), colour);
}

}  // namespace plorvane
