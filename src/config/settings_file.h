#pragma once
// The settings file "Plorvane.settings": 66 lines with CR LF. Line 1 holds the
// 23 setting fields, lines 2 to 65 the palette slots 1 to 64, line 66 the
// field `hboss` again.

#include <cstdint>
#include <filesystem>
#include <string>

#include "palettes/palette_file.h"
#include "platform/random.h"

namespace plorvane {

// The 23 fields of line 1, in file order. A field that was never set is 0.
struct SettingsFields {
    double detailf = 0;
    double swidth = 0;
    double complexy2 = 0;
    double complexy = 0;
    double tcolor = 0;
    double nsides = 0;
    double sharpf = 0;
    double centerf = 0;
    double mpattern = 0;
    double nwait4 = 0;
    double ntimes = 0;
    double complexy4 = 0;
    double smode2 = 0;
    std::int32_t timebl = 0;
    double sizeran = 0;
    double detran = 0;
    double compran = 0;
    double smoothran = 0;
    double ndarg = 0;
    double tcolor2 = 0;
    double upalette = 0;  // the display keeps it as a 16-bit integer
    double numcolors = 0;
    double hboss = 0;
};

// What the display form starts with when there is no settings file.
SettingsFields displayDefaults();

// What the display reads: the fields and the palette.
struct DisplaySettings {
    SettingsFields fields = displayDefaults();
    PaletteSlots palcolors{};
    bool fileRead = false;  // false when the file could not be opened
};

// Reads the settings as the display does when it loads: the tolerant reading
// rule, the display's clamps (complexity 1..25, seconds 1..50) and the random
// size when `sizeran` is 1 (drawn from `random`). A missing or unreadable
// file gives the display defaults with an empty palette.
DisplaySettings readDisplaySettings(const std::filesystem::path& file, RandomSource& random);

}  // namespace plorvane
