/*
 * Extends the bitmap font's ASCII glyphs to the characters a start-up message may carry. One table
 * holds hand-drawn letters and signs; another builds each remaining letter of U+00C0 to U+017F
 * from an ASCII base letter and a small accent placed above or below it. glyphOf tries ASCII, then
 * the drawn table, then the built letters; forEachGlyph decodes UTF-8 and supplies a '?' glyph for
 * anything without a glyph or ill-formed. messageShown, messageTextWidth and forEachMessagePixel
 * all go through glyphOf, so whatever messageShown keeps is exactly what the other two can measure
 * and draw, with one blank font column between glyphs.
 */
#include "startup/message_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "drawing/bitmap_font.h"
#include "platform/utf8_text.h"

namespace plorvane {

namespace {

constexpr int kRows = BitmapFontPrinter::kGlyphHeight;

// An accent: its rows from the top, '#' a set pixel, all of one width.
// One above sits a blank row over its letter's topmost pixel (`gap`) or
// right on it; one below hangs right under its letter's last pixel.
struct Mark {
    // Up to three rows; only the first `height` are read, and the width comes from the first row.
    std::array<std::string_view, 3> rows;
    int height;
    bool gap = true;
    int width() const { return static_cast<int>(rows[0].size()); }
};

constexpr Mark kGrave = {{"#.", ".#"}, 2};
constexpr Mark kAcute = {{".#", "#."}, 2};
constexpr Mark kCircumflex = {{".#.", "#.#"}, 2};
constexpr Mark kTilde = {{".#.#", "#.#."}, 2};
constexpr Mark kMacron = {{"###"}, 1};
constexpr Mark kBreve = {{"#..#", ".##."}, 2};
constexpr Mark kDot = {{"#"}, 1};
constexpr Mark kDiaeresis = {{"#.#"}, 1};
// The ring alone sits right on its letter, with no blank row, and is three rows high.
constexpr Mark kRing = {{".#.", "#.#", ".#."}, 3, false};
constexpr Mark kDoubleAcute = {{".#..#", "#..#."}, 2};
constexpr Mark kCaron = {{"#.#", ".#."}, 2};
// Below.
constexpr Mark kCedilla = {{".#.", "##."}, 2};
constexpr Mark kOgonek = {{"#.", ".#"}, 2};  // under the letter's right side

// Maps the second character of a kComposed recipe to its accent. Every two-character recipe in the
// table uses one of these codes, so glyphOf never gets null from here.
const Mark* markOf(char code) {
    switch (code) {
        case '`': return &kGrave;
        case '\'': return &kAcute;
        case '^': return &kCircumflex;
        case '~': return &kTilde;
        case '-': return &kMacron;
        case 'u': return &kBreve;
        case '.': return &kDot;
        case ':': return &kDiaeresis;
        case 'o': return &kRing;
        case '"': return &kDoubleAcute;
        case 'v': return &kCaron;
        case ',': return &kCedilla;
        case ';': return &kOgonek;
        default: return nullptr;
    }
}

// Compares addresses, so only these two objects count as below.
constexpr bool isBelow(const Mark* mark) { return mark == &kCedilla || mark == &kOgonek; }

// U+00C0 to U+017F as a base letter and the code of its accent (markOf);
// "" for a letter with a glyph of its own (kOwnGlyphs).
constexpr std::string_view kComposed[] = {
    "A`", "A'", "A^", "A~", "A:", "Ao", "", "C,", "E`", "E'", "E^", "E:", "I`", "I'", "I^", "I:",  // U+00C0
    "", "N~", "O`", "O'", "O^", "O~", "O:", "", "", "U`", "U'", "U^", "U:", "Y'", "", "",  // U+00D0
    "a`", "a'", "a^", "a~", "a:", "ao", "", "c,", "e`", "e'", "e^", "e:", "i`", "i'", "i^", "i:",  // U+00E0
    "", "n~", "o`", "o'", "o^", "o~", "o:", "", "", "u`", "u'", "u^", "u:", "y'", "", "y:",  // U+00F0
    "A-", "a-", "Au", "au", "A;", "a;", "C'", "c'", "C^", "c^", "C.", "c.", "Cv", "cv", "Dv", "dv",  // U+0100
    "", "", "E-", "e-", "Eu", "eu", "E.", "e.", "E;", "e;", "Ev", "ev", "G^", "g^", "Gu", "gu",  // U+0110
    "G.", "g.", "G,", "g,", "H^", "h^", "", "", "I~", "i~", "I-", "i-", "Iu", "iu", "I;", "i;",  // U+0120
    "I.", "", "", "", "J^", "j^", "K,", "k,", "", "L'", "l'", "L,", "l,", "Lv", "lv", "",  // U+0130
    "", "", "", "N'", "n'", "N,", "n,", "Nv", "nv", "", "", "", "O-", "o-", "Ou", "ou",  // U+0140
    "O\"", "o\"", "", "", "R'", "r'", "R,", "r,", "Rv", "rv", "S'", "s'", "S^", "s^", "S,", "s,",  // U+0150
    "Sv", "sv", "T,", "t,", "Tv", "tv", "", "", "U~", "u~", "U-", "u-", "Uu", "uu", "Uo", "uo",  // U+0160
    "U\"", "u\"", "U;", "u;", "W^", "w^", "Y^", "y^", "Y:", "Z'", "z'", "Z.", "z.", "Zv", "zv", "",  // U+0170
};
// A code's entry is kComposed[code - 0xC0]: U+00E9 gives index 41, "e'", an e with an acute. The
// 12 rows of 16 cover U+00C0 to U+017F.
constexpr char32_t kFirstComposed = 0xC0;

// The letters that are no base and accent, and the signs: 7 rows as the
// bitmap font's glyphs.
struct OwnGlyph {
    char32_t code;
    std::array<std::string_view, kRows> rows;
};

// Each row string is as wide as the glyph; glyphOf takes the width from the first row. This table
// is checked before kComposed, so it supplies the "" entries there; a code with "" in kComposed
// and no entry here gets no glyph.
constexpr OwnGlyph kOwnGlyphs[] = {
    {0xA0, {"...", "...", "...", "...", "...", "...", "..."}},  // no-break space
    {0xA1, {"#", ".", "#", "#", "#", "#", "#"}},
    {0xAB, {".....", ".....", "..#.#", ".#.#.", "#.#..", ".#.#.", "..#.#"}},
    {0xB0, {".#.", "#.#", ".#.", "...", "...", "...", "..."}},
    {0xB7, {".", ".", ".", "#", ".", ".", "."}},
    {0xBB, {".....", ".....", "#.#..", ".#.#.", "..#.#", ".#.#.", "#.#.."}},
    {0xBF, {"..#..", ".....", "..#..", ".#...", "#....", "#...#", ".###."}},
    {0xC6, {".####", "#.#..", "#.#..", "#####", "#.#..", "#.#..", "#.###"}},
    {0xD0, {"###..", ".#.#.", ".#..#", "###.#", ".#..#", ".#.#.", "###.."}},
    {0xD7, {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
    {0xD8, {".###.", "#..##", "#..##", "#.#.#", "##..#", "##..#", ".###."}},
    {0xDE, {"#....", "####.", "#...#", "#...#", "####.", "#....", "#...."}},
    {0xDF, {".##.", "#..#", "#.#.", "#..#", "#..#", "#..#", "#.#."}},
    {0xE6, {".....", ".....", "##.#.", "..#.#", ".####", "#.#..", ".#.##"}},
    {0xF0, {".#.#.", "..#..", ".#.#.", "....#", ".####", "#...#", ".###."}},
    {0xF7, {".....", "..#..", ".....", "#####", ".....", "..#..", "....."}},
    {0xF8, {".....", ".....", ".###.", "#..##", "#.#.#", "##..#", ".###."}},
    {0xFE, {"#....", "#....", "####.", "#...#", "####.", "#....", "#...."}},
    {0x110, {"###..", ".#.#.", ".#..#", "###.#", ".#..#", ".#.#.", "###.."}},
    {0x111, {"....#", "..###", ".##.#", "#..##", "#...#", "#...#", ".####"}},
    {0x126, {"#...#", "#####", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {0x127, {"#....", "###..", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {0x131, {".", ".", "#", "#", "#", "#", "#"}},
    {0x132, {"#.###", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "#.##."}},
    {0x133, {"#...#", ".....", "#...#", "#...#", "#...#", "#.#.#", "..#.."}},
    {0x138, {"....", "....", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {0x13F, {"#....", "#....", "#....", "#..#.", "#....", "#....", "#####"}},
    {0x140, {"##..", ".#..", ".#..", ".#.#", ".#..", ".#..", "###."}},
    {0x141, {"#....", "#....", "#.#..", "##...", "#....", "#....", "#####"}},
    {0x142, {"##.", ".#.", ".##", "##.", ".#.", ".#.", "###"}},
    {0x149, {"#......", "#......", "..#.##.", "..##..#", "..#...#", "..#...#", "..#...#"}},
    {0x14A, {"#...#", "##..#", "#.#.#", "#..##", "#...#", "....#", "..##."}},
    {0x14B, {".....", "#.##.", "##..#", "#...#", "#...#", "....#", "..##."}},
    {0x152, {".####", "#.#..", "#.#..", "#.###", "#.#..", "#.#..", ".####"}},
    {0x153, {".....", ".....", ".#.#.", "#.#.#", "#.###", "#.#..", ".#.##"}},
    {0x166, {"#####", "..#..", "..#..", ".###.", "..#..", "..#..", "..#.."}},
    {0x167, {".#..", ".#..", "####", ".#..", "###.", ".#..", "..##"}},
    {0x17F, {"..##", ".#..", ".#..", ".#..", ".#..", ".#..", ".#.."}},
    {0x2013, {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {0x2014, {".......", ".......", ".......", "#######", ".......", ".......", "......."}},
    {0x2018, {".#", "#.", "##", "..", "..", "..", ".."}},
    {0x2019, {"##", ".#", "#.", "..", "..", "..", ".."}},
    {0x201C, {".#..#", "#..#.", "##.##", ".....", ".....", ".....", "....."}},
    {0x201D, {"##.##", ".#..#", "#..#.", ".....", ".....", ".....", "....."}},
    {0x2026, {".....", ".....", ".....", ".....", ".....", ".....", "#.#.#"}},
    {0x20AC, {"..###", ".#...", "####.", ".#...", "####.", ".#...", "..###"}},
};

// A linear search; the first entry with the code wins.
const OwnGlyph* ownGlyph(char32_t code) {
    const auto found =
        std::find_if(std::begin(kOwnGlyphs), std::end(kOwnGlyphs), [code](const OwnGlyph& g) { return g.code == code; });
    return found == std::end(kOwnGlyphs) ? nullptr : &*found;
}

struct Pixel {
    int column;
    int row;
};

// One character's glyph: its pixels and its width.
struct Glyph {
    std::vector<Pixel> pixels;
    int width = 0;
};

// Width and pixels come from the font printer itself, so ASCII glyphs keep the font's own widths.
Glyph asciiGlyph(char ch) {
    Glyph g;
    const std::string_view one(&ch, 1);
    g.width = BitmapFontPrinter::textWidth(one);
    BitmapFontPrinter::forEachPixel(one, [&g](int x, int y) { g.pixels.push_back({x, y}); });
    return g;
}

Glyph composed(char base, const Mark& mark) {
    Glyph letter = asciiGlyph(base);
    // An i or j under an accent loses its dot.
    if ((base == 'i' || base == 'j') && !isBelow(&mark)) std::erase_if(letter.pixels, [](Pixel p) { return p.row == 0; });
    // The letter's topmost and lowest rows, which position the accent; they start outside the
    // glyph's rows.
    int top = kRows;
    int bottom = -1;
    for (const Pixel p : letter.pixels) {
        top = std::min(top, p.row);
        bottom = std::max(bottom, p.row);
    }
    Glyph g;
    // The glyph is as wide as the wider of letter and accent, and the narrower of the two is
    // centred by integer division: a 2-wide acute over a 5-wide letter starts at column 1.
    g.width = std::max(letter.width, mark.width());
    const int letterLeft = (g.width - letter.width) / 2;
    for (const Pixel p : letter.pixels) g.pixels.push_back({letterLeft + p.column, p.row});
    int markLeft = (g.width - mark.width()) / 2;
    // An accent above ends one row over the letter's top, or directly on it when it has no gap.
    // For a letter whose top pixel is in row 0, an acute gets rows -3 and -2; negative rows are
    // kept as they are.
    int markTop = top - (mark.gap ? 1 : 0) - mark.height;
    // Below the letter: a letter ending in row 6 puts a cedilla in rows 7 and 8.
    if (isBelow(&mark)) markTop = bottom + 1;
    // The ogonek's right edge lines up with the letter's right edge.
    if (&mark == &kOgonek) markLeft = letterLeft + letter.width - mark.width();
    for (int row = 0; row < mark.height; ++row)
        for (int col = 0; col < mark.width(); ++col)
            if (mark.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#')
                g.pixels.push_back({markLeft + col, markTop + row});
    return g;
}

// The code point of the well-formed sequence of `length` bytes at the
// start of `text`.
char32_t decode(std::string_view text, std::size_t length) {
    // The lead byte keeps its low 7 - length bits, and each continuation byte adds 6: 0xC3 0xA9
    // gives (0x03 << 6) | 0x29 = 0xE9.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (length == 1) return byte(0);
    char32_t code = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
    return code;
}

// The glyph of a character; nothing when it has none.
std::optional<Glyph> glyphOf(char32_t code) {
    // Printable ASCII only; control characters get no glyph, so messageShown turns them into '?',
    // except newline, tab and carriage return, which become blanks.
    if (code >= 0x20 && code < 0x7F) return asciiGlyph(static_cast<char>(code));
    if (const OwnGlyph* own = ownGlyph(code)) {
        Glyph g;
        g.width = static_cast<int>(own->rows[0].size());
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < g.width; ++col)
                if (own->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#')
                    g.pixels.push_back({col, row});
        return g;
    }
    if (code >= kFirstComposed && code < kFirstComposed + std::size(kComposed)) {
        const std::string_view recipe = kComposed[code - kFirstComposed];
        // An empty recipe falls through to no glyph.
        if (recipe.size() == 2) return composed(recipe[0], *markOf(recipe[1]));
    }
    return std::nullopt;
}

// Calls `each(glyph)` for every character of `text`, a '?' for one
// without a glyph.
template <typename Each>
void forEachGlyph(std::string_view text, Each each) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceAt(text, at);
        // A byte that does not start a well-formed sequence is skipped alone and drawn as '?'.
        const std::optional<Glyph> glyph = length ? glyphOf(decode(text.substr(at), length)) : std::nullopt;
        at += std::max<std::size_t>(length, 1);
        each(glyph ? *glyph : asciiGlyph('?'));
    }
}

}  // namespace

// Gives back the text as it will be drawn: one '?' per ill-formed byte or character without a
// glyph, a blank for each newline, tab and carriage return, and every other character unchanged.
// Its result therefore holds only characters that forEachGlyph draws from their own glyph.
std::string messageShown(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceAt(text, at);
        if (length == 0) {
            out += '?';
            ++at;
            continue;
        }
        const std::string_view bytes = text.substr(at, length);
        at += length;
        if (bytes == "\n" || bytes == "\t" || bytes == "\r") {
            out += ' ';
        } else if (glyphOf(decode(bytes, length))) {
            out += bytes;
        } else {
            out += '?';
        }
    }
    return out;
}

int messageTextWidth(std::string_view shown) {
    int width = 0;
    // One blank column between glyphs but none after the last: widths 5 and 5 give 11; an empty
    // text gives 0.
    forEachGlyph(shown, [&width](const Glyph& g) { width += g.width + 1; });
    return width > 0 ? width - 1 : 0;
}

void forEachMessagePixel(std::string_view shown, const std::function<void(int, int)>& set) {
    int left = 0;
    forEachGlyph(shown, [&](const Glyph& g) {
        for (const Pixel p : g.pixels) set(left + p.column, p.row);
        // Advances exactly as messageTextWidth counts, so the drawn pixels match the measured
        // width.
        left += g.width + 1;
    });
}

}  // namespace plorvane
