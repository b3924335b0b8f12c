/*
 * Builds the text printed for the help and version switches. usageText joins one fixed list of
 * switches, with the /A and --idle lines chosen by platform at compile time, and appends the
 * module options' own usage lines. Option help therefore comes from the options themselves.
 * versionText puts the program name before the build's version.
 */
#include "startup/usage.h"

#include "startup/module_options.h"

namespace plorvane {

std::string usageText() {
    // The adjacent literals, the #ifdef branches included, merge into one literal before the +
    // appends moduleOptionsUsage(). The options' lines therefore always come last.
    return "Usage: plorvane /S                show the screensaver on the whole screen\n"
           "       plorvane /P ID             show the sample picture inside window ID (decimal)\n"
#ifdef _WIN32
           "       plorvane /A ID             the system's password-change dialog, owned by window ID\n"
           "                                  (where the system still has one)\n"
#else
           "       plorvane /A ID             password change (the system's screen locker does it)\n"
#endif
           "       plorvane /C                configure\n"
           "       plorvane --root [OPTION...]\n"
           "                                  run inside $XSCREENSAVER_WINDOW, else on the root window\n"
           "       plorvane --window-id ID [OPTION...]\n"
           "                                  run inside window ID (0x... or decimal)\n"
#ifndef _WIN32
           "       plorvane --idle [TIME]     start /S after TIME without input (5 = minutes, 90s, 1h;\n"
           "                                  default 10 minutes)\n"
#endif
           "       plorvane --render FILE [--size WxH] [--seed N]\n"
           "                                  write the first picture to FILE (.png or .bmp)\n"
           "       plorvane --help | --version\n"
           "Switches take any case; only their first two characters count.\n"
           "\n"
           "Options of --root and --window-id replace the settings file's values for\n"
           "that run (numbers out of range go to the nearest end; nothing is written):\n" +
           moduleOptionsUsage();
}

// Starting the chain with a std::string makes each + join text rather than add pointers.
std::string versionText() { return std::string("plorvane ") + PLORVANE_VERSION + "\n"; }

}  // namespace plorvane
