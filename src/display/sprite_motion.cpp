/*
 * Keeps the sprite's position and step. start centres the sprite and picks a sign for each axis,
 * move applies the step with the slow speed's speed-up before it and slow-down after it, and
 * edgeTest reverses an axis whose next step would leave the area.
 */
#include "display/sprite_motion.h"

#include <cmath>

namespace plorvane {

void SpriteMotion::start(double width, double height, double swidth, RandomSource& random) {
    abb = std::floor(width / 2) - swidth / 2;
    dbb = std::floor(height / 2) - swidth / 2;
    const int r1 = static_cast<int>(std::floor(random.next() * 2)) + 1;
    awb = r1 == 1 ? 0.01 : -0.01;
    const int r2 = static_cast<int>(std::floor(random.next() * 2)) + 1;
    bwb = r2 == 1 ? 0.01 : -0.01;
}

bool SpriteMotion::move(bool slowSpeed, bool spriteVisible, SpeedUpRule rule) {
    const bool smallStep = rule == SpeedUpRule::Always || std::fabs(awb) == 0.01;
    if (smallStep && slowSpeed && spriteVisible) {
        awb *= 100;
        bwb *= 100;
    }
    abb += awb;
    dbb += bwb;
    const bool pixelStep = rule == SpeedUpRule::Always || std::fabs(awb) == 1;
    if (pixelStep && slowSpeed && spriteVisible) {
        awb /= 100;
        bwb /= 100;
        hhmmf = 1;
        return true;
    }
    return false;
}

void SpriteMotion::edgeTest(double width, double height, double swidth) {
    // Example: abb 95.5, swidth 10, width 105.5 and awb 0.01 give 95.5 + 10 + 0.01 > 105.5, so awb
    // becomes -0.01.
    if (abb + awb < 0 || abb + swidth + awb > width) awb = -awb;
    if (dbb + bwb < 0 || dbb + swidth + bwb > height) bwb = -bwb;
}

}  // namespace plorvane
