#pragma once
// The preview's sample picture: a 160 x 120 pattern made by the generator
// from a fixed seed, the same on every run.

#include "drawing/surface.h"

namespace plorvane {

inline constexpr int kSampleWidth = 160;
inline constexpr int kSampleHeight = 120;

Surface makeSamplePicture();

}  // namespace plorvane
