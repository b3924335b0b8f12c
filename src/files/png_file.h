#pragma once
// PNG files of a surface: 8-bit RGB, compressed with our own small deflate
// encoder (fixed Huffman codes, repeats of the pixel to the left and of the
// row above), so no compression library is needed.

#include <filesystem>
#include <string>

#include "drawing/surface.h"

namespace plorvane {

// The PNG file's bytes.
std::string encodePng(const Surface& surface);

// Writes the PNG file atomically; false with a one-line reason in `error`
// (when given) when it cannot be written, and the old file, if any, is kept.
bool savePng(const Surface& surface, const std::filesystem::path& path,
             std::string* error = nullptr);

}  // namespace plorvane
