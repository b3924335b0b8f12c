#include "settings/settings_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/file_system.h"
#include "platform/utf8_text.h"
#include "settings/settings_overrides.h"

namespace plorvane {

namespace fs = std::filesystem;

namespace {

// Which fields the reading form keeps as 16-bit integers; a value read into
// such a field is made whole and limited to the 16-bit range.
struct SixteenBitFields {
    bool smoothran = false;
    bool upalette = false;
};

void readInto(ValueReader& values, double& field, bool sixteenBit) {
    if (!sixteenBit) {
        values.read(field);
        return;
    }
    std::int16_t whole = 0;
    if (values.read(whole)) field = whole;
}

// A palette value as a slot holds it: made whole, within the 32-bit range.
std::int32_t slotValue(double v) {
    const std::int64_t whole = roundHalfEven(v);
    if (whole > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (whole < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

// The reading rule shared by both readers: 23 values into the fields in file
// order, then 64 values through one temporary into slots 1 to 64. A failed
// read leaves its field as it was; a slot whose read failed takes the
// temporary's last value (0 when no palette value was read). The last line
// (`hboss` again) is not read.
void readFieldsAndPalette(ValueReader& values, SettingsFields& f, PaletteSlots& palcolors,
                          SixteenBitFields sixteenBit) {
    values.read(f.detailf);
    values.read(f.swidth);
    values.read(f.complexy2);
    values.read(f.complexy);
    values.read(f.tcolor);
    values.read(f.nsides);
    values.read(f.sharpf);
    values.read(f.centerf);
    values.read(f.mpattern);
    values.read(f.nwait4);
    values.read(f.ntimes);
    values.read(f.complexy4);
    values.read(f.smode2);
    values.read(f.timebl);
    values.read(f.sizeran);
    values.read(f.detran);
    values.read(f.compran);
    readInto(values, f.smoothran, sixteenBit.smoothran);
    values.read(f.ndarg);
    values.read(f.tcolor2);
    readInto(values, f.upalette, sixteenBit.upalette);
    values.read(f.numcolors);
    values.read(f.hboss);

    double temporary = 0;
    for (int i = 1; i <= kPaletteSlots; ++i) {
        values.read(temporary);
        palcolors[static_cast<std::size_t>(i)] = slotValue(temporary);
    }
}

void limitAbove(double& v, double high) {
    if (v > high) v = high;
}
void limitBelow(double& v, double low) {
    if (v < low) v = low;
}

void limitSeconds(std::int32_t& timebl) {
    if (timebl < 1) timebl = 1;
    if (timebl > 50) timebl = 50;
}

}  // namespace

// ---------------------------------------------------------------- display --

SettingsFields displayDefaults() {
    SettingsFields f;
    f.mpattern = 1;
    f.smode2 = 0;
    f.timebl = 10;
    f.swidth = 200;
    f.detailf = 20;
    f.complexy = 2;
    f.complexy4 = 1;
    f.sharpf = 2;
    f.centerf = 1;
    f.tcolor = 1;
    f.tcolor2 = 1;
    f.upalette = 0;
    return f;
}

namespace {

// What follows the reading: the given overrides, then the display's clamps
// and its random size.
void finishDisplaySettings(DisplaySettings& s, RandomSource& random, const SettingsOverrides* overrides) {
    if (overrides) applySettingsOverrides(s.fields, *overrides);
    limitAbove(s.fields.complexy4, 25);
    limitBelow(s.fields.complexy4, 1);
    limitSeconds(s.fields.timebl);
    if (s.fields.sizeran == 1) s.fields.swidth = std::floor(random.next() * 360) + 40;
}

}  // namespace

DisplaySettings readDisplaySettings(ValueReader& values, RandomSource& random, const SettingsOverrides* overrides) {
    DisplaySettings s;
    s.fileRead = true;
    readFieldsAndPalette(values, s.fields, s.palcolors, SixteenBitFields{.smoothran = false, .upalette = true});
    finishDisplaySettings(s, random, overrides);
    return s;
}

DisplaySettings readDisplaySettings(const fs::path& file, RandomSource& random, const SettingsOverrides* overrides) {
    std::optional<ValueReader> values = ValueReader::open(file);
    if (!values) {
        // No file: the defaults, which need no clamp and draw no size.
        DisplaySettings s;
        if (overrides) finishDisplaySettings(s, random, overrides);
        return s;
    }
    return readDisplaySettings(*values, random, overrides);
}

bool preparePaletteFolderForDisplay(const DataFolder& folder) {
    // The same single attempt as the dialog's; the display shows no reason.
    return preparePaletteFolder(folder);
}

// ----------------------------------------------------------------- dialog --

SettingsFields dialogDefaults() {
    SettingsFields f;
    f.upalette = 1;
    f.tcolor = 1;
    f.tcolor2 = 1;
    f.numcolors = 1;
    f.nwait4 = 0;
    f.ntimes = 0;
    f.mpattern = 1;
    f.sharpf = 2;
    f.complexy4 = 1;
    f.centerf = 1;
    f.detailf = 20;
    f.complexy = 2;
    f.swidth = 200;
    return f;
}

void readDialogSettings(ValueReader& values, DialogSettings& dialog) {
    SettingsFields& f = dialog.fields;
    readFieldsAndPalette(values, f, dialog.palcolors, SixteenBitFields{.smoothran = true, .upalette = false});
    limitAbove(f.complexy4, 25);
    limitBelow(f.complexy4, 1);
    limitSeconds(f.timebl);
    f.nsides = 4;
    limitBelow(f.sharpf, 1);
    limitAbove(f.sharpf, 9);
    // The palette slot count of a hand-edited file: whole and 1 to 64, the
    // only counts the palette editor and Done can work with.
    f.numcolors = std::isnan(f.numcolors) ? 1.0 : std::clamp<double>(roundHalfEven(f.numcolors), 1, kPaletteSlots);
    dialog.mpattern2 = f.mpattern;
}

bool readDialogSettings(const fs::path& file, DialogSettings& dialog) {
    std::optional<ValueReader> values = ValueReader::open(file);
    if (!values) return false;
    readDialogSettings(*values, dialog);
    return true;
}

// ---------------------------------------------------------------- writing --

SettingsFields settingsAtDone(const SettingsDialogInputs& dialog) {
    SettingsFields f = dialog.fields;

    f.detailf = clampDetail(leadingNumber(dialog.Text3));
    f.swidth = clampSize(leadingNumber(dialog.Text2));

    f.complexy2 = leadingNumber(dialog.Text1);
    limitAbove(f.complexy2, 20);
    limitBelow(f.complexy2, 0);

    f.nsides = 4;
    f.smode2 = dialog.smove ? 0 : 1;

    // Seconds are made whole first (halves to even), then limited.
    f.timebl = clampSeconds(leadingNumber(dialog.Text5));
    f.complexy4 = clampComplexity(leadingNumber(dialog.Text9));
    f.sharpf = clampSmoothness(leadingNumber(dialog.Text10));

    f.sizeran = dialog.Check1 ? 1 : 0;
    f.detran = dialog.Check2 ? 1 : 0;
    f.compran = dialog.Check3 ? 1 : 0;
    f.smoothran = dialog.Check4 ? 1 : 0;

    f.hboss = f.numcolors;
    return f;
}

std::string settingsFileText(const SettingsFields& f, const PaletteSlots& palcolors) {
    LineWriter out;
    out.line({f.detailf, f.swidth, f.complexy2, f.complexy, f.tcolor, f.nsides, f.sharpf, f.centerf,
              f.mpattern, f.nwait4, f.ntimes, f.complexy4, f.smode2, static_cast<double>(f.timebl),
              f.sizeran, f.detran, f.compran, f.smoothran, f.ndarg, f.tcolor2, f.upalette, f.numcolors,
              f.hboss});
    for (int i = 1; i <= kPaletteSlots; ++i) {
        // A slot within the count is written as it is, every other one as 0.
        const double value = i <= f.numcolors ? palcolors[static_cast<std::size_t>(i)] : 0;
        out.line(value);
    }
    out.line(f.hboss);
    return out.str();
}

SettingsWriteResult writeSettings(const DataFolder& folder, const SettingsDialogInputs& dialog) {
    SettingsWriteResult result;
    result.fields = settingsAtDone(dialog);
    if (!folder.ensureExists(&result.error)) {
        if (result.error.empty()) result.error = "cannot create the folder " + pathText(folder.root());
        return result;
    }
    const fs::path file = folder.settingsFile();
    result.ok = writeFileAtomically(file, settingsFileText(result.fields, dialog.palcolors), &result.error);
    if (result.ok)
        result.error.clear();
    else if (result.error.empty())
        result.error = "cannot write " + pathText(file);
    return result;
}

}  // namespace plorvane
