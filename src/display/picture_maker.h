#pragma once
// The display's view of the shape generator: one call makes the next picture
// on the form's surface and, for a single shape, its capture, which the
// sprite `Picture1` shows. The real generator is adapted to this
// (display/generator_picture_maker.h); tests can give a small stand-in that
// draws something known.

#include <functional>
#include <memory>
#include <optional>

#include "drawing/composed_picture.h"
#include "drawing/surface.h"
#include "files/file_list.h"
#include "platform/random.h"
#include "settings/settings_file.h"

namespace plorvane {

class PictureMaker {
public:
    enum class Outcome {
        Drawn,          // a new picture is on the form (and in Picture1)
        NoPicture,      // nothing drawn: no mode to draw, or the palette file would not open
        CaptureFailed,  // the capture into Picture1 failed: the run must end
    };

    virtual ~PictureMaker() = default;
    // `makeshape` when `mpattern` is 0, `makeshape2` when it is 1, nothing
    // for any other value. Runs to its end without yielding.
    virtual Outcome makePicture() = 0;
    // The shape size after the last picture (a random size stays).
    virtual double swidth() const = 0;
    // Picture1's picture: the captured shape with its frame.
    virtual const Surface& picture1() const = 0;
    // What the form shows when the maker was asked to compose it (see
    // PictureMakerContext); nothing when the form's surface holds it all.
    virtual std::optional<ComposedPicture> formPicture() const { return std::nullopt; }
};

// What a generator is made from: the settings as read, the form's surface
// (the size of its drawing area), the random source and the palette list.
struct PictureMakerContext {
    const DisplaySettings& settings;
    Surface& form;
    RandomSource& random;
    const FileList& paletteFiles;
    // The form's window puts a composed picture together by itself: what
    // lies beyond the shape's square need not be drawn on the surface.
    bool composeForm = false;
};

using PictureMakerFactory = std::function<std::unique_ptr<PictureMaker>(const PictureMakerContext&)>;

}  // namespace plorvane
