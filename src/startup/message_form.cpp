#include "startup/message_form.h"

#include <algorithm>
#include <memory>

#include "drawing/bitmap_font.h"

namespace plorvane {

namespace {

constexpr Colour kButtonFace = packColour(225, 225, 225);
constexpr Colour kButtonEdge = packColour(112, 112, 112);
constexpr Colour kDefaultRing = packColour(0, 120, 215);
constexpr Colour kErrorStripe = packColour(200, 0, 0);

std::string asciiOnly(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c == '\n' || c == '\t' ? ' ' : static_cast<char>(c);
            continue;
        }
        // A lead byte and its continuation bytes: one character.
        out += '?';
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
    return out;
}

// Prints `text` with every pixel of the font as a square of `scale`.
void printScaled(Surface& surface, int left, int top, std::string_view text, Colour colour, int scale) {
    const int w = BitmapFontPrinter::textWidth(text);
    if (w <= 0) return;
    Surface glyphs(w, BitmapFontPrinter::kGlyphHeight, kWhite);
    BitmapFontPrinter printer;
    printer.print(glyphs, 0, 0, text, kBlack);
    for (int y = 0; y < glyphs.height(); ++y)
        for (int x = 0; x < glyphs.width(); ++x)
            if (glyphs.pixelAt(x, y) == kBlack)
                surface.filledBox(left + x * scale, top + y * scale, left + x * scale + scale - 1,
                                  top + y * scale + scale - 1, colour);
}

void draw(Surface& surface, const MessageLayout& layout) {
    constexpr int s = MessageLayout::kScale;
    surface.filledBox(0, 0, layout.width - 1, layout.height - 1, kMessageBackground);
    surface.filledBox(0, 0, 5, layout.height - 1, kErrorStripe);
    int top = MessageLayout::kMargin;
    for (const std::string& line : layout.lines) {
        printScaled(surface, MessageLayout::kMargin, top, line, kMessageText, s);
        top += MessageLayout::kLineHeight;
    }
    const int l = layout.buttonLeft;
    const int t = layout.buttonTop;
    const int r = l + MessageLayout::kButtonWidth - 1;
    const int b = t + MessageLayout::kButtonHeight - 1;
    surface.filledBox(l, t, r, b, kButtonFace);
    // The default button: a ring of the system's accent around its edge.
    surface.box(l, t, r, b, kDefaultRing);
    surface.box(l + 1, t + 1, r - 1, b - 1, kDefaultRing);
    surface.box(l + 2, t + 2, r - 2, b - 2, kButtonEdge);
    const std::string_view ok = "OK";
    const int okWidth = BitmapFontPrinter::textWidth(ok) * s;
    printScaled(surface, l + (MessageLayout::kButtonWidth - okWidth) / 2,
                t + (MessageLayout::kButtonHeight - BitmapFontPrinter::kGlyphHeight * s) / 2, ok, kMessageText, s);
}

}  // namespace

std::vector<std::string> wrapMessageText(std::string_view text, int maxWidth) {
    const std::string plain = asciiOnly(text);
    std::vector<std::string> lines;
    std::string line;
    const auto fits = [maxWidth](const std::string& s) { return BitmapFontPrinter::textWidth(s) <= maxWidth; };
    std::size_t i = 0;
    while (i < plain.size()) {
        if (plain[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(plain.find(' ', i), plain.size());
        std::string word = plain.substr(i, end - i);
        i = end;
        const std::string joined = line.empty() ? word : line + ' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word longer than a line fills lines of its own, cut after the
        // last '/', '-', '_' or ',' that fits (a path at its folders), else
        // where the line is full.
        while (!fits(word)) {
            std::size_t n = 1;
            while (n < word.size() && fits(word.substr(0, n + 1))) ++n;
            const std::size_t cut = word.find_last_of("/-_,", n - 1);
            if (cut != std::string::npos && cut > 0) n = cut + 1;
            lines.push_back(word.substr(0, n));
            word.erase(0, n);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

MessageLayout MessageLayout::of(std::string_view text) {
    MessageLayout layout;
    layout.lines = wrapMessageText(text, kTextWidth / kScale);
    int widest = 0;
    for (const std::string& l : layout.lines) widest = std::max(widest, BitmapFontPrinter::textWidth(l) * kScale);
    layout.width = std::max(widest, 240) + 2 * kMargin;
    const int textHeight = static_cast<int>(layout.lines.size()) * kLineHeight;
    layout.buttonLeft = (layout.width - kButtonWidth) / 2;
    layout.buttonTop = kMargin + textHeight + 8;
    layout.height = layout.buttonTop + kButtonHeight + kMargin;
    return layout;
}

bool showMessageWindow(DisplayPlatform& platform, const std::string& title, std::string_view text) {
    const MessageLayout layout = MessageLayout::of(text);
    std::unique_ptr<MessageWindow> window = platform.createMessageWindow(layout.width, layout.height, title);
    if (!window) return false;
    Surface picture(layout.width, layout.height, kMessageBackground);
    draw(picture, layout);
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
    window->setSurface(&picture);
    window->show();
    window->refresh();
    platform.run();
    window->setSurface(nullptr);
    return true;
}

}  // namespace plorvane
