#pragma once
// The sprite's place and velocity in single-shape mode, with the start of a
// run and the two halves of one movement step. The arithmetic is in double
// precision on purpose: 0.01 * 100 gives exactly 1 and 1 / 100 exactly 0.01,
// so the speed tests compare exactly.

#include "platform/random.h"

namespace plorvane {

// When a slow pass speeds the step up to one pixel. The display does so only
// from the small step that holds between passes; the configuration dialog's
// preview whenever the slow speed applies to a shown sprite.
enum class SpeedUpRule { FromSmallStep, Always };

struct SpriteMotion {
    double abb = 0;    // x of the sprite's top left
    double dbb = 0;    // y of the sprite's top left
    double awb = 0;    // x step: +-0.01 between passes, +-1 inside a slow pass
    double bwb = 0;    // y step, the same way
    double hhmmf = 0;  // 1 while a slow pass waits for the wait tick

    // Centres a sprite of side `swidth` on a W x H area (the result is not
    // made whole) and draws the two directions.
    void start(double width, double height, double swidth, RandomSource& random);

    // Steps 1 to 3 of a movement step: speed up (slow speed, sprite visible),
    // move, and slow down again. True when the pass must now wait for one
    // tick of the wait timer (hhmmf is then 1).
    bool move(bool slowSpeed, bool spriteVisible, SpeedUpRule rule = SpeedUpRule::FromSmallStep);

    // The edge test, one step ahead with the step that holds between passes:
    // each axis reverses on its own.
    void edgeTest(double width, double height, double swidth);
};

}  // namespace plorvane
