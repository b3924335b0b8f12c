// The main page as the palette editor sees it: the test run's state, the
// page's controls and menus, and the preview sprite that the editor puts
// back where it was.

#include "dialog/shapes5.h"

namespace plorvane {

void shapes5::Form_MouseDown(const FormMousePress& press) { editor_->mousePressed(press); }

void shapes5::editorStateChanged(int state) { colormode4 = state; }

bool shapes5::testRunOn() const { return ssmode == 1; }

bool shapes5::lastPictureSingle() const { return mpattern2 == 0; }

void shapes5::correctMainFields() {
    raiseFieldsToTheirMinimum();
    readSecondsField();
}

SpritePlace shapes5::spritePlace() const {
    return {static_cast<double>(Picture1_->left()), static_cast<double>(Picture1_->top()), sprite.awb,
            sprite.bwb};
}

void shapes5::putSprite(const SpritePlace& place) {
    sprite.abb = place.left;
    sprite.dbb = place.top;
    sprite.awb = place.awb;
    sprite.bwb = place.bwb;
    placePicture1();
}

bool shapes5::spriteShown() const { return Picture1_->visible(); }

void shapes5::showSprite() {
    Picture1_->setVisible(true);
    updateSpriteLoop();
}

// While the editor shows, the sprite is hidden and does not move; it comes
// back where it was.
void shapes5::hideMainPage() {
    Picture1_->setVisible(false);
    updateSpriteLoop();
    showMainPageControls(false);
    options->setVisible(false);
    patternmode77->setVisible(false);
}

void shapes5::showMainPage(bool controls) {
    options->setVisible(true);
    patternmode77->setVisible(true);
    if (controls) showMainPageControls(true);
    Label1->setVisible(false);
    Text1->setVisible(false);
}

void shapes5::enableTestRunEntries(bool enabled) {
    ssaver->setEnabled(enabled);
    regmode->setEnabled(enabled);
}

void shapes5::restartTestRunTimers() {
    Timer1.setEnabled(false);
    Timer1.setEnabled(true);
}

}  // namespace plorvane
