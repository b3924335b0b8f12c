#pragma once
// The program's command line: the mode switch and, for the preview and
// password-change modes, the handle of the host window.

#include <cstdint>
#include <string>
#include <string_view>

namespace plorvane {

struct CommandLine {
    // The first two characters of the command line, upper-cased: "/S" show,
    // "/C" configure, "/P" preview, "/A" password change. Shorter when the
    // command line is shorter (empty for an empty command line); anything
    // else is not a mode and starts nothing.
    std::string modeSwitch;
    // The window handle given after "/P" and "/A": the leading number of the
    // text after the first two characters (blanks skipped, fractions made
    // whole with halves to even). 0 when there is no number, and also when
    // the number does not fit a 32-bit handle (negative or above 4294967295),
    // so a bad handle behaves like a missing one.
    std::uint32_t hostWindow = 0;
};

// Parses the text after the program's own name. Never fails; every text
// gives a switch and a handle (both possibly meaningless).
CommandLine parseCommandLine(std::string_view commandLine);

}  // namespace plorvane
