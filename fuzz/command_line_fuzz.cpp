// The command line parser for any text: the switch is the first two
// characters upper-cased, and the handle depends only on the text after them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_require.h"
#include "startup/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const plorvane::CommandLine parsed = plorvane::parseCommandLine(text);
    require(parsed.modeSwitch.size() == (size < 2 ? size : 2));
    for (std::size_t i = 0; i < parsed.modeSwitch.size(); ++i) {
        const char c = text[i];
        const char expected = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        require(parsed.modeSwitch[i] == expected);
    }
    if (size >= 2) {
        std::string otherSwitch = text;
        otherSwitch[0] = '/';
        otherSwitch[1] = 'q';
        require(plorvane::parseCommandLine(otherSwitch).hostWindow == parsed.hostWindow);
    }
    return 0;
}
