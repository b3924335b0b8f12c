#include "startup/usage.h"

namespace plorvane {

std::string usageText() {
    return "Usage: plorvane /S                show the screensaver on the whole screen\n"
           "       plorvane /P ID             show the sample picture inside window ID (decimal)\n"
           "       plorvane /A ID             password change (the system's screen locker does it)\n"
           "       plorvane /C                configure\n"
           "       plorvane --root            run inside $XSCREENSAVER_WINDOW, else on the root window\n"
           "       plorvane --window-id ID    run inside window ID (0x... or decimal)\n"
           "       plorvane --render FILE [--size WxH] [--seed N]\n"
           "                                  write the first picture to FILE (.png or .bmp)\n"
           "       plorvane --help | --version\n"
           "Switches take any case; only their first two characters count.\n";
}

std::string versionText() { return std::string("plorvane ") + PLORVANE_VERSION + "\n"; }

}  // namespace plorvane
