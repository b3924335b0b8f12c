/*
 * Limits a typed number to each setting's range and copies a one-run SettingsOverrides onto
 * SettingsFields. Only the optionals that hold a value replace their fields; empty ones leave the
 * file's or the defaults' value in place.
 */
#include "settings/settings_overrides.h"

#include <algorithm>

#include "files/text_file.h"

namespace plorvane {

namespace {

double limit(double v, double low, double high) { return std::clamp(v, low, high); }

template <typename T>
void take(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

}  // namespace

double clampSize(double v) { return limit(v, 40, 400); }
double clampDetail(double v) { return limit(v, 1, 25); }
double clampComplexity(double v) { return limit(v, 1, 25); }
double clampSmoothness(double v) { return limit(v, 1, 9); }

std::int32_t clampSeconds(double v) {
    const std::int64_t whole = roundHalfEven(v);
    // Rounding comes before the limits: 0.5 rounds to 0 and gives 1, 2.5 gives 2, and 50.5 rounds
    // to 50 and stays 50.
    return whole <= 0 ? 1 : whole > 50 ? 50 : static_cast<std::int32_t>(whole);
}

void applySettingsOverrides(SettingsFields& f, const SettingsOverrides& o) {
    take(f.swidth, o.swidth);
    take(f.detailf, o.detailf);
    take(f.complexy4, o.complexy4);
    take(f.sharpf, o.sharpf);
    take(f.timebl, o.timebl);
    take(f.complexy, o.complexy);
    take(f.mpattern, o.mpattern);
    take(f.smode2, o.smode2);
    take(f.nwait4, o.nwait4);
    take(f.sizeran, o.sizeran);
    take(f.detran, o.detran);
    take(f.compran, o.compran);
    take(f.smoothran, o.smoothran);
    // Each mode sets all three colour fields together; user, for example, gives tcolor 1, tcolor2
    // 1 and upalette 0.
    if (o.colourMode) {
        switch (*o.colourMode) {
            case ColourMode::basic: f.tcolor = 0, f.tcolor2 = 0, f.upalette = 0; break;
            case ColourMode::trueColour: f.tcolor = 1, f.tcolor2 = 0, f.upalette = 0; break;
            case ColourMode::user: f.tcolor = 1, f.tcolor2 = 1, f.upalette = 0; break;
            case ColourMode::randomPalette: f.tcolor = 1, f.tcolor2 = 1, f.upalette = 1; break;
        }
    }
}

}  // namespace plorvane
