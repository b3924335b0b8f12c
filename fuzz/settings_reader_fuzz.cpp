// Reads any bytes as a settings file with both readers and checks what every
// reading must give: the clamps hold, no field is NaN or infinite, and a file
// written from what was read reads back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_require.h"
#include "settings/settings_file.h"

namespace {

using plorvane::SettingsFields;


bool allFinite(const SettingsFields& f) {
    const double values[] = {f.detailf, f.swidth,  f.complexy2, f.complexy,  f.tcolor,   f.nsides,
                             f.sharpf,  f.centerf, f.mpattern,  f.nwait4,    f.ntimes,   f.complexy4,
                             f.smode2,  f.sizeran, f.detran,    f.compran,   f.smoothran, f.ndarg,
                             f.tcolor2, f.upalette, f.numcolors, f.hboss};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Fifteen significant digits carry a double through text and back, except at
// the ends of the range: near the largest double the rounded text is beyond
// it, and subnormal values have fewer digits of their own.
bool survivesText(const SettingsFields& f) {
    const double values[] = {f.detailf, f.swidth,  f.complexy2, f.complexy,  f.tcolor,   f.nsides,
                             f.sharpf,  f.centerf, f.mpattern,  f.nwait4,    f.ntimes,   f.complexy4,
                             f.smode2,  f.sizeran, f.detran,    f.compran,   f.smoothran, f.ndarg,
                             f.tcolor2, f.upalette, f.numcolors, f.hboss};
    for (double v : values) {
        const double a = std::fabs(v);
        if (a > 1e300 || (a != 0 && a < 1e-300)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    plorvane::SeededRandom random(size);
    plorvane::ValueReader forDisplay(text);
    const plorvane::DisplaySettings display = plorvane::readDisplaySettings(forDisplay, random);
    const SettingsFields& d = display.fields;
    require(display.fileRead);
    require(allFinite(d));
    require(d.timebl >= 1 && d.timebl <= 50);
    require(d.complexy4 >= 1 && d.complexy4 <= 25);
    if (d.sizeran == 1) require(d.swidth >= 40 && d.swidth <= 399 && d.swidth == std::floor(d.swidth));
    require(d.upalette == std::floor(d.upalette) && std::fabs(d.upalette) <= 32768);
    require(display.palcolors[0] == 0 && display.palcolors[65] == 0);

    plorvane::DialogSettings dialog;
    plorvane::ValueReader forDialog(text);
    plorvane::readDialogSettings(forDialog, dialog);
    const SettingsFields& g = dialog.fields;
    require(allFinite(g));
    require(g.timebl >= 1 && g.timebl <= 50);
    require(g.complexy4 >= 1 && g.complexy4 <= 25);
    require(g.sharpf >= 1 && g.sharpf <= 9);
    require(g.nsides == 4);
    require(dialog.mpattern2 == g.mpattern);

    // Writing what the dialog read and reading it again changes nothing more.
    if (survivesText(g)) {
        const std::string written = plorvane::settingsFileText(g, dialog.palcolors);
        plorvane::DialogSettings again;
        plorvane::ValueReader back(written);
        plorvane::readDialogSettings(back, again);
        require(plorvane::settingsFileText(again.fields, again.palcolors) == written);
    }
    return 0;
}
