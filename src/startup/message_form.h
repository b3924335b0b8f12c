#pragma once
// The small window in which start-up says why it cannot go on, where a
// display can be reached but the form of the mode cannot be shown: the
// reason in the program's own bitmap font (startup/message_text.h, accented
// Latin letters included), enlarged for the screen's density and wrapped to
// a few lines, and an OK button. OK, Enter, Escape or Space close it, as does the window
// system's close; the display going away ends it too. It needs nothing but
// a platform's message window, so it shows where no toolkit can be had.

#include <string>
#include <string_view>
#include <vector>

#include "platform/display_platform.h"

namespace plorvane {

// `text` as shown (startup/message_text.h) cut into lines no wider than
// `maxWidth` pixels of the bitmap font (at its own size): at blanks, and
// inside a word longer than a line (after a '/', '-', '_' or ',' where one
// fits), never inside a character.
std::vector<std::string> wrapMessageText(std::string_view text, int maxWidth);

// The window's layout for a text at a screen's density, in screen pixels:
// at the standard 96 dpi each pixel of the font is a square of 2 screen
// pixels, the margins 20, a line 24 (the font's 7 rows and 5 between lines,
// room for the accents above and below), the text at most 440 wide and the
// button 88 x 30. At another density every size is scaled by dpi / 96 and
// rounded, the font's square to a whole number of screen pixels (at least
// 1) so that the glyphs stay crisp; the window's width and height are
// multiples of the density's whole scale (round(dpi / 96), at least 1), so
// that a window system that shows windows at that scale can take them.
struct MessageLayout {
    int dpi = kStandardDpi;
    int scale = 2;  // screen pixels per pixel of the font
    int margin = 20;
    int lineHeight = 24;
    int textWidth = 440;  // at most
    int buttonWidth = 88;
    int buttonHeight = 30;

    std::vector<std::string> lines;
    int width = 0;
    int height = 0;
    int buttonLeft = 0;
    int buttonTop = 0;

    static MessageLayout of(std::string_view text, int dpi = kStandardDpi);
    // A length of `pixels` at 96 dpi, at this layout's density.
    int scaled(int pixels) const;
    bool onButton(int x, int y) const {
        return x >= buttonLeft && x < buttonLeft + buttonWidth && y >= buttonTop && y < buttonTop + buttonHeight;
    }
};

inline constexpr Colour kMessageBackground = packColour(240, 240, 240);
inline constexpr Colour kMessageText = kBlack;

// Shows `text` in a message window titled `title` on `platform`, laid out
// at the platform's density, and runs the platform's loop until the window is closed (or the loop ends otherwise).
// False, at once, when the platform makes no message window.
bool showMessageWindow(DisplayPlatform& platform, const std::string& title, std::string_view text);

}  // namespace plorvane
