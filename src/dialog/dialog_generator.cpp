// The dialog's generator: the shared shape generator with the dialog's
// parameter draw (the values come from the fields at every call, corrected
// values are written back), its blank decision, its timers and palette.

#include <algorithm>
#include <cmath>

#include "dialog/shapes5.h"
#include "files/text_file.h"

namespace plorvane {

namespace {

// The number in `field`, limited to lo..hi; the limited value is written back
// into the field as decimal text.
double takeField(TextField& field, double lo, double hi) {
    const double value = std::clamp(leadingNumber(field.text()), lo, hi);
    std::string text = formatNumber(value);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    field.setText(text);
    return value;
}

double randomSize(RandomSource& random) { return std::floor(random.next() * 360.0) + 40.0; }

}  // namespace

void shapes5::makeshape() { makePicture(PictureMode::single); }
void shapes5::makeshape2() { makePicture(PictureMode::pattern); }

void shapes5::newPicture() {
    if (mpattern == 0)
        makeshape();
    else
        makeshape2();
}

void shapes5::makePicture(PictureMode mode) {
    const bool single = mode == PictureMode::single;
    const Micros drawStart = platform_.scheduler().now();

    // A size typed while the size is not random moves the preview picture to
    // the centre.
    if (single && ggbbb == 0 && leadingNumber(Text2->text()) != swidth999 && mpattern == 0 &&
        Check1->value() != 1) {
        swidth = takeField(*Text2, 40, 400);
        centrePicture1ForSize();
    }
    readSecondsField();

    // The generator works on its own copy of the palette: a random palette
    // colours only the preview, and the palette being edited never changes.
    GeneratorState& st = generator_.state();
    st.palcolors = palcolors;
    st.numcolors = numcolors;
    st.numsquare = numsquare;
    st.tcolor = tcolor;
    st.tcolor2 = tcolor2;
    st.upalette = upalette == 1 ? 1 : 0;
    st.mpattern = single ? 0 : 1;
    st.mpattern2 = mpattern2;
    st.ggbbb = ggbbb;
    st.smode2 = smode2;
    st.swidth = swidth;
    if (upalette == 1) paletteFiles_.refresh();

    pictureStarted_ = false;
    pictureCaptured_ = false;
    if (single)
        generator_.makeshape();
    else
        generator_.makeshape2();
    // The random palette file could not be opened: nothing was drawn.
    if (!pictureStarted_) return;

    Timer1.setEnabled(timer1WasEnabled_);
    mpattern2 = st.mpattern2;
    ggbbb = st.ggbbb;
    if (pictureCaptured_) {
        // The generator's own start setting (`centerf`) stays its own: Done
        // writes the dialog's.
        swidth = st.swidth;
        detailf = st.detailf;
        complexy4 = st.complexy4;
        sharpf = st.sharpf;
        complexy = st.complexy;
        bbmv = st.bbmv;
        ++picturesMade_;
        // During an animated test run the new shape is the moving sprite.
        if (single && ssmode == 1 && smode2 != 1) Picture1_->setVisible(true);
    } else if (setup_.errors) {
        *setup_.errors << "plorvane: the preview picture could not be captured\n";
    }
    refreshForm();
    Picture1_->setSurface(&picture_.image);
    Picture1_->refresh();
    // The sprite goes on from where it was; the time spent drawing is not
    // made up.
    loop_.leaveOut(platform_.scheduler().now() - drawStart);
    updateSpriteLoop();
}

void shapes5::draw(GeneratorState& st, PictureMode mode, RandomSource& random) {
    const bool single = mode == PictureMode::single;
    if (single) ggbbb2 = ggbbb;

    st.detailf = takeField(*Text3, 1, 25);
    st.complexy4 = takeField(*Text9, 1, 25);
    st.sharpf = takeField(*Text10, 1, 9);
    st.swidth = takeField(*Text2, 40, 400);
    complexy2 = takeField(*Text1, 0, 20);
    if (single) swidth999 = leadingNumber(Text2->text());

    const bool sizeIsRandom = Check1->value() == 1;
    // During an animated test run a random size stays the one of the
    // previous picture...
    if (single && sizeIsRandom && smode2 == 0 && ssmode != 0) st.swidth = gdswidth;
    // ...except for the first single shape of the run and after a pattern.
    if (sizeIsRandom) {
        if (!single) {
            st.swidth = randomSize(random);
        } else if (smode2 == 1 || ssmode == 0 || ggbbb2 == 1 || fftrr == 1) {
            st.swidth = randomSize(random);
            swidth = st.swidth;
            centrePicture1ForSize();
        }
    }
    if (single) {
        swidth999 = st.swidth;
        gdswidth = st.swidth;
    }
    if (Check2->value() == 1) st.detailf = std::floor(random.next() * 25.0) + 1.0;
    if (Check3->value() == 1) st.complexy4 = std::floor(random.next() * 25.0) + 1.0;
    if (Check4->value() == 1) st.sharpf = std::floor(random.next() * 9.0) + 1.0;
    if (single) fftrr = 0;
    st.complexy = Option2->selected() ? 2 : 1;
}

bool shapes5::blanksAfterCapture(const GeneratorState&) const {
    // Only during an animated test run is the shape seen as the sprite alone.
    return ssmode == 1 && smode2 != 1;
}

void shapes5::stopTimers(PictureMode mode) {
    pictureStarted_ = true;
    // The generator captures into Picture1 from here on, and the picture
    // it leaves on the form is its own.
    picture1Blank_ = false;
    mainDrawing_ = MainDrawing::Picture;
    timer1WasEnabled_ = Timer1.enabled();
    Timer1.setEnabled(false);
    if (mode == PictureMode::pattern) Picture1_->setVisible(false);
}

void shapes5::restartTimers(PictureMode) { pictureCaptured_ = true; }

std::vector<std::string> shapes5::paletteFileEntries() { return paletteFiles_.entries(); }

std::filesystem::path shapes5::paletteFolder() { return paletteFiles_.path(); }

// A failed capture ends nothing: the dialog keeps its controls and the
// settings chosen so far, and the run-state marker of a display is not
// touched.
void shapes5::endRun() {}

void shapes5::centrePicture1ForSize() {
    const double left = std::floor(formSurface_.width() / 2.0) - swidth / 2;
    const double top = std::floor(formSurface_.height() / 2.0) - swidth / 2;
    picture1AtDesignPlace_ = false;
    Picture1_->move(toPixel(left), toPixel(top));
}

}  // namespace plorvane
