#pragma once
// Palette files: NAME.palette in the palette folder, 65 lines with CR LF:
// slots 1 to 64, then the slot count.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plorvane {

constexpr int kPaletteSlots = 64;

// `palcolors`: index 0 carries nothing, slots 1 to 64 carry the palette
// (0 empty, 1 to 16777215 a colour, -1 to -7 a shade family code); the slots
// above 64 are always 0 and give the palette editor its working room.
using PaletteSlots = std::array<std::int32_t, 102>;

// Reads a palette file by the tolerant rule: slot i = 1..64 takes the next
// value, or the last value read when the file has ended (0 when none was
// read); `numcolors` takes the 65th value, or keeps its value. False, with
// nothing changed, when the file cannot be opened.
bool readPaletteFile(const std::filesystem::path& file, PaletteSlots& palcolors,
                     double& numcolors);

// The "*.palette" file names (NAME.palette, no folder) of `folder` in a stable
// order; empty when the folder is missing or cannot be read.
std::vector<std::string> listPaletteFiles(const std::filesystem::path& folder);

}  // namespace plorvane
