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

std::array<ShadeBox, 20> shadeBoxes(int width) {
    std::array<ShadeBox, 20> boxes{};
    int x = kFirstX;
    int y = kFirstY;
    for (int entry = 1; entry <= kShadeEntries; ++entry) {
        boxes[static_cast<std::size_t>(entry - 1)] = {entry, x, y};
        x += kBoxStep;
        if (x + kBoxStep > width) {
            x = kFirstX;
            y += kRowStep;
        }
    }
    return boxes;
}

void drawShadePage(Surface& surface, int code) {
    for (const ShadeBox& box : shadeBoxes(surface.width())) {
        surface.filledBox(box.left, box.top, box.left + kBoxWidth, box.top + kBoxHeight,
                          shadeColour(code, box.entry));
    }
}

std::optional<int> shadeAt(int x, int y, int width) {
    for (const ShadeBox& box : shadeBoxes(width)) {
        if (x >= box.left && x <= box.left + kBoxWidth && y >= box.top && y <= box.top + kBoxHeight) {
            return box.entry;
        }
    }
    return std::nullopt;
}

void drawShadeMark(Surface& surface, int entry, Colour colour) {
    if (entry < 1 || entry > kShadeEntries) return;
    const ShadeBox box = shadeBoxes(surface.width())[static_cast<std::size_t>(entry - 1)];
    for (int clear = 3; clear <= 4; ++clear) {
        surface.box(box.left - clear, box.top - clear, box.left + kBoxWidth + clear, box.top + kBoxHeight + clear,
                    colour);
    }
}

}  // namespace plorvane
