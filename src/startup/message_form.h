#pragma once
// The small window in which start-up says why it cannot go on, where a
// display can be reached but the form of the mode cannot be shown: the
// reason in the program's own bitmap font, doubled, wrapped to a few lines,
// and an OK button. OK, Enter, Escape or Space close it, as does the window
// system's close; the display going away ends it too. It needs nothing but
// a platform's message window, so it shows where no toolkit can be had.

#include <string>
#include <string_view>
#include <vector>

#include "platform/display_platform.h"

namespace plorvane {

// `text` cut into lines no wider than `maxWidth` pixels of the bitmap font
// (at its own size): at blanks, and inside a word longer than a line (after
// a '/', '-', '_' or ',' where one fits).
// Characters outside ASCII become one '?' each.
std::vector<std::string> wrapMessageText(std::string_view text, int maxWidth);

// The window's layout for a text, in screen pixels.
struct MessageLayout {
    static constexpr int kScale = 2;        // screen pixels per pixel of the font
    static constexpr int kMargin = 20;
    static constexpr int kLineHeight = 24;  // the font's 7 rows and 5 between lines, doubled
    static constexpr int kTextWidth = 440;  // at most
    static constexpr int kButtonWidth = 88;
    static constexpr int kButtonHeight = 30;

    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
    int buttonLeft = 0;
    int buttonTop = 0;

    static MessageLayout of(std::string_view text);
    bool onButton(int x, int y) const {
        return x >= buttonLeft && x < buttonLeft + kButtonWidth && y >= buttonTop && y < buttonTop + kButtonHeight;
    }
};

inline constexpr Colour kMessageBackground = packColour(240, 240, 240);
inline constexpr Colour kMessageText = kBlack;

// Shows `text` in a message window titled `title` on `platform` and runs the
// platform's loop until the window is closed (or the loop ends otherwise).
// False, at once, when the platform makes no message window.
bool showMessageWindow(DisplayPlatform& platform, const std::string& title, std::string_view text);

}  // namespace plorvane
