#pragma once
// Palette files: NAME.palette in the palette folder, 65 lines with CR LF:
// slots 1 to 64, then the slot count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/data_folder.h"

namespace plorvane {

constexpr int kPaletteSlots = 64;

// `palcolors`: index 0 carries nothing, slots 1 to 64 carry the palette
// (0 empty, 1 to 16777215 a colour, -1 to -7 a shade family code); the slots
// above 64 are always 0 and give the palette editor its working room.
using PaletteSlots = std::array<std::int32_t, 102>;

// The extension of every palette file, the pattern of the lists of palette
// files, and the longest text the name field holds.
inline constexpr std::string_view kPaletteExtension = ".palette";
inline constexpr std::string_view kPalettePattern = "*.palette";
constexpr std::size_t kPaletteNameFieldLength = 19;

// ---- Reading -------------------------------------------------------------
//
// The tolerant reading rule, shared by the palette editor's load and the
// generator's random pick: slot i = 1..64 takes the next value of the file;
// once the file has ended every further slot takes the last value read (0
// when nothing at all was read); `numcolors` takes the 65th value, or keeps
// the value it had when the file ends before it. Anything after the 65th value
// is ignored. Slots 0 and 65 and above are not touched.
//
// Values are read one after another (blanks skipped; a comma, a run of blanks
// or a line end ends a value) and each value's text counts by its leading
// number. A slot is a 32-bit integer: fractions are rounded to the nearest
// whole number with halves to even (2.5 -> 2, -3.5 -> -4); values beyond the
// 32-bit range are limited to it (1e308 -> 2147483647, -1e308 -> -2147483648);
// text without a leading number ("nan", "x", an empty value between two commas)
// and numbers too large for a double ("1e400") read as 0; "-0" reads as 0.
// `numcolors` keeps the value as read (a double), by the same text rule.

// Reads palette values from the text of a file. Never fails.
void readPaletteText(std::string text, PaletteSlots& palcolors, double& numcolors);

// Reads a palette file by the tolerant rule above. False, with nothing
// changed, when the file cannot be opened (missing, a folder, no permission).
// Files are read up to 16 MB; the rest counts as past the end.
bool readPaletteFile(const std::filesystem::path& file, PaletteSlots& palcolors,
                     double& numcolors);

// The palette editor's load: reads `fileName` (NAME.palette, as listed by
// listPaletteFiles) from `folder`. False, with nothing changed, when the file
// cannot be opened, `fileName` is not a plain file name (see
// isSafePaletteName) or `folder` is empty (there is no data folder).
bool loadPalette(const std::filesystem::path& folder, std::string_view fileName,
                 PaletteSlots& palcolors, double& numcolors);

// ---- Writing -------------------------------------------------------------

// The naming rule: the first 19 characters of the name field's text (the
// field holds no more; characters, not bytes, so that a letter is never cut
// in two), leading blanks removed, cut at the first "."; so "  sunset" and
// "sunset.palette" both give "sunset", "name.with.dots" gives "name".
//
// A name is refused when it would not stand as the same file name on every
// system the palettes travel between, so that a palette saved on one loads
// on the other: the problems below, checked in this order.
enum class PaletteNameProblem {
    None,
    NothingTyped,           // the field is empty
    OnlyBlanks,             // the field holds blanks alone
    NothingBeforeFullStop,  // nothing comes before the first "." (".palette", "../evil", "..", ".hidden")
    ForbiddenCharacter,     // one of < > : " / \ | ? *, a control character, or bytes that are not UTF-8
    DeviceName,             // CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9 (any case, blanks after
                            // it ignored): names that Windows keeps for its devices
};
struct PaletteNameCheck {
    std::string name;  // what the naming rule leaves, refused or not
    PaletteNameProblem problem = PaletteNameProblem::None;
};
PaletteNameCheck checkPaletteName(std::string_view nameField);

// The name by the naming rule; nothing when it is refused (nothing is saved
// then).
std::optional<std::string> paletteName(std::string_view nameField);

// Whether `name` (NAME.palette, as listed) can be loaded as a file name
// inside the palette folder: not empty, not "." or "..", no "/" or "\" and
// no control character (bytes below 32 and 127), and on Windows no ":"
// (a drive or a stream of another file). Anything that could point
// elsewhere is refused.
bool isSafePaletteName(std::string_view name);

// The content of a palette file: slots 1 to 64 of `palcolors`, one a line,
// then `numcolors`, each as decimal integer text without a leading blank
// ("0", "255", "-3"), every line ended by CR LF. `numcolors` is rounded to a
// whole number (halves to even; NaN gives 0).
std::string paletteFileText(const PaletteSlots& palcolors, double numcolors);

// Saves the palette as `folder`/NAME.palette, NAME from `nameField` by the
// naming rule; an existing file of that name is replaced without a question.
// The file is replaced atomically, so a failed save leaves an old file whole.
// False when nothing was saved: the name is empty or refused, `folder` is
// empty (there is no data folder), or the file cannot be written (reason in
// `error` when given). The folder is not created
// here (see preparePaletteFolder).
bool savePalette(const std::filesystem::path& folder, std::string_view nameField,
                 const PaletteSlots& palcolors, double numcolors, std::string* error = nullptr);

// ---- The palette folder ----------------------------------------------------

// Makes sure the palette folder exists: creates the data folder and then the
// palette folder inside it (mode 0700) when they are missing. Tries once and
// never loops: false (reason in `error`) when the folder cannot be used or
// created, and the palette lists are then simply empty.
bool preparePaletteFolder(const DataFolder& data, std::string* error = nullptr);

// The "*.palette" file names (NAME.palette, no folder) of `folder`: exactly
// the entries of a file list (FileList) with the pattern "*.palette" set to
// that folder, both made by listFiles(). Sorted by the bytes of the names;
// only regular files (a symbolic link counts as what it points to); hidden
// names (starting with ".") and a name that is just ".palette" are left out;
// the extension must be lower case as written. Empty when the folder is
// missing or cannot be read.
std::vector<std::string> listPaletteFiles(const std::filesystem::path& folder);

}  // namespace plorvane
