#include "palettes/palette_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "files/file_list.h"
#include "files/text_file.h"
#include "platform/file_system.h"

namespace plorvane {

namespace {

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
    if (!reader) return false;
    readPaletteValues(*reader, palcolors, numcolors);
    return true;
}

bool loadPalette(const std::filesystem::path& folder, std::string_view fileName,
                 PaletteSlots& palcolors, double& numcolors) {
    // An empty folder (no data folder) would make the name relative.
    if (folder.empty() || !isSafePaletteName(fileName)) return false;
    return readPaletteFile(folder / fileName, palcolors, numcolors);
}

bool isSafePaletteName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == '/' || c == '\\' || c < 32 || c == 127;
    });
}

std::optional<std::string> paletteName(std::string_view nameField) {
    std::string_view name = nameField.substr(0, kPaletteNameFieldLength);
    const std::size_t firstKept = name.find_first_not_of(' ');
    name = firstKept == std::string_view::npos ? std::string_view() : name.substr(firstKept);
    name = name.substr(0, name.find('.'));
    if (!isSafePaletteName(name)) return std::nullopt;
    return std::string(name);
}

std::string paletteFileText(const PaletteSlots& palcolors, double numcolors) {
    std::string text;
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
    return writeFileAtomically(folder / (*name + std::string(kPaletteExtension)),
                               paletteFileText(palcolors, numcolors), error);
}

bool preparePaletteFolder(const DataFolder& data, std::string* error) {
    const std::filesystem::path folder = data.paletteFolder();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (!data.ensureExists(error)) return false;
    if (std::string reason; !makePrivateFolder(folder, reason)) {
        if (error) *error = folder.string() + ": cannot create the folder: " + reason;
        return false;
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error) *error = folder.string() + ": exists and is not a folder";
        return false;
    }
    return true;
}

std::vector<std::string> listPaletteFiles(const std::filesystem::path& folder) {
    return listFiles(folder, kPalettePattern);
}

}  // namespace plorvane
