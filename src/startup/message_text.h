#pragma once
// Text as the message window draws it: UTF-8 in the built-in bitmap font,
// with the letters of Latin-1 and Latin Extended-A (U+00C0 to U+017F) and a
// few common signs besides ASCII. An accented letter is its base letter's
// glyph with the accent in the rows above it (up to three above the glyph's
// top, for a capital) or below it (up to two below its last row); the
// letters that are no base and accent (ß, æ, ø, ł, ...) and the signs
// (« » ° · – — ‘ ’ “ ” … €, ...) have glyphs of their own. Every other
// character shows as one '?'.
//
// The bitmap font's own print() is not changed by any of this: its callers
// keep their pixels.

#include <functional>
#include <string>
#include <string_view>

namespace plorvane {

// The rows the glyphs reach, counted as the bitmap font counts them (0 at
// the top of a glyph, kGlyphHeight - 1 its last row).
inline constexpr int kMessageInkTop = -3;
inline constexpr int kMessageInkBottom = 8;

// `text` as it is shown: each character that has a glyph kept, each other
// one (a byte that starts no UTF-8 character too) a '?', line ends and tabs
// a blank.
std::string messageShown(std::string_view text);

// The width in pixels of the font that shown text takes: a glyph for each
// character, a blank column between two; 0 for an empty text.
int messageTextWidth(std::string_view shown);

// Calls `set(column, row)` for every pixel of the glyphs of shown text,
// counted from the first glyph's top left; rows run from kMessageInkTop to
// kMessageInkBottom.
void forEachMessagePixel(std::string_view shown, const std::function<void(int, int)>& set);

}  // namespace plorvane
