#pragma once
// The shape generator: `makeshape` draws one large shape with the eight
// symmetries of a square in the middle of the surface, `makeshape2` a pattern
// of tiles that each hold such a figure. Both run the same phases:
//   1. the random palette pick (random-palette colour mode),
//   2. random parameters and derived quantities,
//   3. the mirrored outline (a walk of sixteen pens),
//   4. region filling (background, first colours, recolouring by area),
//   5. capture into `Picture1` (and, for a pattern, the tiling).
// A call always runs to its end, never yields and never nests.

#include <cstdint>
#include <memory>
#include <optional>

#include "drawing/composed_picture.h"
#include "drawing/surface.h"
#include "generator/generator_host.h"
#include "generator/generator_state.h"
#include "generator/picture_box.h"
#include "platform/random.h"

namespace plorvane {

struct DisplaySettings;
struct GeneratorWorkspace;

// The few steps in which the generators of different forms differ.
struct GeneratorOptions {
    // The display's pattern fills a region whose drawn colour is 2 like any
    // other; a single shape (and the dialog's pattern) leaves it for a later
    // scan pixel of the region.
    bool fillColourTwoInPattern = true;
    // The display's pattern patches a still-white region at the tile's
    // top-left corner before the capture.
    bool cornerStep = true;
    // The display's form shows what lies beyond the shape's square by
    // itself (see formPicture()): the generator draws only inside the
    // square and leaves the rest of the surface as it is, never reading it.
    bool composeForm = false;
};

// The display draws a picture's random parameters from its settings fields
// and blanks its form after an animated single shape's capture. Another form
// (the configuration dialog) replaces these two steps with its own.
class PictureParameters {
public:
    virtual ~PictureParameters() = default;
    // Phase 2's parameter draw, after the random palette pick and before the
    // size is limited to the surface.
    virtual void draw(GeneratorState& state, PictureMode mode, RandomSource& random) = 0;
    // Whether the form is blanked to the border colour after a single
    // shape's capture (the shape is then seen only in `Picture1`).
    virtual bool blanksAfterCapture(const GeneratorState& state) const = 0;
};

// The outline is drawn in attempts, each a walk that either closes or is
// thrown away; a picture repeats them until one closes without crossing
// itself more often than the complexity allows. Every setting the
// configuration dialog offers finds such an attempt far below these limits
// (bench/outline_limits measures how far). A hand-edited file can ask for shapes that no attempt satisfies:
// such settings get the smaller limits, so that a picture never holds the
// display up for long. At a limit the last attempt that closed is kept, or
// the last attempt when none closed.
struct OutlineLimits {
    std::int64_t walkSteps;     // steps of one attempt before it is thrown away
    std::int64_t pictureSteps;  // steps of all attempts of one picture together
    int attempts;               // attempts of one picture
};

class ShapeGenerator {
public:
    // How long the outline of a picture with these settings (size, detail,
    // complexity and smoothness) may search for an attempt to keep.
    static OutlineLimits outlineLimits(const GeneratorState& settings);

    // Draws on `surface` (the form's drawing area, W x H) and captures into
    // `picture`; all randomness comes from `random`. The references must
    // outlive the generator.
    ShapeGenerator(Surface& surface, PictureBox& picture, GeneratorHost& host,
                   RandomSource& random, GeneratorOptions options = {});
    ~ShapeGenerator();
    ShapeGenerator(const ShapeGenerator&) = delete;
    ShapeGenerator& operator=(const ShapeGenerator&) = delete;

    // Replaces the display's parameter draw and blank decision; null puts
    // the display's back. `parameters` must outlive the generator.
    void setParameters(PictureParameters* parameters) { parameters_ = parameters; }

    GeneratorState& state() { return state_; }
    const GeneratorState& state() const { return state_; }

    // One single shape. In animated mode (`smode2` 0) the surface is left in
    // the border colour and the shape is seen only in `Picture1`.
    void makeshape();
    // One pattern, tiled over the whole surface; `Picture1` is left empty.
    void makeshape2();

    // With `composeForm`, what the form shows after the last picture: the
    // border colour, with the shape's square over it for a stationary single
    // shape, or the pattern's tile repeated. The parts stay valid until the
    // next picture. Nothing when the surface itself holds the picture (no
    // `composeForm`, or a surface too small for the square).
    const std::optional<ComposedPicture>& formPicture() const { return formPicture_; }

    // After the surface took a new size: the last picture laid out on it
    // again as the last makeshape or makeshape2 would have left it at this
    // size, from its capture, without drawing the shape anew: the pattern's
    // tile repeated over the whole surface, or the single shape's square in
    // the middle on the border colour (the border colour alone where the
    // form was blanked after the capture). False, leaving the surface as it
    // is, when there is no such picture (none captured yet, the last one
    // failed, or `composeForm`).
    bool layOutLastPicture();

    // The largest shape size (a multiple of 10) whose square, with a margin,
    // fits on a W x H surface; 0 when not even a size of 10 fits.
    static int largestSize(int width, int height);

private:
    // The display's generator and the configuration dialog's differ only in
    // these steps: where the random parameters come from, whether the form
    // is blanked after a single shape's capture, the options above, and what
    // the host does with its timers, palette list and a failed capture.
    void makePicture(PictureMode mode);
    void drawRandomParameters(PictureMode mode);
    bool blanksAfterCapture() const;

    GeneratorState state_;
    Surface& surface_;
    PictureBox& picture_;
    GeneratorHost& host_;
    RandomSource& random_;
    GeneratorOptions options_;
    PictureParameters* parameters_ = nullptr;
    std::unique_ptr<GeneratorWorkspace> work_;  // buffers kept between pictures
    std::optional<ComposedPicture> formPicture_;
    // The last picture captured whole: its mode, size and whether the form
    // was blanked after the capture.
    struct LaidOutPicture {
        PictureMode mode;
        int size;
        bool blanked;
    };
    std::optional<LaidOutPicture> lastPicture_;
    Surface tile_;  // a pattern's repeating cell, for formPicture()
};

// Copies what the display reads from the settings file into the generator's
// fields: the 23 setting fields, the palette, and `smode22` = 0 (the next
// picture is the first one after the settings were read).
void applyDisplaySettings(const DisplaySettings& settings, GeneratorState& state);

}  // namespace plorvane
