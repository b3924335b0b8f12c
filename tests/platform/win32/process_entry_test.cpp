/*
 * Checks that argumentsFromCommandLine drops the program name, splits the rest by the system's
 * quoting rules into UTF-8, and gives nothing for an empty or null line.
 */
#include "platform/win32/process_entry.h"

#include <gtest/gtest.h>

namespace plorvane {
namespace {

TEST(ProcessArguments, SplitTheWideCommandLineAfterTheProgramIntoUtf8) {
    struct Case {
        const wchar_t* line;
        std::vector<std::string> args;
    };
    // In the quoting case, \" keeps a quote inside the argument, backslashes with no quote after
    // them stay as they are, and "" gives an empty argument.
    const Case cases[] = {
        // How Windows starts a screensaver.
        {LR"("C:\Windows\System32\plorvane.scr" /s)", {"/s"}},
        {LR"(C:\WINDOWS\SYSTEM32\PLORVA~1.SCR /p 1234)", {"/p", "1234"}},
        {LR"("C:\Program Files\x\plorvane.scr" /c:4567)", {"/c:4567"}},
        {LR"("C:\Program Files\x\plorvane.scr")", {}},
        {LR"(plorvane.scr   )", {}},
        // Quotes and backslashes by the system's rules; any character.
        {L"plorvane.scr --render \"C:\\Bilder\\sch\u00f6n \u4e2d.png\" --seed 5",
         {"--render", "C:\\Bilder\\sch\xc3\xb6n \xe4\xb8\xad.png", "--seed", "5"}},
        {LR"(plorvane.scr "a\"b" c\\d "")", {"a\"b", "c\\\\d", ""}},
        {L"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(argumentsFromCommandLine(c.line), c.args);
    EXPECT_EQ(argumentsFromCommandLine(nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace plorvane
