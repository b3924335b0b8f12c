/*
 * Lays out and draws the window in which start-up shows a message. MessageLayout::of clamps the
 * density, derives the font's square, the margins and the button from their sizes at 96 dpi, wraps
 * the text with wrapMessageText and rounds the window up to whole multiples of the density's
 * scale. showMessageWindow then paints the whole picture once into a Surface with draw, hands it
 * to the platform's message window and runs the platform's loop. A key, a click on the button or a
 * close request calls one shared close step, which closes the window and ends the loop only once.
 */
#include "startup/message_form.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "drawing/bitmap_font.h"
#include "platform/screen_density.h"
#include "platform/utf8_text.h"
#include "startup/message_text.h"

namespace plorvane {

namespace {

constexpr Colour kButtonFace = packColour(225, 225, 225);
constexpr Colour kButtonEdge = packColour(112, 112, 112);
constexpr Colour kDefaultRing = packColour(0, 120, 215);
constexpr Colour kErrorStripe = packColour(200, 0, 0);

// Prints shown text with every pixel of the font as a square of `scale`.
void printScaled(Surface& surface, int left, int top, std::string_view text, Colour colour, int scale) {
    // Each font pixel becomes an inclusive box `scale` wide: at scale 2 and left 20, font column 3
    // fills screen columns 26 to 27.
    forEachMessagePixel(text, [&](int x, int y) {
        surface.filledBox(left + x * scale, top + y * scale, left + x * scale + scale - 1, top + y * scale + scale - 1,
                          colour);
    });
}

// Paints back to front over the whole area, so each later box covers what lies beneath it: the
// background, a stripe scaled(6) wide at the left edge, the lines one lineHeight apart from the
// top margin, then the button.
void draw(Surface& surface, const MessageLayout& layout) {
    const int s = layout.scale;
    surface.filledBox(0, 0, layout.width - 1, layout.height - 1, kMessageBackground);
    surface.filledBox(0, 0, layout.scaled(6) - 1, layout.height - 1, kErrorStripe);
    int top = layout.margin;
    for (const std::string& line : layout.lines) {
        printScaled(surface, layout.margin, top, line, kMessageText, s);
        top += layout.lineHeight;
    }
    // The corners are inclusive, hence the -1: a button 88 wide at left 176 covers columns 176 to
    // 263.
    const int l = layout.buttonLeft;
    const int t = layout.buttonTop;
    const int r = l + layout.buttonWidth - 1;
    const int b = t + layout.buttonHeight - 1;
    surface.filledBox(l, t, r, b, kButtonFace);
    // The default button: a ring of the system's accent around its edge.
    const int ring = std::max(1, layout.scaled(2));
    // Nested boxes, each one pixel further in, make a ring `ring` pixels thick; the edge is drawn
    // just inside it.
    for (int i = 0; i < ring; ++i) surface.box(l + i, t + i, r - i, b - i, kDefaultRing);
    // The edge is at least one pixel wide, even where scaled(1) rounds to 0.
    for (int i = 0; i < std::max(1, layout.scaled(1)); ++i)
        surface.box(l + ring + i, t + ring + i, r - ring - i, b - ring - i, kButtonEdge);
    const std::string_view ok = "OK";
    const int okWidth = messageTextWidth(ok) * s;
    // Centred by integer division; an odd leftover pixel goes to the right or the bottom.
    printScaled(surface, l + (layout.buttonWidth - okWidth) / 2,
                t + (layout.buttonHeight - BitmapFontPrinter::kGlyphHeight * s) / 2, ok, kMessageText, s);
}

}  // namespace

// Works word by word over messageShown's text, where newlines and tabs have become blanks, so a
// run of blanks is one break. A word joins the current line with a single blank if the joined line
// fits; otherwise the line is closed and the word starts the next one.
std::vector<std::string> wrapMessageText(std::string_view text, int maxWidth) {
    const std::string shown = messageShown(text);
    const auto fits = [maxWidth](std::string_view s) { return messageTextWidth(s) <= maxWidth; };
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < shown.size()) {
        if (shown[i] == ' ') {
            ++i;
            continue;
        }
        // find gives npos after the last word; min turns that into the end of the text.
        const std::size_t end = std::min(shown.find(' ', i), shown.size());
        std::string word = shown.substr(i, end - i);
        i = end;
        const std::string joined = line.empty() ? word : line + ' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        // An empty line is never pushed, so a text of blanks alone gives no lines at all.
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word longer than a line fills lines of its own, cut after the
        // last '/', '-', '_' or ',' that fits (a path at its folders), else
        // where the line is full; always between two characters.
        while (!fits(word)) {
            // Byte offsets at character ends; a byte that utf8SequenceAt rejects (0) counts as a
            // character of one byte.
            std::vector<std::size_t> ends;  // the byte after each character
            for (std::size_t at = 0; at < word.size();)
                ends.push_back(at += std::max<std::size_t>(utf8SequenceAt(word, at), 1));
            // Starting at 1 lets even a single character wider than maxWidth take a line of its
            // own, so the loop always shortens the word. After the scan, n is the number of
            // leading characters that fit.
            std::size_t n = 1;  // characters that fit, one at least
            while (n < ends.size() && fits(std::string_view(word).substr(0, ends[n]))) ++n;
            // Looks back from the last fitting character for a one-byte separator; the first
            // character is never a cut point. For "/usr/share/x" with 8 characters fitting, k
            // stops at the '/' at index 4, so the line is "/usr/" and "share/x" remains.
            for (std::size_t k = n - 1; k > 0; --k) {
                const char c = word[ends[k] - 1];
                if (ends[k] - ends[k - 1] == 1 && (c == '/' || c == '-' || c == '_' || c == ',')) {
                    n = k + 1;
                    break;
                }
            }
            lines.push_back(word.substr(0, ends[n - 1]));
            word.erase(0, ends[n - 1]);
        }
        // The rest of the word fits, so it starts the next line, and later words may still join
        // it.
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Rounds to the nearest pixel: 30 at 144 dpi gives 45, and 1 at 120 dpi gives 1.
int MessageLayout::scaled(int pixels) const {
    return static_cast<int>(std::lround(pixels * static_cast<double>(dpi) / kStandardDpi));
}

MessageLayout MessageLayout::of(std::string_view text, int dpi) {
    MessageLayout layout;
    layout.dpi = std::clamp(dpi, kSmallestDpi, kLargestDpi);
    // The font's square is a whole number of pixels: 2 at 96 dpi, 3 at 144.
    layout.scale = std::max(1, layout.scaled(2));
    layout.margin = layout.scaled(20);
    // The font's rows, the accents' above and below among them, in whole
    // squares of the font.
    layout.lineHeight = (kMessageInkBottom - kMessageInkTop + 1) * layout.scale;
    layout.textWidth = layout.scaled(440);
    layout.buttonWidth = layout.scaled(88);
    layout.buttonHeight = layout.scaled(30);
    // The wrap width is in font pixels: 440 / 2 = 220 at 96 dpi, and 660 / 3 = 220 at 144.
    layout.lines = wrapMessageText(text, layout.textWidth / layout.scale);
    int widest = 0;
    for (const std::string& l : layout.lines) widest = std::max(widest, messageTextWidth(l) * layout.scale);
    // Whole multiples of the density's whole scale.
    const int unit = std::max(1, static_cast<int>(std::lround(layout.dpi / static_cast<double>(kStandardDpi))));
    // Rounds up to a multiple of unit: 523 with unit 2 gives 524.
    const auto whole = [unit](int size) { return (size + unit - 1) / unit * unit; };
    layout.width = whole(std::max(widest, layout.scaled(240)) + 2 * layout.margin);
    const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    layout.buttonLeft = (layout.width - layout.buttonWidth) / 2;
    // The button sits scaled(8) below the last line; being centred by integer division, it may lie
    // one pixel left of the true centre.
    layout.buttonTop = layout.margin + textHeight + layout.scaled(8);
    layout.height = whole(layout.buttonTop + layout.buttonHeight + layout.margin);
    return layout;
}

bool showMessageWindow(DisplayPlatform& platform, const std::string& title, std::string_view text) {
    const MessageLayout layout = MessageLayout::of(text, platform.dotsPerInch());
    std::unique_ptr<MessageWindow> window = platform.createMessageWindow(layout.width, layout.height, title);
    if (!window) return false;
    Surface picture(layout.width, layout.height, kMessageBackground);
    draw(picture, layout);
    // Key, click and close request can each fire, even after one another; the flag keeps close()
    // and quit() to a single call.
    bool closed = false;
    const auto close = [&] {
        if (closed) return;
        closed = true;
        window->close();
        platform.quit(0);
    };
    window->setKeyHandler([&](MessageKey key) {
        if (key != MessageKey::Other) close();
    });
    window->setClickHandler([&](int x, int y) {
        if (layout.onButton(x, y)) close();
    });
    window->setCloseRequestHandler(close);
    // The window draws from the local picture, and the handlers hold locals by reference; both
    // stay valid only while this function runs, which is why the surface is detached after the
    // loop.
    window->setSurface(&picture);
    window->show();
    // The first paint comes after show, since nothing has drawn the window before then.
    window->refresh();
    platform.run();
    window->setSurface(nullptr);
    return true;
}

}  // namespace plorvane
