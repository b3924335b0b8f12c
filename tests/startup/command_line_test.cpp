/*
 * Tests parseCommandLine on single raw command-line strings: the mode switch is the first two
 * characters with ASCII letters upper-cased, and the host window is a number read after them, past
 * any spaces or tabs.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

namespace plorvane {
namespace {

TEST(CommandLine, SwitchAndWindowHandle) {
    struct Case {
        const char* text;
        const char* modeSwitch;
        std::uint32_t hostWindow;
    };
    const Case cases[] = {
        {"/s", "/S", 0},
        {"/S", "/S", 0},
        {"/S /x", "/S", 0},
        {"/c:1234", "/C", 0},  // ":" cannot start a number
        {"/p 1234", "/P", 1234},
        {"/p1234", "/P", 1234},
        {"/P  1234", "/P", 1234},
        {"/a 99 trailing", "/A", 99},
        {"/p", "/P", 0},
        {"", "", 0},
        {"/", "/", 0},
        {"s", "S", 0},
        {"xyz 5", "XY", 0},
        {"/p abc", "/P", 0},
        {"/p\t77", "/P", 77},
        {"/p 12.5", "/P", 12},  // made whole, halves to even
        {"/p 4294967295", "/P", 4294967295u},
        {"/p 4294967296", "/P", 0},  // does not fit a 32-bit handle
        {"/p -5", "/P", 0},
        {"/p 1e300", "/P", 0},
        {"/p 1e999", "/P", 0},
        {"\xe9s 5", "\xe9S", 5},  // only ASCII letters change case
    };
    // For example, "/p 12.5" gives 12 because halves round to even, while a value above
    // 4294967295, a negative value or text that is not a number gives 0.
    for (const Case& c : cases) {
        const CommandLine parsed = parseCommandLine(c.text);
        EXPECT_EQ(parsed.modeSwitch, c.modeSwitch) << "\"" << c.text << "\"";
        EXPECT_EQ(parsed.hostWindow, c.hostWindow) << "\"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace plorvane
