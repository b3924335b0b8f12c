#include "display/main_form.h"

#include <algorithm>

namespace plorvane {

MainForm4::MainForm4(DisplayPlatform& platform, RandomSource& random, MainFormSetup setup)
    : platform_(platform),
      random_(random),
      setup_(std::move(setup)),
      Timer1(platform.scheduler(), [this] { onTimer1(); }),
      Timer2(platform.scheduler(), [this] { onTimer2(); }),
      Timer8(platform.scheduler(), [this] { onTimer8(); }),
      loop_(platform.scheduler(), sprite_, Timer8,
            SpriteLoop::Hooks{
                .slowSpeed = [this] { return nwait4_ == 1; },
                .spriteVisible = [this] { return Picture1->visible(); },
                .area = [this] { return SpriteArea{double(window_->width()), double(window_->height()), swidth_}; },
                .afterPass =
                    [this] {
                        if (mpattern_ == 0 && smode2_ == 0) Picture1->setVisible(true);
                    },
                .place = [this] { placePicture1(); },
            },
            SpeedUpRule::FromSmallStep) {}

MainForm4::~MainForm4() {
    // Teardown of the form: the run-state marker says no display runs.
    if (showMode() && setup_.writeMarkerIdle) setup_.writeMarkerIdle(nullptr);
}

// ---- Cursor ----

void MainForm4::hideCursor() {
    int count = 0;
    do {
        count = platform_.showCursor(false);
    } while (count >= -5);
}

void MainForm4::raiseCursor() {
    int count = 0;
    do {
        count = platform_.showCursor(true);
    } while (count < 6);
}

// ---- Loading step ----

bool MainForm4::load() {
    // 1. The palette file list; Picture1 stays hidden until the loop shows it.
    File1.setPattern("*.palette");

    // 2. Starting values and the two timers.
    settings_ = DisplaySettings{};
    Timer1.setInterval(10000);
    Timer1.setEnabled(true);
    Timer2.setInterval(10000);
    Timer2.setEnabled(true);

    // 4. The settings file.
    if (setup_.readSettings) settings_ = setup_.readSettings();
    const SettingsFields& f = settings_.fields;
    mpattern_ = f.mpattern;
    smode2_ = f.smode2;
    nwait4_ = f.nwait4;
    timebl_ = std::clamp<std::int32_t>(f.timebl, 1, 50);
    swidth_ = f.swidth;
    if (static_cast<std::int16_t>(f.upalette) == 1 && setup_.data &&
        preparePaletteFolderForDisplay(*setup_.data))
        File1.setPath(setup_.data->paletteFolder());

    // The form and its picture box.
    window_ = showMode() ? platform_.createFullScreenForm() : platform_.createFormInside(setup_.host);
    if (!window_) return false;
    // A window that puts the picture together itself shows what lies beyond
    // the shape's square without it being drawn here: the surface's pages
    // there are never written and take no memory.
    const bool composeForm = window_->composedView() != nullptr;
    if (composeForm)
        formSurface_.resizeBlack(window_->width(), window_->height());
    else
        formSurface_.resize(window_->width(), window_->height());
    window_->setSurface(&formSurface_);
    Picture1 = window_->createPictureWindow();
    Picture1->setVisible(false);
    if (showMode()) {
        // A termination signal or a lost display ends the run as a key
        // does, with its own status; the next run finds the marker at "0".
        platform_.setEndRequestHandler([this](int status) {
            if (!ended_) exitSequence(status);
        });
        window_->setInputHandler([this](const InputEvent& e) { onInput(MoveTarget::Form, e); });
        // The window system closes the form (a compositor's close request):
        // the run ends as a key ends it. Another program destroyed it: as a
        // lost display does.
        window_->setCloseRequestHandler([this] {
            if (!ended_) exitSequence(0);
        });
        window_->setHostGoneHandler([this] {
            if (!ended_) exitSequence(1);
        });
        Picture1->setInputHandler([this](const InputEvent& e) { onInput(MoveTarget::Picture1, e); });
        lastPointer_ = platform_.pointerPosition();
    } else {
        window_->setHostGoneHandler([this] { platform_.quit(0); });
    }
    window_->setResizeHandler([this] { onResize(); });
    if (setup_.makeGenerator)
        generator_ = setup_.makeGenerator(PictureMakerContext{settings_, formSurface_, random_, File1, composeForm});

    // 5, 6. Hide the cursor; no moves counted yet.
    if (showMode()) hideCursor();
    mouseMoves_.clearCount();

    // 7. The first picture.
    if (makePicture() == PictureMaker::Outcome::CaptureFailed) {
        endAfterFailedCapture();
        return true;
    }
    window_->show();

    // 8. Restart the picture timer with the user's interval.
    Timer2.setEnabled(false);
    Timer2.setInterval(static_cast<std::int64_t>(timebl_) * 1000);
    Timer2.setEnabled(true);

    // 9, 10, 11.
    mouseMoves_.clearCount();
    sprite_.start(window_->width(), window_->height(), swidth_, random_);
    startRunLoop();
    return true;
}

// ---- Pictures ----

const Surface& MainForm4::picture1Surface() const {
    static const Surface empty;
    return generator_ ? generator_->picture1() : empty;
}

PictureMaker::Outcome MainForm4::makePicture() {
    if (!generator_) return PictureMaker::Outcome::NoPicture;
    const PictureMaker::Outcome outcome = generator_->makePicture();
    if (outcome != PictureMaker::Outcome::Drawn) return outcome;
    // The generator runs to its end without yielding, so its timer changes
    // come down to these: a single shape stops the picture timer while it
    // draws and starts it again at the end (a new period); a pattern stops
    // the cursor timer for good.
    if (mpattern_ == 0) Timer2.setEnabled(false);
    if (mpattern_ == 1) Timer1.setEnabled(false);
    Timer2.setEnabled(true);
    swidth_ = generator_->swidth();
    ++picturesMade_;
    showNewPicture();
    return outcome;
}

void MainForm4::showNewPicture() {
    ComposedView* view = window_->composedView();
    if (const std::optional<ComposedPicture> composed = generator_->formPicture(); composed && view)
        view->showComposed(*composed);
    else
        window_->refresh();
    Picture1->setSurface(&generator_->picture1());
    Picture1->refresh();
}

void MainForm4::onTimer2() {
    if (ended_) return;
    mouseMoves_.clearCount();
    const Micros drawStart = platform_.scheduler().now();
    if (makePicture() == PictureMaker::Outcome::CaptureFailed) {
        endAfterFailedCapture();
        return;
    }
    // No pass runs while the generator draws: the fast passes due in that
    // time are not made up, so the new shape goes on from where the old one
    // was instead of leaping ahead.
    loop_.leaveOut(platform_.scheduler().now() - drawStart);
    mouseMoves_.clearCount();
}

void MainForm4::onResize() {
    if (ended_ || closed_) return;
    const int width = window_->width();
    const int height = window_->height();
    if (width == formSurface_.width() && height == formSurface_.height()) return;
    if (window_->composedView())
        formSurface_.resizeBlack(width, height);
    else
        formSurface_.resize(width, height);
    // A new picture made for the new area, as the picture timer makes one.
    onTimer2();
    if (ended_) return;
    // The drifting shape keeps its place and direction; where the area no
    // longer holds it there, it is moved just inside, so that the edge test
    // sends it back across the area instead of holding it beyond an edge.
    const auto inside = [this](double at, int extent) {
        return std::clamp(at, 0.0, std::max(0.0, extent - swidth_));
    };
    sprite_.abb = inside(sprite_.abb, width);
    sprite_.dbb = inside(sprite_.dbb, height);
    if (running_ && mpattern_ == 0 && smode2_ == 0) placePicture1();
}

void MainForm4::endAfterFailedCapture() {
    ended_ = true;
    loop_.stop();
    if (showMode() && setup_.writeMarkerIdle) setup_.writeMarkerIdle(nullptr);
    if (setup_.report) setup_.report("plorvane: the picture could not be captured");
    platform_.quit(1);
}

// ---- Run loop ----

void MainForm4::startRunLoop() {
    running_ = true;
    // Only an animated single shape moves. In pattern mode the tiles stand;
    // in stationary mode the sprite never shows, so its passes would change
    // nothing on the screen and none are run.
    if (mpattern_ != 0 || smode2_ != 0) return;
    // The first pass runs at once (the sprite is hidden, so it moves by one
    // small step with no wait) and shows the sprite.
    loop_.start(true);
}

void MainForm4::placePicture1() { Picture1->move(toPixel(sprite_.abb), toPixel(sprite_.dbb)); }

void MainForm4::onTimer8() {
    if (ended_) {
        sprite_.hhmmf = 0;
        return;
    }
    loop_.waitTick();
}

// ---- Cursor timer ----

void MainForm4::onTimer1() {
    if (ended_ || !showMode()) return;
    if (setup_.platformCode != 2 && setup_.passwordProtected && setup_.screenSaverRunningOff)
        setup_.screenSaverRunningOff();
    raiseCursor();
    // The loop pass that follows hides it again; a pass follows at once, so
    // the pointer never shows on the screen.
    hideCursor();
}

// ---- Input and exit ----

void MainForm4::onInput(MoveTarget target, const InputEvent& event) {
    if (ended_ || !running_) return;
    switch (event.kind) {
        case InputKind::KeyPressed:
        case InputKind::ButtonPressed:
            exitSequence();
            return;
        case InputKind::MouseMoved:
            // A motion event with the pointer where it was (a window mapped
            // or moved under a still pointer) is not a move.
            if (lastPointer_ && *lastPointer_ == event.pointer) return;
            lastPointer_ = event.pointer;
            if (mouseMoves_.mouseMoved(target, platform_.timeOfDay().secondsSinceMidnight()))
                exitSequence();
            return;
    }
}

void MainForm4::exitSequence(int status) {
    ended_ = true;
    loop_.stop();
    std::string error;
    if (setup_.writeMarkerIdle && !setup_.writeMarkerIdle(&error)) {
        if (setup_.report) setup_.report("plorvane: " + error);
        platform_.quit(1);
        return;
    }
    closeRequest();  // a cancelled close does not keep the run alive
    unload();
    platform_.quit(status);
}

bool MainForm4::closeRequest() {
    if (setup_.platformCode == 2 || !setup_.passwordProtected) return true;
    passwordCheckRan_ = true;
    raiseCursor();
    const bool right = setup_.verifyPassword ? setup_.verifyPassword() : true;
    if (!right) {
        hideCursor();
        return false;
    }
    return true;
}

void MainForm4::unload() {
    if (closed_) return;
    closed_ = true;
    if (showMode()) raiseCursor();
    if (setup_.platformCode != 2 && setup_.passwordProtected && setup_.screenSaverRunningOff)
        setup_.screenSaverRunningOff();
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    loop_.stop();
    if (window_) window_->close();
}

}  // namespace plorvane
