#pragma once
// An in-memory drawing surface with exact 24-bit colours.
//
// Pixels are stored row-major, one packed Colour (red + 256*green + 65536*blue,
// top byte 0) per pixel. Every drawing operation stores the low 24 bits of its
// colour as they are; the top byte of a colour argument is ignored. Windows
// only show a surface; reading a pixel never asks the window system.

#include <cmath>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/colour.h"
#include "drawing/pixel_memory.h"

namespace plorvane {

// The one rule for turning a fractional coordinate into a pixel index, shared
// by every drawing operation and by the pixel read: round to nearest, halves
// up. Rounding to nearest keeps mirror images on mirrored pixels (a position
// and its reflection about an integer centre land on reflected pixels, except
// at exact halves). Values beyond the int range (and NaN) map far off any
// surface.
inline int toPixel(double v) {
    const double r = std::floor(v + 0.5);
    if (!(r > -1e9)) return -1000000000;  // also NaN
    if (r > 1e9) return 1000000000;
    return static_cast<int>(r);
}

class Surface {
public:
    // The pixels, row after row, in memory from the source the surface was
    // made with.
    using Pixels = std::vector<Colour, PixelAllocator<Colour>>;

    Surface() = default;
    Surface(int width, int height, Colour background = kWhite);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }

    // New size (negative sizes count as 0); the whole surface is cleared to
    // the background colour.
    void resize(int width, int height);
    // New size with black as the background and every pixel black, in new
    // memory. Where the memory source hands such a block out zero-filled
    // (a screen-sized surface in the display modes), a page of pixels takes
    // memory only once something is drawn on it.
    void resizeBlack(int width, int height);

    Colour background() const { return background_; }
    // Setting the background colour clears the whole surface to it.
    void setBackground(Colour c);
    // Paints the whole surface in the background colour.
    void clear();

    // Line from (x1, y1) to (x2, y2); the end pixel is not marked, so the dot
    // drawn as the line (x, y)-(x + 1, y + 1) is the one pixel at (x, y), and
    // a line of length zero draws nothing. Both ends are made whole by
    // toPixel; the pixels between them are chosen along the longer axis, the
    // i-th step off the start by the nearest whole offset (halves away from
    // the start), so that a line and its mirror image under any of the eight
    // symmetries of the square are drawn as mirror images. Points off the
    // surface (even +-1e9 or NaN) are allowed; what lies off it is clipped
    // before drawing, so the work is bounded by the surface size.
    void line(double x1, double y1, double x2, double y2, Colour c);
    // The dot as the generator plots it: the line (x, y)-(x + 1, y + 1).
    void dot(double x, double y, Colour c) { line(x, y, x + 1.0, y + 1.0, c); }

    // Outline and filled box with corners (x1, y1), (x2, y2), both corners
    // included, clipped to the surface. A filled box paints exactly c.
    void box(double x1, double y1, double x2, double y2, Colour c);
    void filledBox(double x1, double y1, double x2, double y2, Colour c);

    // Packed colour at (x, y); a point off the surface reads kOffSurface.
    Colour pixel(double x, double y) const { return pixelAt(toPixel(x), toPixel(y)); }
    Colour pixelAt(int x, int y) const {
        return contains(x, y) ? pixels_[index(x, y)] : kOffSurface;
    }
    void setPixelAt(int x, int y, Colour c) {
        if (contains(x, y)) pixels_[index(x, y)] = c & kColourMask;
    }

    // Border flood fill: paints in `fill` every pixel 4-connected to (x, y)
    // that is not of the colour `border`, whatever colour it had before, so a
    // repeated fill repaints. A seed off the surface or of the border colour
    // paints nothing. Returns the number of pixels painted.
    //
    // A scanline fill with an explicit stack of spans (no recursion); its
    // memory grows with the number of spans, not the depth of the region.
    std::size_t floodFill(int x, int y, Colour border, Colour fill);

    // The low 24 bits that a pixel holds.
    static constexpr Colour kColourMask = 0x00FFFFFFu;

    // Raw rows, for copies, file formats and showing the surface in a window.
    Colour* row(int y) { return pixels_.data() + index(0, y); }
    const Colour* row(int y) const { return pixels_.data() + index(0, y); }
    const Pixels& pixels() const { return pixels_; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    Colour background_ = kWhite;
    Pixels pixels_;

    // A horizontal run of pixels x1..x2 (both included) on row y; for the fill
    // stack also the direction dy (+1 or -1) of the row it came from.
    struct FillSpan {
        std::int32_t x1, x2, y, dy;
    };
    // Work stack of the flood fill and the spans it painted, kept between
    // calls so that thousands of small fills per picture do not allocate.
    std::vector<FillSpan> fillStack_;
    std::vector<FillSpan> paintedSpans_;
};

// Copies the w x h rectangle whose top-left pixel is (sx, sy) in `src` onto
// `dst` with its top-left pixel at (dx, dy); what falls off `dst` is cut off.
// Returns false, copying nothing, when the rectangle is not inside `src` (or
// w or h is negative): the caller tests this as the copy's error.
bool copyRect(const Surface& src, int sx, int sy, int w, int h, Surface& dst, int dx, int dy);

// 24-bit BMP files. Save writes a bottom-up file through a temporary file
// and a rename; it returns false when the file cannot be written (the old
// file, if any, is kept) or the surface is empty or wider or higher than
// 16384. Load reads bottom-up and top-down files; it returns nothing for a
// missing file or a malformed one: not 24-bit uncompressed, a side of 0 or
// above 16384, or shorter than its header says.
bool saveBmp(const Surface& surface, const std::filesystem::path& path);
std::optional<Surface> loadBmp(const std::filesystem::path& path);

// Printing text needs a font; a display backend supplies it.
class TextPrinter {
public:
    virtual ~TextPrinter() = default;
    // Prints `text` with its top-left corner at (x, y) in colour c.
    virtual void print(Surface& surface, double x, double y, std::string_view text,
                       Colour c) = 0;
};

}  // namespace plorvane
