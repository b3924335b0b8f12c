/*
 * Reads and writes the palette files and guards their names. One value loop serves both text and
 * file input, and loadPalette checks the folder and the name before that loop runs. On the save
 * side, checkPaletteName applies the naming rule and paletteName turns any problem into "nothing".
 * savePalette then writes paletteFileText's lines under that name. preparePaletteFolder and
 * listPaletteFiles give the editor its folder and its list.
 */
#include "palettes/palette_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "files/file_list.h"
#include "files/text_file.h"
#include "platform/file_system.h"
#include "platform/utf8_text.h"

namespace plorvane {

namespace {

// Fills slots 1 to 64 in order and then `numcolors`, each straight into the caller's variables.
// Slot 0 and the slots above 64 are never written.
void readPaletteValues(ValueReader& reader, PaletteSlots& palcolors, double& numcolors) {
    // The temporary keeps the last value read once the file has ended.
    std::int32_t value = 0;
    for (int slot = 1; slot <= kPaletteSlots; ++slot) {
        reader.read(value);
        palcolors[static_cast<std::size_t>(slot)] = value;
    }
    reader.read(numcolors);
}

}  // namespace

void readPaletteText(std::string text, PaletteSlots& palcolors, double& numcolors) {
    ValueReader reader(std::move(text));
    readPaletteValues(reader, palcolors, numcolors);
}

bool readPaletteFile(const std::filesystem::path& file, PaletteSlots& palcolors, double& numcolors) {
    std::optional<ValueReader> reader = ValueReader::open(file);
    // A file that cannot be opened returns before any slot is written, so the caller's palette
    // stays as it was.
    if (!reader) return false;
    readPaletteValues(*reader, palcolors, numcolors);
    return true;
}

bool loadPalette(const std::filesystem::path& folder, std::string_view fileName,
                 PaletteSlots& palcolors, double& numcolors) {
    // An empty folder (no data folder) would make the name relative.
    if (folder.empty() || !isSafePaletteName(fileName)) return false;
    return readPaletteFile(folder / pathFromUtf8(fileName), palcolors, numcolors);
}

namespace {

bool isControl(unsigned char c) { return c < 32 || c == 127; }

// Characters that no Windows file name may hold.
bool isForbiddenOnWindows(unsigned char c) {
    return isControl(c) || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// CON, PRN, AUX, NUL, COM0..COM9 and LPT0..LPT9, and their forms with the
// superscript digits one to three, in any case: Windows opens the device,
// whatever extension follows.
bool isDeviceName(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // Only ASCII letters are raised to upper case. Other bytes pass unchanged, so the multi-byte
    // endings below are compared byte for byte.
    std::string upper;
    for (const char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (upper == device) return true;
    }
    // Fewer than four characters means "COM" or "LPT" with nothing after them, which is no device.
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
    const std::string_view number = std::string_view(upper).substr(3);
    // `number` is whatever follows the three letters. For example, "lpt9" gives "9" and is
    // refused, while "COM10" gives "10" and passes.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool isSafePaletteName(std::string_view name) {
    // This only refuses names that could leave the folder. The wider Windows character and device
    // checks belong to checkPaletteName, not to loading.
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
#ifdef _WIN32
        if (c == ':') return true;
#endif
        return c == '/' || c == '\\' || isControl(c);
    });
}

PaletteNameCheck checkPaletteName(std::string_view nameField) {
    PaletteNameCheck check;
    // The cut at 19 comes first, so leading blanks count towards the 19 characters.
    std::string_view name = utf8Prefix(nameField, kPaletteNameFieldLength);
    const std::size_t firstKept = name.find_first_not_of(' ');
    name = firstKept == std::string_view::npos ? std::string_view() : name.substr(firstKept);
    // When there is no ".", find gives npos and the whole name stays. For ".hidden" the cut falls
    // at 0 and leaves an empty name.
    name = name.substr(0, name.find('.'));
    check.name = std::string(name);
    // The tests run in the enum's order, and the first one that matches wins. `check.name` is
    // already set, so a refused check still carries what the rule left.
    if (nameField.empty()) {
        check.problem = PaletteNameProblem::NothingTyped;
    } else if (firstKept == std::string_view::npos) {
        check.problem = PaletteNameProblem::OnlyBlanks;
    } else if (name.empty()) {
        check.problem = PaletteNameProblem::NothingBeforeFullStop;
    } else if (!isUtf8(name) || std::any_of(name.begin(), name.end(), [](char c) {
                   return isForbiddenOnWindows(static_cast<unsigned char>(c));
               })) {
        check.problem = PaletteNameProblem::ForbiddenCharacter;
    } else if (isDeviceName(name)) {
        check.problem = PaletteNameProblem::DeviceName;
    }
    return check;
}

std::optional<std::string> paletteName(std::string_view nameField) {
    PaletteNameCheck check = checkPaletteName(nameField);
    if (check.problem != PaletteNameProblem::None) return std::nullopt;
    return std::move(check.name);
}

std::string paletteFileText(const PaletteSlots& palcolors, double numcolors) {
    std::string text;
    // The reservation assumes at most 16 bytes per line. For example, "-2147483648" plus CR LF is
    // 13 bytes.
    text.reserve(16 * (kPaletteSlots + 1));
    for (int slot = 1; slot <= kPaletteSlots; ++slot) {
        text += std::to_string(palcolors[static_cast<std::size_t>(slot)]);
        text += "\r\n";
    }
    text += std::to_string(roundHalfEven(numcolors));
    text += "\r\n";
    return text;
}

bool savePalette(const std::filesystem::path& folder, std::string_view nameField,
                 const PaletteSlots& palcolors, double numcolors, std::string* error) {
    if (folder.empty()) {
        if (error) *error = "no palette folder";
        return false;
    }
    const std::optional<std::string> name = paletteName(nameField);
    if (!name) {
        if (error) *error = "no usable palette name";
        return false;
    }
    // The extension is added after the naming rule has cut at the first ".". So a field holding
    // "sunset.palette" is saved as "sunset.palette" once, not twice.
    return writeFileAtomically(folder / pathFromUtf8(*name + std::string(kPaletteExtension)),
                               paletteFileText(palcolors, numcolors), error);
}

bool preparePaletteFolder(const DataFolder& data, std::string* error) {
    const std::filesystem::path folder = data.paletteFolder();
    std::error_code ec;
    // An existing folder returns at once, without touching the data folder.
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (!data.ensureExists(error)) return false;
    if (std::string reason; !makePrivateFolder(folder, reason)) {
        if (error) *error = pathText(folder) + ": cannot create the folder: " + reason;
        return false;
    }
    // Even after a reported success, the path must be checked again, because it may still not be a
    // folder.
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error) *error = pathText(folder) + ": exists and is not a folder";
        return false;
    }
    return true;
}

std::vector<std::string> listPaletteFiles(const std::filesystem::path& folder) {
    return listFiles(folder, kPalettePattern);
}

}  // namespace plorvane
