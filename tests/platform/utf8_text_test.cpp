/*
 * Checks the UTF-8 helpers against one table of cases. Each case gives whether the bytes are
 * valid, how many characters they count as, the bytes of the first two characters, and the text as
 * shown with stray bytes replaced.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plorvane {
namespace {

TEST(Utf8Text, CharactersAreWholeSequencesAndStrayBytesStandAlone) {
    struct Case {
        std::string text;
        bool valid;
        std::size_t characters;
        std::string firstTwo;
        std::string shown;
    };
    const std::string r = "\xef\xbf\xbd";  // U+FFFD
    // In invalid text, each byte outside a well-formed sequence counts as one character and shows
    // as one U+FFFD, so the surrogate case has three strays plus x.
    for (const Case& c : std::vector<Case>{
             {"", true, 0, "", ""},
             {"abc", true, 3, "ab", "abc"},
             {"\xc3\xa9t\xc3\xa9", true, 3, "\xc3\xa9t", "\xc3\xa9t\xc3\xa9"},
             {"\xe2\x82\xac\xf0\x9f\x8c\x85!", true, 3, "\xe2\x82\xac\xf0\x9f\x8c\x85", "\xe2\x82\xac\xf0\x9f\x8c\x85!"},
             {"caf\xe9", false, 4, "ca", "caf" + r},               // Latin-1
             {"a\xc3", false, 2, "a\xc3", "a" + r},                 // cut inside a letter
             {"\xc0\xaf", false, 2, "\xc0\xaf", r + r},                // overlong "/"
             {"\xed\xa0\x80x", false, 4, "\xed\xa0", r + r + r + "x"},  // a surrogate
             {"\xf4\x90\x80\x80", false, 4, "\xf4\x90", r + r + r + r},  // above U+10FFFF
         }) {
        EXPECT_EQ(isUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(utf8Length(c.text), c.characters) << c.text;
        EXPECT_EQ(utf8Prefix(c.text, 2), c.firstTwo) << c.text;
        EXPECT_EQ(utf8Shown(c.text), c.shown) << c.text;
        // Whatever the input, the shown text must itself pass isUtf8.
        EXPECT_TRUE(isUtf8(utf8Shown(c.text)));
    }
}

}  // namespace
}  // namespace plorvane
