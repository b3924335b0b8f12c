// Feeds arbitrary bytes to the palette reader and to the naming rule.
//
// Checks, besides the absence of crashes and sanitizer reports:
//   - the reader touches only slots 1 to 64;
//   - whatever it read, writing the palette and reading the text back gives
//     the same slots and the count as a whole number;
//   - a name accepted by the naming rule is a plain file name of at most 19
//     characters (UTF-8, so up to four bytes each), without blanks in front
//     and without a full stop.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/text_file.h"
#include "fuzz_require.h"
#include "palettes/palette_file.h"
#include "platform/utf8_text.h"

using namespace plorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    PaletteSlots slots;
    slots.fill(12345);
    double numcolors = 7.5;
    readPaletteText(text, slots, numcolors);
    require(slots[0] == 12345);
    for (std::size_t i = kPaletteSlots + 1; i < slots.size(); ++i) require(slots[i] == 12345);

    PaletteSlots again;
    again.fill(-99);
    double count = -1;
    readPaletteText(paletteFileText(slots, numcolors), again, count);
    for (int i = 1; i <= kPaletteSlots; ++i) {
        require(again[static_cast<std::size_t>(i)] == slots[static_cast<std::size_t>(i)]);
    }
    require(count == static_cast<double>(roundHalfEven(numcolors)) || !std::isfinite(numcolors));

    if (const auto name = paletteName(text)) {
        require(isSafePaletteName(*name));
        require(isUtf8(*name));
        require(utf8Length(*name) <= kPaletteNameFieldLength);
        require(name->front() != ' ');
        require(name->find('.') == std::string::npos);
        require(name->find('/') == std::string::npos);
    }
    return 0;
}
