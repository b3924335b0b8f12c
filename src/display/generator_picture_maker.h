#pragma once
// The shape generator behind the display's PictureMaker view.

#include <memory>

#include "display/picture_maker.h"

namespace plorvane {

// Makes the real generator for a display form: it reads the display's
// settings, draws on the form's surface and captures into its own Picture1.
std::unique_ptr<PictureMaker> makeShapeGenerator(const PictureMakerContext& context);

}  // namespace plorvane
