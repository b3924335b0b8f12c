#pragma once
// `plorvane --render FILE [--size WxH] [--seed N]`: makes the display's first
// picture on a W x H surface (default 1920 x 1080) without any display and
// writes what the screen would show to FILE (PNG or BMP by its extension).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "platform/random.h"
#include "settings/settings_file.h"

namespace plorvane {

// `args` are the arguments after the program name, starting with "--render".
// Returns the process exit status: 0 when the file was written, 2 for a usage
// error, an unwritable file or settings whose mode draws no picture (one line
// on stderr, nothing written).
int renderCommand(const std::vector<std::string>& args);

// The display's first picture for `settings` on a `width` x `height` area,
// as --render writes it: an animated single shape stands centred. Without a
// picture, `status` and `error` say why: 2 for a pattern mode that draws
// nothing, 1 for a failed capture.
struct RenderedPicture {
    std::optional<Surface> picture;
    int status = 0;
    std::string error;
};
RenderedPicture renderFirstPicture(const DisplaySettings& settings, int width, int height, RandomSource& random,
                                   const std::filesystem::path& paletteFolder);

}  // namespace plorvane
