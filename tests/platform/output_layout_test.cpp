#include "platform/output_layout.h"

#include <gtest/gtest.h>

namespace plorvane {
namespace {

TEST(OutputLayout, EachMonitorGetsItsOwnPixelsAndNoTwoOverlap) {
    struct Case {
        const char* name;
        std::vector<LogicalOutput> outputs;
        int width, height;
        std::vector<PixelRect> parts;
    };
    const Case cases[] = {
        {"one monitor at scale 2", {{0, 0, 960, 540, 2}}, 1920, 1080, {{0, 0, 1920, 1080}}},
        // One scale: the logical layout at that scale, offsets and gaps kept.
        {"two at scale 1, the second lower",
         {{0, 0, 640, 480, 1}, {640, 100, 640, 480, 1}},
         1280, 580, {{0, 0, 640, 480}, {640, 100, 640, 480}}},
        {"two at scale 2 with a gap", {{0, 0, 320, 240, 2}, {400, 0, 320, 240, 2}}, 1440, 480,
         {{0, 0, 640, 480}, {800, 0, 640, 480}}},
        {"a negative origin", {{-640, 0, 640, 480, 1}, {0, 0, 640, 480, 1}}, 1280, 480,
         {{0, 0, 640, 480}, {640, 0, 640, 480}}},
        // Mixed scales side by side: joined without a gap, either way round.
        {"scale 1, then scale 2", {{0, 0, 1920, 1080, 1}, {1920, 0, 960, 540, 2}}, 3840, 1080,
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
        {"scale 2, then scale 1", {{0, 0, 960, 540, 2}, {960, 0, 1920, 1080, 1}}, 3840, 1080,
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
        {"scale 2 above scale 1", {{0, 0, 640, 360, 2}, {0, 360, 1280, 720, 1}}, 1280, 1440,
         {{0, 0, 1280, 720}, {0, 720, 1280, 720}}},
        {"a fractional scale", {{0, 0, 1280, 720, 1.5}, {1280, 0, 800, 600, 1}}, 2720, 1080,
         {{0, 0, 1920, 1080}, {1920, 0, 800, 600}}},
        // Diagonal neighbours: apart on one axis is enough.
        {"diagonal, the larger scale first", {{0, 0, 500, 500, 2}, {500, 500, 500, 500, 1}}, 1500, 1500,
         {{0, 0, 1000, 1000}, {1000, 1000, 500, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutputLayout layout = layOutOutputs(c.outputs);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.parts, c.parts);
        for (std::size_t i = 0; i < layout.parts.size(); ++i)
            for (std::size_t j = i + 1; j < layout.parts.size(); ++j) {
                const PixelRect& a = layout.parts[i];
                const PixelRect& b = layout.parts[j];
                const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                                   a.top + a.height <= b.top || b.top + b.height <= a.top;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
    }
    EXPECT_EQ(layOutOutputs({}).parts.size(), 0u);
}

TEST(OutputLayout, PlacesAndSizesOnWholePixelsAtEveryScale) {
    struct Case {
        int scale120;
        int step;            // logical units between places on whole pixels
        int at, units;       // unitsAtOrBefore(at)
        int size, padded;    // wholeUnitPixels(size)
    };
    const Case cases[] = {
        {120, 1, 17, 17, 202, 202},
        {240, 1, 17, 8, 202, 202},
        {240, 1, -3, -2, 203, 204},
        {180, 2, 17, 10, 202, 204},   // 1.5: even units, sizes of 3 pixels
        {180, 2, -1, -2, 3, 3},
        {150, 4, 17, 12, 202, 205},   // 1.25: units of 4, sizes of 5 pixels
        {144, 5, 100, 80, 202, 204},  // 1.2: units of 5, sizes of 6 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale120);
        EXPECT_EQ(wholePixelStep(c.scale120), c.step);
        EXPECT_EQ(unitsAtOrBefore(c.at, c.scale120), c.units);
        EXPECT_EQ(wholeUnitPixels(c.size, c.scale120), c.padded);
        // A place on the step, and a padded size, are whole pixels; a place
        // never lies beyond the pixel it was asked for.
        EXPECT_EQ(c.units * c.scale120 % 120, 0);
        EXPECT_LE(c.units * c.scale120 / 120, c.at);
        EXPECT_EQ(c.padded * 120 % c.scale120, 0);
        EXPECT_EQ(pixelsToUnits(c.padded, c.scale120) * c.scale120, c.padded * 120);
    }
}

}  // namespace
}  // namespace plorvane
