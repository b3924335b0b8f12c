/*
 * Checks that encodePng writes a picture that a separate PNG decoder reads back with the same size
 * and the same pixels. It covers a small surface with mixed colours, a large flat surface whose
 * encoding must also come out small, and a very wide one. Each test encodes, decodes with
 * testing_support::decodePng and compares the whole pixel vector.
 */
#include "files/png_file.h"

#include <gtest/gtest.h>

#include "image_decoding.h"

namespace plorvane {
namespace {

TEST(PngFile, RoundTripsEveryPixel) {
    Surface surface(37, 23, kWhite);
    surface.filledBox(3, 3, 20, 10, packColour(10, 200, 30));
    // Row 15 gets a different colour in each column; with x at most 36, x * 7 and 255 - x stay
    // within 0 to 255.
    for (int x = 0; x < 37; ++x) surface.setPixelAt(x, 15, packColour(x * 7, 255 - x, x));
    // The last column of the last row differs from its neighbours, so a dropped final row or pixel
    // would show.
    surface.setPixelAt(36, 22, packColour(1, 2, 3));
    const auto decoded = testing_support::decodePng(encodePng(surface));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width(), 37);
    EXPECT_EQ(decoded->height(), 23);
    EXPECT_EQ(decoded->pixels(), surface.pixels());
}

TEST(PngFile, FlatPicturesCompressWell) {
    Surface surface(1920, 1080, kBorder);
    surface.filledBox(500, 300, 900, 700, packColour(200, 10, 10));
    const std::string png = encodePng(surface);
    // The bound holds only if the long runs of equal pixels are compressed.
    EXPECT_LT(png.size(), 100000u);  // raw: 6 MB
    const auto decoded = testing_support::decodePng(png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pixels(), surface.pixels());
}

TEST(PngFile, WideRowsBeyondTheMatchWindowStillRoundTrip) {
    Surface surface(12000, 3, kWhite);
    // Every fifth pixel of the middle row is coloured, and x % 256 repeats the same colours along
    // the row.
    for (int x = 0; x < 12000; x += 5) surface.setPixelAt(x, 1, packColour(x % 256, 0, 9));
    const auto decoded = testing_support::decodePng(encodePng(surface));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pixels(), surface.pixels());
}

}  // namespace
}  // namespace plorvane
