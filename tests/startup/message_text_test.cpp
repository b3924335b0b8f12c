#include "startup/message_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "drawing/bitmap_font.h"

namespace plorvane {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (row, column)

Pixels messagePixels(std::string_view text) {
    Pixels p;
    forEachMessagePixel(text, [&p](int x, int y) { p.insert({y, x}); });
    return p;
}

Pixels fontPixels(std::string_view text) {
    Pixels p;
    BitmapFontPrinter::forEachPixel(text, [&p](int x, int y) { p.insert({y, x}); });
    return p;
}

// The pixels of `all` in rows `from` to `to`, shifted `dx` columns.
Pixels rows(const Pixels& all, int from, int to, int dx = 0) {
    Pixels p;
    for (const auto& [y, x] : all)
        if (y >= from && y <= to) p.insert({y, x + dx});
    return p;
}

TEST(MessageText, AnAccentedLetterIsItsBaseWithTheAccentAboveOrBelowIt) {
    struct Case {
        const char* letter;
        char base;
        bool below;
    };
    const Case cases[] = {
        {"\xc3\xa9", 'e', false},  // é
        {"\xc3\xa7", 'c', true},   // ç
        {"\xc3\x9c", 'U', false},  // Ü
        {"\xc3\xb1", 'n', false},  // ñ
        {"\xc3\x85", 'A', false},  // Å
        {"\xc4\x85", 'a', true},   // ą
        {"\xc5\x91", 'o', false},  // ő
        {"\xc5\xa0", 'S', false},  // Š
        {"\xc5\xbe", 'z', false},  // ž
        {"\xc5\x9f", 's', true},   // ş
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(messageShown(c.letter), c.letter);
        const Pixels base = fontPixels(std::string(1, c.base));
        const Pixels letter = messagePixels(c.letter);
        const int shift = (messageTextWidth(c.letter) - BitmapFontPrinter::textWidth(std::string(1, c.base))) / 2;
        // The base letter whole, in its own rows, and the accent beyond
        // them: at least two pixels, a blank row or none away.
        const int top = base.begin()->first;
        const int bottom = base.rbegin()->first;
        EXPECT_EQ(rows(letter, top, bottom), rows(base, 0, 99, shift));
        const Pixels accent = c.below ? rows(letter, bottom + 1, 99) : rows(letter, -99, top - 1);
        EXPECT_GE(accent.size(), 2u);
        EXPECT_EQ(accent.size() + base.size(), letter.size());
        for (const auto& [y, x] : accent) {
            EXPECT_TRUE(c.below ? y <= bottom + 2 : y >= top - 4) << y;
            EXPECT_TRUE(y >= kMessageInkTop && y <= kMessageInkBottom) << y;
        }
    }
}

TEST(MessageText, TheAccentsOfOneLetterDifferAndAnIUnderOneHasNoDot) {
    // e with grave, acute, circumflex, diaeresis, macron, breve, dot,
    // ogonek, caron: nine pictures.
    const char* es[] = {"\xc3\xa8", "\xc3\xa9", "\xc3\xaa", "\xc3\xab", "\xc4\x93",
                        "\xc4\x95", "\xc4\x97", "\xc4\x99", "\xc4\x9b"};
    std::set<Pixels> seen;
    for (const char* e : es) seen.insert(messagePixels(e));
    EXPECT_EQ(seen.size(), std::size(es));
    // î and ï: the i's stem with the accent above it, and no dot between
    // the accent's two sides.
    for (const char* i : {"\xc3\xae", "\xc3\xaf"}) {
        SCOPED_TRACE(i);
        const Pixels p = messagePixels(i);
        const int stem = (messageTextWidth(i) - 1) / 2;
        EXPECT_EQ(rows(p, 1, 6), rows(fontPixels("i"), 1, 6, stem));
        EXPECT_FALSE(p.contains({0, stem}));
        EXPECT_TRUE(p.contains({0, stem - 1}) && p.contains({0, stem + 1}));
    }
}

TEST(MessageText, LettersOfTheirOwnAndSignsShowAndTheRestIsOneQuestionMarkEach) {
    const std::string own = "\xc3\x9f\xc3\xb8\xc5\x82\xc3\xa6\xc5\x93\xc3\x90\xc4\xa7"  // ß ø ł æ œ Ð ħ
                            "\xc2\xab\xc2\xbb\xc2\xb0\xc2\xb7\xe2\x80\x93\xe2\x80\x94"   // « » ° · – —
                            "\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\xa6\xe2\x82\xac";  // ‘ ’ “ ” … €
    EXPECT_EQ(messageShown(own), own);
    const Pixels question = fontPixels("?");
    for (std::size_t at = 0; at < own.size();) {
        const std::size_t length = (static_cast<unsigned char>(own[at]) >= 0xE0) ? 3 : 2;
        const std::string one = own.substr(at, length);
        at += length;
        const Pixels p = messagePixels(one);
        EXPECT_FALSE(p.empty()) << one;
        EXPECT_NE(p, question) << one;
        for (char c = ' '; c < 0x7F; ++c) EXPECT_NE(p, fontPixels(std::string(1, c))) << one << " looks like " << c;
    }
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"\xe6\x97\xa5\xe6\x9c\xac \xe2\x98\x83", "?? ?"},  // two CJK characters, a snowman
        {"a\xff" "b", "a?b"},                                // a byte that starts no character
        {"x\ty\nz", "x y z"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(messageShown(c.text), c.shown) << c.text;
}

TEST(MessageText, ACharacterIsOneGlyphWideAndTheFontItselfIsUnchanged) {
    EXPECT_EQ(messageTextWidth("jos\xc3\xa9"), messageTextWidth("jose"));
    EXPECT_EQ(messageTextWidth("?"), BitmapFontPrinter::textWidth("?"));
    EXPECT_EQ(messagePixels("Caf?"), fontPixels("Caf?"));
    // The font's own callers still see a character outside ASCII as a box
    // a byte.
    EXPECT_EQ(BitmapFontPrinter::textWidth("\xc3\xa9"), 2 * BitmapFontPrinter::textWidth("\x01") + 1);
}

}  // namespace
}  // namespace plorvane
