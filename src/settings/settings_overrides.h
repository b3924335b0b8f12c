#pragma once
// Settings given for one run instead of the settings file's: a screen
// locker's settings window passes them on the command line in module mode.
// They are applied over what the file (or the defaults) gave, before the
// display's clamps and its random size; nothing is written back.

#include <cstdint>
#include <optional>

#include "settings/settings_file.h"

namespace plorvane {

// One choice of the dialog's "Color mode" menu.
enum class ColourMode { basic, trueColour, user, randomPalette };

struct SettingsOverrides {
    std::optional<double> swidth;      // size, 40 to 400
    std::optional<double> detailf;     // detail, 1 to 25
    std::optional<double> complexy4;   // complexity, 1 to 25
    std::optional<double> sharpf;      // smoothness, 1 to 9
    std::optional<std::int32_t> timebl;  // seconds between pictures, 1 to 50
    std::optional<double> complexy;    // 1 regular, 2 fancy
    std::optional<double> mpattern;    // 0 single shape, 1 pattern
    std::optional<double> smode2;      // 0 animated, 1 stationary
    std::optional<double> nwait4;      // 1 slow, 0 fast
    std::optional<ColourMode> colourMode;
    std::optional<double> sizeran;
    std::optional<double> detran;
    std::optional<double> compran;
    std::optional<double> smoothran;
};

// The values the dialog's Done would store for a number typed into its
// field: fractions stay, out-of-range values go to the nearest end. Seconds
// are made whole first (halves to the even neighbour).
double clampSize(double v);
double clampDetail(double v);
double clampComplexity(double v);
double clampSmoothness(double v);
std::int32_t clampSeconds(double v);

// Writes every given value into `fields`; the colour mode sets `tcolor`,
// `tcolor2` and `upalette` as the dialog's menu does.
void applySettingsOverrides(SettingsFields& fields, const SettingsOverrides& overrides);

}  // namespace plorvane
