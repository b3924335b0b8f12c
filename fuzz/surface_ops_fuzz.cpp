// Runs a program of drawing operations, read from the input, on two small
// surfaces: lines, dots, boxes, filled boxes, flood fills and rectangle
// copies, with coordinates that may be huge, tiny, infinite or NaN.
//
// Checks, besides the absence of crashes, hangs and sanitizer reports:
//   - every pixel stays a 24-bit colour (no work mark of the fill is left);
//   - a dot drawn on the surface reads back its colour at its position;
//   - a flood fill paints no more than the surface and leaves the seed in
//     the fill colour when it painted anything;
//   - a filled box reads back its colour at both corners when they are on
//     the surface.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "drawing/surface.h"
#include "fuzz_require.h"

using namespace plorvane;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Mostly small coordinates around the surface, sometimes any double.
    double coordinate() {
        const std::uint8_t kind = byte();
        if (kind < 200) return static_cast<double>(static_cast<std::int8_t>(byte())) / 4.0;
        double v = 0;
        std::uint8_t raw[8];
        for (auto& b : raw) b = byte();
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
    Colour colour() {
        const std::uint8_t kind = byte();
        if (kind < 128) return kind % 4;  // 0 to 3: often equal to one another
        return static_cast<Colour>(byte()) | static_cast<Colour>(byte()) << 8 |
               static_cast<Colour>(byte()) << 16 | static_cast<Colour>(byte()) << 24;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Surface a(1 + in.byte() % 48, 1 + in.byte() % 40), b(1 + in.byte() % 24, 1 + in.byte() % 24);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        Surface& s = (in.byte() & 1) ? a : b;
        switch (in.byte() % 7) {
            case 0: {
                const double x1 = in.coordinate(), y1 = in.coordinate();
                const double x2 = in.coordinate(), y2 = in.coordinate();
                s.line(x1, y1, x2, y2, in.colour());
                break;
            }
            case 1: {
                const double x = in.coordinate(), y = in.coordinate();
                const Colour c = in.colour();
                s.dot(x, y, c);
                if (s.contains(toPixel(x), toPixel(y)) && toPixel(x + 1.0) == toPixel(x) + 1 &&
                    toPixel(y + 1.0) == toPixel(y) + 1) {
                    require(s.pixel(x, y) == (c & Surface::kColourMask));
                }
                break;
            }
            case 2:
            case 3: {
                const double x1 = in.coordinate(), y1 = in.coordinate();
                const double x2 = in.coordinate(), y2 = in.coordinate();
                const Colour c = in.colour() & Surface::kColourMask;
                if (in.byte() & 1) {
                    s.box(x1, y1, x2, y2, c);
                } else {
                    s.filledBox(x1, y1, x2, y2, c);
                    if (s.contains(toPixel(x1), toPixel(y1))) require(s.pixel(x1, y1) == c);
                    if (s.contains(toPixel(x2), toPixel(y2))) require(s.pixel(x2, y2) == c);
                }
                break;
            }
            case 4:
            case 5: {
                const int x = static_cast<std::int8_t>(in.byte()), y = static_cast<std::int8_t>(in.byte());
                const Colour border = in.colour(), fill = in.colour();
                const std::size_t painted = s.floodFill(x, y, border, fill);
                require(painted <= s.pixels().size());
                if (painted > 0) require(s.pixelAt(x, y) == (fill & Surface::kColourMask));
                break;
            }
            default: {
                Surface& other = (in.byte() & 1) ? a : b;
                const int sx = static_cast<std::int8_t>(in.byte()), sy = static_cast<std::int8_t>(in.byte());
                const int w = static_cast<std::int8_t>(in.byte()), h = static_cast<std::int8_t>(in.byte());
                const int dx = static_cast<std::int8_t>(in.byte()), dy = static_cast<std::int8_t>(in.byte());
                copyRect(s, sx, sy, w, h, other, dx, dy);
                break;
            }
        }
        for (const Colour p : a.pixels()) require(p <= Surface::kColourMask);
        for (const Colour p : b.pixels()) require(p <= Surface::kColourMask);
    }
    return 0;
}
