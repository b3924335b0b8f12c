#include "generator/shape_generator.h"

#include <algorithm>
#include <cmath>

#include "generator/generator_context.h"
#include "settings/settings_file.h"

namespace plorvane {

using generator_detail::PictureContext;

namespace {

// Free pixels kept between the shape's square and the surface's edge, so that
// the walk (which may step one pixel past the square) never reaches the
// background pass's seed at (1, 1).
constexpr int kSizeMargin = 3;

// The smoothness level L = smoothness - 1, from the smoothness limited to
// 1..9, which the chain vectors can hold. Fractions are kept.
double smoothnessLevel(double sharpf) {
    if (std::isnan(sharpf)) return 0;
    return std::clamp(sharpf, 1.0, 9.0) - 1.0;
}

// Limits of one picture's outline for settings inside the dialog's ranges.
// The hardest of them is a single "Shapes Fancy" shape of size 390 with
// detail 25, complexity 1 and smoothness 2 (a driver renewed at every other
// step, and the tightest collision limit for its square): over 100 seeds it
// needed 14 233 attempts and 3.47 million steps on average, at most 82 739
// attempts and 20.2 million steps (bench/outline_limits). The attempts of a
// picture are independent trials, so their count falls off geometrically:
// 35 times the mean leaves a chance of about e^-35 that a picture reaches
// the limit.
constexpr int kDialogAttempts = 500'000;
constexpr std::int64_t kDialogPictureSteps = std::int64_t{1} << 27;  // about 134 million

}  // namespace

ShapeGenerator::ShapeGenerator(Surface& surface, PictureBox& picture, GeneratorHost& host,
                               RandomSource& random, GeneratorOptions options)
    : surface_(surface),
      picture_(picture),
      host_(host),
      random_(random),
      options_(options),
      work_(std::make_unique<GeneratorWorkspace>()) {}

ShapeGenerator::~ShapeGenerator() = default;

int ShapeGenerator::largestSize(int width, int height) {
    const int cx = width / 2;
    const int cy = height / 2;
    const int hMax = std::min(width - 1 - cx, height - 1 - cy) - kSizeMargin;
    if (hMax < 5) return 0;
    return 10 * ((2 * hMax) / 10);
}

OutlineLimits ShapeGenerator::outlineLimits(const GeneratorState& st) {
    // One walk. The outline is symmetric after every step, so a step that
    // does not land on outline lands on a pixel whose images under the
    // symmetries (at least four, except at the centre) are all still free, and
    // the next step draws them. A walk that is kept stays in its square and
    // lands on outline at most `hitlimit` times, so it ends within about
    // s^2 / 4 + hitlimit steps: 40 500 for s = 400, against 104 960 here.
    // Longer walks are thrown away; a walk whose drivers are never renewed
    // (a detail period beyond any walk) could circle for ever.
    const double s = std::isnan(st.swidth) ? 0.0 : 10.0 * std::floor(st.swidth / 10.0);
    const std::int64_t walkSteps = 256 * (static_cast<std::int64_t>(std::max(s, 0.0)) + 10);
    const auto inside = [](double v, double low, double high) { return v >= low && v <= high; };
    const bool dialogRanges = inside(st.swidth, 40, 400) && inside(st.detailf, 1, 25) &&
                              inside(st.complexy4, 1, 25) && inside(st.sharpf, 1, 9);
    if (dialogRanges) return {walkSteps, kDialogPictureSteps, kDialogAttempts};
    return {walkSteps, 64 * walkSteps, 4000};
}

void ShapeGenerator::makeshape() { makePicture(PictureMode::single); }
void ShapeGenerator::makeshape2() { makePicture(PictureMode::pattern); }

void ShapeGenerator::drawRandomParameters(PictureMode mode) {
    GeneratorState& st = state_;
    const bool single = mode == PictureMode::single;
    // An animated single shape keeps the random size of its first picture
    // after the settings were read.
    if (st.sizeran == 1 && (!single || st.smode2 != 0 || st.smode22 == 0)) {
        st.swidth = std::floor(random_.next() * 360.0) + 40.0;
    }
    if (single) st.smode22 = 1;
    if (st.detran == 1) st.detailf = std::floor(random_.next() * 25.0) + 1.0;
    if (st.compran == 1) st.complexy4 = std::floor(random_.next() * 25.0) + 1.0;
    if (st.smoothran == 1) st.sharpf = std::floor(random_.next() * 9.0) + 1.0;
}

bool ShapeGenerator::blanksAfterCapture() const {
    return parameters_ ? parameters_->blanksAfterCapture(state_) : state_.smode2 == 0;
}

void ShapeGenerator::makePicture(PictureMode mode) {
    GeneratorState& st = state_;
    const bool single = mode == PictureMode::single;

    // Phase 1: the random palette pick; a file that cannot be opened ends the
    // call before anything is drawn.
    if (st.upalette == 1 && !generator_detail::pickRandomPalette(st, random_, host_)) return;

    // Phase 2: random parameters.
    if (parameters_)
        parameters_->draw(st, mode, random_);
    else
        drawRandomParameters(mode);

    // A size the surface cannot hold (or no size at all) is limited to the
    // range the surface can show; the limited size stays in `swidth`.
    const int sMax = largestSize(surface_.width(), surface_.height());
    if (std::isnan(st.swidth) || st.swidth < 40.0) st.swidth = 40.0;
    if (10.0 * std::floor(st.swidth / 10.0) > sMax) st.swidth = sMax;

    host_.showForm();
    st.mpattern2 = st.mpattern;
    st.ggbbb = single ? 0 : 1;
    host_.stopTimers(mode);

    st.detailfz = 26.0 - st.detailf;
    const double unflooredSize = st.swidth;
    st.hitlimit = unflooredSize / 4.0 + (unflooredSize / 50.0) * (st.complexy4 - 1.0);
    PictureContext ctx{st, surface_, random_, options_, *work_, mode};
    ctx.limits = outlineLimits(st);
    ctx.exactLevel = smoothnessLevel(st.sharpf);
    ctx.level = static_cast<int>(std::floor(ctx.exactLevel));
    st.sharpf -= 1.0;
    st.smooth3 = ctx.level >= 2 ? 1 : 0;
    st.swidth = 10.0 * std::floor(st.swidth / 10.0);
    st.nsides = 4;
    st.detailfz = std::floor((st.swidth / 200.0) * st.detailfz);
    st.circle2 = ctx.level >= 1 ? 1 : 0;
    st.centerf = single ? 0 : 1;
    if (st.usedColours.size() < 16) st.usedColours.resize(16);
    std::fill(st.usedColours.begin() + 1, st.usedColours.begin() + 16, 0);
    st.usedColours[0] = st.usedColours[7] = st.usedColours[15] = 1;
    st.rough = st.circle2 == 0 ? 1 : 0;

    ctx.width = surface_.width();
    ctx.height = surface_.height();
    ctx.cx = ctx.width / 2;
    ctx.cy = ctx.height / 2;
    ctx.s = static_cast<int>(st.swidth);
    ctx.h = ctx.s / 2;
    const int r = ctx.workRadius();
    ctx.boundedBackground = ctx.cx - r >= 0 && ctx.cy - r >= 0 && ctx.cx + r < ctx.width &&
                            ctx.cy + r < ctx.height;
    // Where the form shows the outside of the square by itself, nothing is
    // drawn there.
    const bool compose = options_.composeForm && ctx.boundedBackground;
    formPicture_.reset();
    // Only a single shape without the blank after the capture leaves the
    // surface around its square on show; the others repaint all of it.
    ctx.paintOutside = single && !blanksAfterCapture() && !compose;

    // Clearing to the border colour and then to white leaves a white surface.
    // Outside the working square nothing reads the surface before the fill
    // or the tiling repaints it, so once the background is white a clear of
    // that square gives the same picture; so does it where nothing outside
    // the square is ever shown.
    if (ctx.boundedBackground && (compose || surface_.background() == kWhite)) {
        surface_.filledBox(ctx.cx - r, ctx.cy - r, ctx.cx + r, ctx.cy + r, kWhite);
    } else {
        surface_.setBackground(kWhite);
    }

    lastPicture_.reset();

    // Phases 3 and 4.
    generator_detail::traceOutline(ctx);
    generator_detail::fillRegions(ctx);

    // Phase 5: capture into `Picture1`.
    const int s = ctx.s;
    const int h = ctx.h;
    picture_.image.resize(s + 2, s + 2);
    if (!single && options_.cornerStep) generator_detail::cornerStep(ctx);
    picture_.hasPicture = false;
    picture_.image.setBackground(picture_.backgroundColour);
    if (s > 0 && !copyRect(surface_, ctx.cx - h + 1, ctx.cy - h + 1, s, s, picture_.image, 1, 1)) {
        host_.endRun();
        return;
    }
    picture_.hasPicture = true;

    if (compose) {
        // The border colour everywhere, and over it the square of a
        // stationary shape or the pattern's tile repeated. An animated shape
        // is seen only in `Picture1`.
        ComposedPicture shown{.width = ctx.width, .height = ctx.height, .fill = kBorder};
        if (!single) {
            if (!generator_detail::tileCell(ctx, picture_, tile_)) {
                host_.endRun();
                return;
            }
            shown.tile = &tile_;
        } else if (!blanksAfterCapture()) {
            shown.part = &surface_;
            shown.partLeft = ctx.cx - r;
            shown.partTop = ctx.cy - r;
            shown.partWidth = 2 * r + 1;
            shown.partHeight = 2 * r + 1;
        }
        formPicture_ = shown;
    } else if (single) {
        // An animated shape is seen only in `Picture1`: the form is blanked.
        if (blanksAfterCapture()) surface_.filledBox(0, 0, ctx.width - 1, ctx.height - 1, kBorder);
    } else if (!generator_detail::tilePattern(ctx, picture_)) {
        host_.endRun();
        return;
    }
    if (!single) picture_.hasPicture = false;
    lastPicture_ = LaidOutPicture{mode, s, single && blanksAfterCapture()};

    st.centerf = 0;
    st.sharpf += 1.0;
    st.bbmv = single ? 1 : 2;
    host_.restartTimers(mode);
    st.swidth = unflooredSize;
}

bool ShapeGenerator::layOutLastPicture() {
    if (!lastPicture_ || options_.composeForm) return false;
    const int s = lastPicture_->size;
    if (picture_.image.width() < s + 1 || picture_.image.height() < s + 1) return false;
    const int width = surface_.width();
    const int height = surface_.height();
    if (width <= 0 || height <= 0) return true;
    surface_.filledBox(0, 0, width - 1, height - 1, kBorder);
    if (lastPicture_->mode == PictureMode::pattern) {
        // As the tiling leaves it: the free lines in the border colour, a
        // tile from (1, 1) on every s + 1 pixels.
        const int pitch = s + 1;
        for (int y = 1; y < height; y += pitch) {
            for (int x = 1; x < width; x += pitch) copyRect(picture_.image, 1, 1, s, s, surface_, x, y);
        }
    } else if (!lastPicture_->blanked) {
        // The captured square where it was taken from, around the middle;
        // the rest of the working square is of the border colour too.
        const int h = s / 2;
        copyRect(picture_.image, 1, 1, s, s, surface_, width / 2 - h + 1, height / 2 - h + 1);
    }
    return true;
}

void applyDisplaySettings(const DisplaySettings& settings, GeneratorState& state) {
    const SettingsFields& f = settings.fields;
    state.detailf = f.detailf;
    state.swidth = f.swidth;
    state.complexy = f.complexy;
    state.tcolor = f.tcolor;
    state.nsides = f.nsides;
    state.sharpf = f.sharpf;
    state.centerf = f.centerf;
    state.mpattern = f.mpattern;
    state.complexy4 = f.complexy4;
    state.smode2 = f.smode2;
    state.sizeran = f.sizeran;
    state.detran = f.detran;
    state.compran = f.compran;
    state.smoothran = f.smoothran;
    state.tcolor2 = f.tcolor2;
    const double upalette = std::isnan(f.upalette) ? 0.0 : std::round(f.upalette);
    state.upalette = static_cast<std::int16_t>(std::clamp(upalette, -32768.0, 32767.0));
    state.numcolors = f.numcolors;
    state.palcolors = settings.palcolors;
    state.smode22 = 0;
}

}  // namespace plorvane
