// The dialog's preview and test run: "Create random shape(s)", the test run
// started by "Test Screen-Saver" and left by "Screen-Saver options", its
// picture timer `Timer1`, the preview sprite and what the mode menus do
// while the test run is on.
//
// The sprite moves in the display's run loop (steps called by the
// scheduler, the slow speed's wait a state ended by `Timer2`), and only
// while a single shape's sprite is shown: a hidden sprite or a pattern
// costs nothing between pictures.

#include <algorithm>
#include <cmath>

#include "dialog/shapes5.h"
#include "files/text_file.h"

namespace plorvane {

void shapes5::Command1_Click() { newPicture(); }

void shapes5::Timer1_Tick() {
    // No new picture while the palette editor covers the main page.
    if (colormode4 != 0) return;
    newPicture();
}

void shapes5::Timer2_Tick() { loop_.waitTick(); }

// ---- The sprite ----

void shapes5::drawSpriteSteps() {
    const int r1 = static_cast<int>(std::floor(random_.next() * 2)) + 1;
    sprite.awb = r1 == 1 ? 0.01 : -0.01;
    const int r2 = static_cast<int>(std::floor(random_.next() * 2)) + 1;
    sprite.bwb = r2 == 1 ? 0.01 : -0.01;
}

void shapes5::centreSprite() {
    sprite.abb = std::floor(formSurface_.width() / 2.0) - swidth / 2;
    sprite.dbb = std::floor(formSurface_.height() / 2.0) - swidth / 2;
}

void shapes5::placePicture1() {
    picture1AtDesignPlace_ = false;
    Picture1_->move(toPixel(sprite.abb), toPixel(sprite.dbb));
}

bool shapes5::spriteShouldMove() const { return mpattern2 == 0 && Picture1_->visible(); }

void shapes5::updateSpriteLoop() {
    const bool move = spriteShouldMove() && !ended_;
    if (move && !loop_.running()) loop_.start(false);
    if (!move && loop_.running()) loop_.stop();
}

// A box in the near-black border colour over the whole form: the ground the
// sprite moves on.
void shapes5::clearShapeSquare() {
    formSurface_.filledBox(0, 0, formSurface_.width() - 1, formSurface_.height() - 1, kBorder);
    mainDrawing_ = MainDrawing::Ground;
    refreshForm();
}

// The last single shape, still, in the middle of the form. The square copied
// (the size + 1, from (1, 1) of the picture) is cut to what the capture
// holds: a size that is not a multiple of ten is captured floored.
void shapes5::paintSpriteCentred() {
    const Surface& picture = picture_.image;
    if (!picture_.hasPicture || picture.width() < 2 || picture.height() < 2) return;
    const double wanted = std::floor(swidth) + 1;
    const int side = static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(
                                                                  std::min(picture.width(), picture.height()) - 1)));
    const int left = toPixel(std::floor(formSurface_.width() / 2.0) - swidth / 2);
    const int top = toPixel(std::floor(formSurface_.height() / 2.0) - swidth / 2);
    if (side > 0) copyRect(picture, 1, 1, side, side, formSurface_, left, top);
    mainDrawing_ = MainDrawing::StillShape;
    refreshForm();
}

// ---- The test run ----

void shapes5::ssaver_Click() {
    if (ssmode == 1) return;
    fftrr = 1;
    raiseFieldsToTheirMinimum();
    const auto hideButtonsAndChecks = [this] {
        for (Control* c : std::initializer_list<Control*>{Command77, Command3, Check1, Check2, Check3, Check4})
            c->setVisible(false);
    };
    const auto turnOn = [this] {
        takeSecondsField();
        Timer1.setEnabled(true);
        regmode->setChecked(false);
        ssaver->setChecked(true);
        ssmode = 1;
        showMainPageControls(false);
    };

    if (mpattern2 == 0) {
        ssmode = 1;
        // Picture1 takes the size of its picture, the capture.
        turnOn();
        drawSpriteSteps();
        centreSprite();
        placePicture1();
    }
    // The single shape on the form still fits the settings: it becomes the
    // sprite without being drawn again.
    const double sizeField = leadingNumber(Text2->text());
    if (Check1->value() != 1 && sizeField == swidth999 && ggbbb == 0 && smode2 == 0 && mpattern == 0) {
        clearShapeSquare();
        Picture1_->setVisible(true);
    }
    if (mpattern2 != 0) turnOn();
    hideButtonsAndChecks();

    const bool sizeIsRandom = Check1->value() == 1;
    if (mpattern == 1 && (sizeIsRandom || bbmv == 1)) makeshape2();
    if (mpattern == 0 && (sizeIsRandom || bbmv == 2 || (sizeField != swidth999 && ggbbb == 0))) makeshape();
    fftrr = 0;
    updateSpriteLoop();
}

void shapes5::regmode_Click() {
    if (ssmode == 0) return;
    const bool singleShape = mpattern2 == 0;
    if (singleShape) clearShapeSquare();
    Picture1_->setVisible(false);
    Timer1.setEnabled(false);
    regmode->setChecked(true);
    ssaver->setChecked(false);
    ssmode = 0;
    showMainPageControls(true);
    // The last shape stands still in the middle, behind the controls.
    if (singleShape) paintSpriteCentred();
    updateSpriteLoop();
}

// ---- Mode menus ----

void shapes5::smove_Click() {
    if (smode2 == 0) return;
    smove->setChecked(true);
    xmove->setChecked(false);
    smode2 = 0;
    // During a test run of single shapes the shape starts moving from the
    // centre. (A pattern shows no sprite: nothing to show until the next
    // single shape.)
    if (ssmode == 1 && mpattern2 == 0) {
        clearShapeSquare();
        centreSprite();
        placePicture1();
        Picture1_->setVisible(true);
    }
    updateSpriteLoop();
}

void shapes5::xmove_Click() {
    if (smode2 == 1) return;
    smove->setChecked(false);
    xmove->setChecked(true);
    smode2 = 1;
    if (ssmode == 1 && mpattern2 == 0) {
        clearShapeSquare();
        paintSpriteCentred();
    }
    Picture1_->setVisible(false);
    updateSpriteLoop();
}

void shapes5::csingle_Click() {
    if (mpattern == 0) return;
    mpattern = 0;
    mpattern2 = 0;
    csingle->setChecked(true);
    cpattern->setChecked(false);
    if (ssmode == 1) {
        makeshape();
        if (smode2 == 0) {
            takeSecondsField();
            drawSpriteSteps();
            centreSprite();
            placePicture1();
            Picture1_->setVisible(true);
        }
    }
    updateSpriteLoop();
}

void shapes5::cpattern_Click() {
    if (mpattern == 1) return;
    mpattern = 1;
    mpattern2 = 1;
    cpattern->setChecked(true);
    csingle->setChecked(false);
    if (ssmode == 1) {
        if (smode2 == 0) Picture1_->setVisible(false);
        makeshape2();
    }
    updateSpriteLoop();
}

}  // namespace plorvane
