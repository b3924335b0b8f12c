#pragma once
// A small built-in bitmap font: glyphs 7 pixels high and 1 to 5 pixels
// wide, one blank column between two glyphs. It needs no font file and no
// toolkit, so printed text has the same pixels on every platform and a test
// can check them.
//
// It covers the digits, the letters of both cases and the common
// punctuation; any other character prints as a small hollow box. Text is
// one line: a line end prints as that box too.

#include <functional>
#include <string_view>

#include "drawing/surface.h"

namespace plorvane {

class BitmapFontPrinter final : public TextPrinter {
public:
    static constexpr int kGlyphHeight = 7;

    // Sets the glyphs' pixels with the top left of the first glyph at
    // (x, y) (made whole by toPixel); what falls off the surface is cut off.
    void print(Surface& surface, double x, double y, std::string_view text, Colour c) override;

    // The width in pixels that `text` takes, the blank columns between its
    // glyphs included (none after the last one); 0 for an empty text.
    static int textWidth(std::string_view text);

    // Calls `set(column, row)` for every pixel that print() sets for `text`,
    // counted from the first glyph's top left, left to right: for drawing
    // the glyphs' pixels larger than one screen pixel.
    static void forEachPixel(std::string_view text, const std::function<void(int, int)>& set);
};

}  // namespace plorvane
