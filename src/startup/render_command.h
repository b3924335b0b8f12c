#pragma once
// `plorvane --render FILE [--size WxH] [--seed N]`: makes the display's first
// picture on a W x H surface (default 1920 x 1080) without any display and
// writes what the screen would show to FILE (PNG or BMP by its extension).

#include <string>
#include <vector>

namespace plorvane {

// `args` are the arguments after the program name, starting with "--render".
// Returns the process exit status: 0 when the file was written, 2 for a usage
// error, an unwritable file or settings whose mode draws no picture (one line
// on stderr, nothing written).
int renderCommand(const std::vector<std::string>& args);

}  // namespace plorvane
