/*
 * Splits a slash-switch command line into a switch and a 32-bit host handle. The switch is the
 * first two characters, upper-cased. The handle comes from the text after them, and becomes 0 when
 * its value is not finite or lies outside 0..4294967295.
 */
#include "startup/command_line.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "files/text_file.h"

namespace plorvane {

namespace {

// Only ASCII a-z are changed, so the result does not depend on the locale.
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::uint32_t windowHandle(std::string_view text) {
    const double value = leadingNumber(text);
    if (!std::isfinite(value)) return 0;
    const std::int64_t whole = roundHalfEven(value);
    if (whole < 0 || whole > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return 0;
    return static_cast<std::uint32_t>(whole);
}

}  // namespace

CommandLine parseCommandLine(std::string_view commandLine) {
    CommandLine result;
    // substr clamps, so a one-character line gives a one-character switch and an empty line an
    // empty one.
    const std::string_view head = commandLine.substr(0, 2);
    result.modeSwitch.reserve(head.size());
    for (char c : head) result.modeSwitch.push_back(upperAscii(c));
    if (commandLine.size() > 2) result.hostWindow = windowHandle(commandLine.substr(2));
    return result;
}

}  // namespace plorvane
