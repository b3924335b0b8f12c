/*
 * Works out a density from the X server's resource text or from a screen's width in pixels and
 * millimetres, and picks the dialog's density from those two. The functions are pure and share no
 * state.
 */
#include "platform/screen_density.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/controls.h"

namespace plorvane {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so a line ending in \r\n still matches
// Xft.dpi.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<int> xftDpi(std::string_view resources) {
    std::optional<int> found;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // With no newline left, the rest of the text is the last line and the loop ends after it.
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string value(trimmed(line.substr(colon + 1)));
        if (value.empty()) continue;
        char* stop = nullptr;
        const double dpi = std::strtod(value.c_str(), &stop);
        // A value with trailing characters, such as 96px, or one outside 1 to 100000 is skipped.
        if (stop != value.c_str() + value.size() || !std::isfinite(dpi) || dpi < 1 || dpi > 100000) continue;
        // As the server's resource database does, the last setting counts.
        found = static_cast<int>(std::lround(dpi));
    }
    return found;
}

std::optional<int> screenSizeDpi(int pixels, int millimetres) {
    if (pixels <= 0 || millimetres <= 0) return std::nullopt;
    constexpr double kStep = kStandardDpi / 4.0;
    const double dpi = pixels * 25.4 / millimetres;
    // Example: 1920 pixels over 508 mm gives 96.0, which is 4 steps of 24, so 96. A result under
    // half a step rounds to 0 and is raised to one step.
    return static_cast<int>(std::max(1.0, std::round(dpi / kStep)) * kStep);
}

int dialogDpi(std::optional<int> userSetting, std::optional<int> screenSize) {
    // The user's setting wins even when the screen's size is known; the clamp then applies to
    // whichever value was chosen.
    const int dpi = userSetting ? *userSetting : screenSize ? *screenSize : kStandardDpi;
    return std::clamp(dpi, kSmallestDpi, kLargestDpi);
}

}  // namespace plorvane
