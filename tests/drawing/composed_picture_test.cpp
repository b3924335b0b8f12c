/*
 * Checks that paintComposed fills an 8 by 5 picture with one colour or with a tile repeated from
 * the top-left, then lays a clipped rectangle of the part over it, and that paintComposedRow
 * yields the same pixels for any run of columns, with black wherever the run leaves the picture.
 * Each case is compared pixel by pixel against an expectation built directly from the inputs.
 */
#include "drawing/composed_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace plorvane {
namespace {

// A surface whose every pixel is a colour of its own.
Surface numbered(int width, int height, Colour base) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) s.setPixelAt(x, y, base + static_cast<Colour>(y * width + x));
    return s;
}

TEST(ComposedPicture, TilesRepeatFromTheTopLeftAndThePartLiesOverThemAtItsPlace) {
    const Surface tile = numbered(3, 2, 1000);
    const Surface part = numbered(10, 7, 5000);
    struct Case {
        const char* name;
        const Surface* tile;
        const Surface* part;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"one colour", nullptr, nullptr, 0, 0, 0, 0},
        {"tiles, cut at the right and bottom", &tile, nullptr, 0, 0, 0, 0},
        {"a part over the colour", nullptr, &part, 2, 1, 4, 3},
        {"a part over tiles, cut at the edges", &tile, &part, 6, 4, 9, 9},
        {"a part that starts off the picture", &tile, &part, -2, -1, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComposedPicture picture{.width = 8, .height = 5, .fill = 77, .tile = c.tile, .part = c.part,
                                      .partLeft = c.left, .partTop = c.top, .partWidth = c.width, .partHeight = c.height};
        const Surface shown = paintComposed(picture);
        ASSERT_EQ(shown.width(), 8);
        ASSERT_EQ(shown.height(), 5);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Tile coordinates wrap with x % 3 and y % 2, so tiles repeat from the top-left
                // and are cut at the right and bottom edges.
                Colour expected = c.tile ? tile.pixelAt(x % 3, y % 2) : 77;
                if (c.part && x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height)
                    expected = part.pixelAt(x, y);
                ASSERT_EQ(shown.pixelAt(x, y), expected) << "at " << x << ", " << y;
            }
        }
        // Row by row, any window of columns, also one reaching past the
        // picture (black there): the same pixels.
        struct Window {
            int x, count;
        };
        for (const Window w : {Window{0, 8}, Window{-2, 12}, Window{4, 3}, Window{7, 4}, Window{9, 2}}) {
            for (int y = -1; y <= 5; ++y) {
                // Filling the row with 12345 first means any entry that the call fails to write
                // does not match.
                std::vector<Colour> row(static_cast<std::size_t>(w.count), 12345);
                paintComposedRow(picture, w.x, y, w.count, row.data());
                for (int i = 0; i < w.count; ++i) {
                    const int x = w.x + i;
                    const bool on = x >= 0 && x < 8 && y >= 0 && y < 5;
                    ASSERT_EQ(row[static_cast<std::size_t>(i)], on ? shown.pixelAt(x, y) : kBlack)
                        << "window at " << w.x << ", pixel " << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace plorvane
