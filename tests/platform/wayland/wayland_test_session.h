#pragma once
// What the private compositors of the Wayland end-to-end tests (sway and
// KWin) share: the user their sessions run as, their screenshots, and the
// tail of a log for a failure's message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace plorvane::testing {

// The user the session's programs run as; nothing when running as root and
// the test user is missing.
std::optional<ProcessUser> sessionUser();

// Gives a file or folder to the session's user (a no-op when the tests run
// as that user).
void giveTo(const std::filesystem::path& path, const ProcessUser& user);

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A binary PPM (P6, 8 bits a channel) read from `file`; empty when it is
// missing or of another kind.
Screenshot readPpm(const std::filesystem::path& file);

// The last `lines` lines of `text`.
std::string lastLines(const std::string& text, std::size_t lines);

}  // namespace plorvane::testing
