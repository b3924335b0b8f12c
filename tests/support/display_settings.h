#pragma once
// The settings file of an end-to-end display run: the display's defaults
// with these motion and timing fields, a shape 200 pixels wide, and no
// palette of the user's.

#include <string>

#include "settings/settings_file.h"

namespace plorvane::testing {

inline std::string displaySettingsText(double mpattern, double nwait4, int timebl, double smode2 = 0) {
    SettingsFields f = displayDefaults();
    f.mpattern = mpattern;
    f.nwait4 = nwait4;
    f.timebl = timebl;
    f.smode2 = smode2;
    f.swidth = 200;
    return settingsFileText(f, PaletteSlots{});
}

}  // namespace plorvane::testing
