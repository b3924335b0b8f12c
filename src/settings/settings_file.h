#pragma once
// The settings file "Plorvane.settings": 66 lines with CR LF. Line 1 holds the
// 23 setting fields, lines 2 to 65 the palette slots 1 to 64, line 66 the
// field `hboss` again.
//
// The configuration dialog writes it at Done; the display form reads it when a
// run starts and the dialog reads it when it opens. Reading is tolerant: the
// readers take one value after another (blanks, commas and line ends all
// separate values), a value that cannot be read leaves its field as it was,
// and palette slots after the end of the file take the last palette value read.

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/data_folder.h"
#include "files/text_file.h"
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
    double smoothran = 0;  // the dialog keeps it as a 16-bit integer
    double ndarg = 0;
    double tcolor2 = 0;
    double upalette = 0;  // the display keeps it as a 16-bit integer
    double numcolors = 0;
    double hboss = 0;

    bool operator==(const SettingsFields&) const = default;
};

// ---------------------------------------------------------------- display --

// What the display form starts with when there is no settings file.
SettingsFields displayDefaults();

// What the display reads: the fields and the palette.
struct DisplaySettings {
    SettingsFields fields = displayDefaults();
    PaletteSlots palcolors{};
    bool fileRead = false;  // false when the file could not be opened
};

struct SettingsOverrides;

// Reads the settings as the display does when it loads: the tolerant reading
// rule, the display's clamps (complexity 1..25, seconds 1..50) and the random
// size when `sizeran` is 1 (drawn from `random`). A missing or unreadable
// file gives the display defaults with an empty palette. `overrides` (when
// given) replace what the file or the defaults gave, before the clamps and
// the random size.
//
// Two things of the display's loading step are left to the display: when
// `upalette` is 1 it calls preparePaletteFolderForDisplay() before it lists
// the palette files, and it resets the generator's first-picture flag.
DisplaySettings readDisplaySettings(const std::filesystem::path& file, RandomSource& random,
                                    const SettingsOverrides* overrides = nullptr);

// The same from values already opened (the file's text); `fileRead` is true.
DisplaySettings readDisplaySettings(ValueReader& values, RandomSource& random,
                                    const SettingsOverrides* overrides = nullptr);

// Makes the palette folder ready for the display's palette file list: creates
// the data folder and the palette folder (mode 0700) when missing, as
// preparePaletteFolder() does. One attempt only, never a loop: true when the palette folder exists afterwards; false
// when it cannot be created, and the display then lists no palette files
// (the generator keeps its palette).
bool preparePaletteFolderForDisplay(const DataFolder& folder);

// ----------------------------------------------------------------- dialog --

// What the configuration dialog's fields hold before it reads the file: its
// defaults at activation (random-palette colour mode, one palette slot,
// pattern mode, fast speed, ...). Fields without a default are 0.
SettingsFields dialogDefaults();

// The dialog's share of the settings: the fields (with its four random flags
// `sizeran`, `detran`, `compran`, `smoothran`), the palette being edited and
// the mode of the last previewed picture.
struct DialogSettings {
    SettingsFields fields = dialogDefaults();
    PaletteSlots palcolors{};
    double mpattern2 = 1;
};

// Reads the settings as the dialog does when it opens: the tolerant reading
// rule, then complexity 1..25, seconds 1..50, smoothness 1..9, the palette
// slot count made whole and 1..64, `nsides` = 4 and `mpattern2` = `mpattern`.
// `detailf`, `swidth` and `complexy2` stay as read. False, with `dialog` unchanged, when the file cannot be opened (the
// dialog then leaves its controls as they are).
bool readDialogSettings(const std::filesystem::path& file, DialogSettings& dialog);

// The same from values already opened (the file's text).
void readDialogSettings(ValueReader& values, DialogSettings& dialog);

// ---------------------------------------------------------------- writing --

// The dialog's state that Done writes. The texts of the fields are the source
// of size, detail, complexity, smoothness and seconds; the member defaults are
// the controls' state when the dialog opens with no settings file.
struct SettingsDialogInputs {
    std::string Text1 = "0";    // "Complexity of shape (0 to 20):" (hidden)
    std::string Text2 = "200";  // "Size of shape: (40 to 400):"
    std::string Text3 = "16";   // "Detail of shape (1 to 25):"
    std::string Text5 = "10";   // "Seconds waited (scr-mode):"
    std::string Text9 = "1";    // "Complexity (1 to 25):"
    std::string Text10 = "2";   // "Smoothness (1 to 9):"
    bool smove = true;          // menu entry "Shapes Animated" checked
    bool Check1 = false;        // "Size is random"
    bool Check2 = false;        // "Detail is random"
    bool Check3 = false;        // "Complexity is random"
    bool Check4 = false;        // "Smoothness is random"
    // The dialog's current fields: `complexy`, `tcolor`, `centerf`,
    // `mpattern`, `nwait4`, `ntimes`, `ndarg`, `tcolor2`, `upalette` and
    // `numcolors` are written as they are; the others are taken from the
    // texts, the menu and the check boxes above.
    SettingsFields fields = dialogDefaults();
    PaletteSlots palcolors{};
};

// The fields as Done sets them: the numbers in the texts with their clamps
// (detail 1..25, size 40..400, hidden complexity 0..20, seconds made whole
// with halves to even and 1..50, complexity 1..25, smoothness 1..9),
// `nsides` = 4, `smode2` from the menu, the four random flags from the check
// boxes and `hboss` = `numcolors`.
SettingsFields settingsAtDone(const SettingsDialogInputs& dialog);

// The exact bytes of the file: line 1 the 23 fields in order, then slots 1 to
// 64 (a slot above `numcolors` as 0), then `hboss`; every line ends with CR LF
// and every number is in the general decimal form, separated by one blank.
std::string settingsFileText(const SettingsFields& fields, const PaletteSlots& palcolors);

struct SettingsWriteResult {
    bool ok = false;
    std::string error;      // one line, for the dialog to show, when not ok
    SettingsFields fields;  // the fields as Done set them (written or not)
};

// Done: sets the fields from the dialog's state and replaces the settings
// file in `folder` (created, mode 0700, when missing). The file is replaced
// as a whole or not at all: a failed write leaves any old file whole and is
// reported in the result.
SettingsWriteResult writeSettings(const DataFolder& folder, const SettingsDialogInputs& dialog);

}  // namespace plorvane
