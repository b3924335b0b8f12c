// Feeds arbitrary bytes to the BMP loader, as the content of a file.
//
// Checks, besides the absence of crashes and sanitizer reports:
//   - a loaded picture has sides from 1 to 16384 and fits in the file
//     (three bytes a pixel at least);
//   - every loaded pixel is a 24-bit colour;
//   - saving a loaded picture and loading it again gives the same pixels.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawing/surface.h"
#include "fuzz_require.h"

using namespace plorvane;

namespace {

// A file in this process's scratch folder, which is removed at exit.
std::filesystem::path scratch(const char* name) {
    // Never destroyed, so that the exit handler can still use it.
    static const std::filesystem::path* const dir = [] {
        auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("plorvane-bmp-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*dir, ignored);
        });
        return d;
    }();
    return *dir / name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = scratch("in.bmp");
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const std::optional<Surface> s = loadBmp(input);
    if (!s) return 0;
    require(s->width() >= 1 && s->width() <= 16384 && s->height() >= 1 && s->height() <= 16384);
    require(static_cast<std::size_t>(s->width()) * static_cast<std::size_t>(s->height()) * 3 <= size);
    for (const Colour p : s->pixels()) require(p <= Surface::kColourMask);

    const auto copy = scratch("copy.bmp");
    require(saveBmp(*s, copy));
    const std::optional<Surface> again = loadBmp(copy);
    require(again.has_value() && again->pixels() == s->pixels() && again->width() == s->width());
    return 0;
}
