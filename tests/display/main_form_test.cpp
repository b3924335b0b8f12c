#include "display/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "display/display_fixture.h"

namespace plorvane {
namespace {

using testing::DisplayFixture;

class SpriteTest : public DisplayFixture {
protected:
    void singleShape(double nwait4, double swidth = 200) {
        fields.mpattern = 0;
        fields.smode2 = 0;
        fields.nwait4 = nwait4;
        fields.swidth = swidth;
        fields.timebl = 1;  // new pictures keep coming while the sprite moves
    }
};

TEST_F(SpriteTest, SlowSpeedMovesOnePixelPerTickAndReversesAt600) {
    singleShape(1);
    start();
    ASSERT_TRUE(loaded);
    // The first pass (sprite still hidden) moves by 0.01 and shows the
    // sprite; the second has moved by one pixel and waits for the tick.
    EXPECT_TRUE(sprite().visible());
    ASSERT_EQ(sprite().moves().size(), 1u);
    EXPECT_EQ(sprite().moves()[0].left, 300);
    EXPECT_EQ(sprite().moves()[0].top, 200);
    EXPECT_DOUBLE_EQ(form->sprite().abb, 301.01);
    EXPECT_DOUBLE_EQ(form->sprite().dbb, 201.01);
    EXPECT_EQ(form->sprite().hhmmf, 1);

    // After tick k the pass that waited is placed at 300.01 + k, and the next
    // one has moved on. The pass that brings x to 600.01 reverses x.
    int reversedAt = 0;
    for (int k = 1; k <= 310; ++k) {
        platform->runUntil(k * kTimerGrid);
        const double x = form->sprite().abb;
        const double expected = k < 300 ? 301.01 + k : 599.01 - (k - 300);
        ASSERT_NEAR(x, expected, 1e-9) << "tick " << k;
        if (reversedAt == 0 && form->sprite().awb < 0) reversedAt = k;
        // Between passes the step is back to 0.01 and the pass waits for Timer8.
        ASSERT_DOUBLE_EQ(std::fabs(form->sprite().awb), 0.01);
        ASSERT_TRUE(form->timer8().enabled());
    }
    EXPECT_EQ(reversedAt, 300);  // the pass that brings x to 600.01

    // One window move per tick, at the tick: 64 pixels a second on each axis.
    const auto& moves = sprite().moves();
    ASSERT_GE(moves.size(), 311u);
    for (int k = 1; k <= 64; ++k) {
        EXPECT_EQ(moves[k].at, k * kTimerGrid);
        EXPECT_EQ(moves[k].left, 300 + k);
        EXPECT_EQ(moves[k].top, 200 + k);
    }
    const auto maxLeft = std::max_element(moves.begin(), moves.end(),
                                          [](auto& a, auto& b) { return a.left < b.left; });
    const auto maxTop = std::max_element(moves.begin(), moves.end(),
                                         [](auto& a, auto& b) { return a.top < b.top; });
    EXPECT_EQ(maxLeft->left, 600);
    EXPECT_EQ(maxTop->top, 400);
    EXPECT_GE(log.pictures.size(), 4u);  // pictures changed on the way, the motion went on
}

TEST_F(SpriteTest, OddSizeStartsOnAHalfPixelAndNeverLeavesTheScreen) {
    singleShape(1, 201);
    start();
    // Start (299.5, 199.5), then 299.51, shown at 300 (halves round up),
    // then 300.51 waiting for the tick.
    EXPECT_DOUBLE_EQ(form->sprite().abb, 300.51);
    EXPECT_DOUBLE_EQ(form->sprite().dbb, 200.51);
    EXPECT_EQ(sprite().moves().at(0).left, 300);
    platform->runUntil(s(40));
    int minLeft = 1000, maxLeft = -1000, minTop = 1000, maxTop = -1000;
    for (const auto& m : sprite().moves()) {
        minLeft = std::min(minLeft, m.left);
        maxLeft = std::max(maxLeft, m.left);
        minTop = std::min(minTop, m.top);
        maxTop = std::max(maxTop, m.top);
    }
    // The right side passes the edge by half a pixel (601 + 200 whole
    // pixels), then comes back; the sprite bounced off all four sides.
    EXPECT_EQ(minLeft, 0);
    EXPECT_EQ(maxLeft, 600);
    EXPECT_EQ(minTop, 0);
    EXPECT_EQ(maxTop, 400);
}

// Fast passes one by one, as the old loop ran them: the reference for the
// batched passes.
struct PassByPass {
    double abb = 300, dbb = 200, awb = 0.01, bwb = 0.01;
    void pass() {
        abb += awb;
        dbb += bwb;
        if (abb + awb < 0 || abb + 200 + awb > 800) awb = -awb;
        if (dbb + bwb < 0 || dbb + 200 + bwb > 600) bwb = -bwb;
    }
};

TEST_F(SpriteTest, FastSpeedRuns25000PassesASecondBatchedPerFrame) {
    singleShape(0);
    start();
    platform->runUntil(s(1));
    EXPECT_EQ(form->passesRun(), 1 + 25000);
    EXPECT_NEAR(form->sprite().abb, 300.01 + 250, 1e-6);
    EXPECT_DOUBLE_EQ(std::fabs(form->sprite().awb), 0.01);
    EXPECT_FALSE(form->timer8().enabled());

    // Over 4 s (both axes reverse on the way) the window moves once a frame,
    // on the frame grid, exactly where the passes run one by one put it.
    platform->runUntil(s(4));
    const auto& moves = sprite().moves();
    ASSERT_EQ(moves.size(), 1u + 4 * 64u);
    PassByPass ref;
    std::int64_t done = 0;
    int maxLeft = 0, maxTop = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::int64_t passes = 1 + static_cast<std::int64_t>(i) * kFrameInterval * 25000 / kMicrosPerSecond;
        for (; done < passes; ++done) ref.pass();
        ASSERT_EQ(moves[i].at, static_cast<Micros>(i) * kFrameInterval);
        ASSERT_EQ(moves[i].left, toPixel(ref.abb)) << i;
        ASSERT_EQ(moves[i].top, toPixel(ref.dbb)) << i;
        maxLeft = std::max(maxLeft, moves[i].left);
        maxTop = std::max(maxTop, moves[i].top);
    }
    EXPECT_EQ(form->sprite().abb, ref.abb);
    EXPECT_EQ(form->sprite().dbb, ref.dbb);
    EXPECT_GE(maxLeft, 596);  // it came to the right edge and turned (and back to the left)
    EXPECT_LE(maxLeft, 600);
    EXPECT_GE(maxTop, 396);
    EXPECT_LE(maxTop, 400);
}

TEST_F(SpriteTest, FastSpeedDoesNotRaceAfterAStall) {
    singleShape(0);
    log.spendPerPicture = 0;
    start();
    platform->runUntil(s(1));
    const double before = form->sprite().abb;
    platform->at(s(1) + 1, [this] { platform->spend(s(30)); });  // the machine sleeps
    platform->runUntil(s(31) + kFrameInterval);
    // At most one second of passes in the frame after the stall.
    EXPECT_LE(std::fabs(form->sprite().abb - before), 250.0 + 1);
}

// The loop does not run while the generator draws: a new picture appears
// where the old one was and moves on from there, without a leap for the
// time the picture took.
TEST_F(SpriteTest, FastSpeedDoesNotLeapOverThePictureTime) {
    singleShape(0);
    fields.timebl = 2;
    log.spendPerPicture = s(0.2);
    start();
    platform->runUntil(s(7));
    ASSERT_GE(log.pictures.size(), 3u);
    const auto& moves = sprite().moves();
    // No window move covers more than two frames of passes (the first frame
    // may be longer than one grid step), pictures or not.
    const double most = 250.0 * 2 * kFrameInterval / kMicrosPerSecond + 1;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        ASSERT_LE(std::abs(moves[i].left - moves[i - 1].left), most) << "move " << i << " at " << moves[i].at;
        ASSERT_LE(std::abs(moves[i].top - moves[i - 1].top), most) << "move " << i << " at " << moves[i].at;
    }
    // Time spent drawing is not moving time: 25 000 passes a second of the rest.
    const Micros drawing = static_cast<Micros>(log.pictures.size() - 1) * s(0.2);
    const std::int64_t expected = 1 + (platform->now() - s(0.2) - drawing) * 25000 / kMicrosPerSecond;
    EXPECT_NEAR(static_cast<double>(form->passesRun()), static_cast<double>(expected), 400);
}

TEST_F(SpriteTest, AResizedScreenGetsANewPictureAndTheShapeBouncesWithinIt) {
    // Fast speed: the shape crosses the 800 x 600 screen in about 2 s. The
    // screen shrinks while the shape lies beyond the new edges, then grows.
    singleShape(0);
    fields.timebl = 50;
    start();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(log.pictures.size(), 1u);
    struct Step {
        Micros at;
        int width, height;
    };
    for (const Step& step : {Step{s(1.501), 300, 250}, Step{s(12.001), 1600, 900}}) {
        SCOPED_TRACE(step.width);
        platform->runUntil(step.at - 1);
        const std::size_t movesBefore = sprite().moves().size();
        platform->at(step.at, [this, step] { window().resize(step.width, step.height); });
        platform->runUntil(step.at);
        EXPECT_EQ(log.pictures.back(), step.at);
        EXPECT_EQ(form->formSurface().width(), step.width);
        EXPECT_EQ(form->formSurface().height(), step.height);
        platform->runUntil(step.at + s(10));
        // Every place shown after the change lies within the new screen,
        // and the shape goes on to reach both far edges (within the 4
        // pixels of one frame's step).
        int right = 0, bottom = 0;
        for (std::size_t i = movesBefore; i < sprite().moves().size(); ++i) {
            const auto& m = sprite().moves()[i];
            ASSERT_GE(m.left, 0) << m.at;
            ASSERT_GE(m.top, 0) << m.at;
            ASSERT_LE(m.left + 200, step.width) << m.at;
            ASSERT_LE(m.top + 200, step.height) << m.at;
            right = std::max(right, m.left + 200);
            bottom = std::max(bottom, m.top + 200);
        }
        EXPECT_GE(right, step.width - 4);
        EXPECT_GE(bottom, step.height - 4);
    }
}

TEST_F(SpriteTest, StationaryShapeNeverShowsTheSprite) {
    for (double nwait4 : {0.0, 1.0}) {
        SCOPED_TRACE(nwait4);
        singleShape(nwait4);
        fields.smode2 = 1;
        start();
        platform->runUntil(platform->now() + s(30));
        EXPECT_FALSE(sprite().everVisible());
        EXPECT_TRUE(sprite().moves().empty());
        EXPECT_FALSE(form->timer8().enabled());
        EXPECT_EQ(form->passesRun(), 0);
        EXPECT_GE(log.pictures.size(), 30u);
        restart();
    }
}

TEST_F(SpriteTest, PatternModeStandsStill) {
    fields.timebl = 5;
    start();
    platform->runUntil(s(21));
    EXPECT_FALSE(sprite().everVisible());
    EXPECT_EQ(form->passesRun(), 0);
    EXPECT_FALSE(form->timer1().enabled());  // the pattern stops the cursor timer
    EXPECT_EQ(log.pictures, (std::vector<Micros>{0, s(5), s(10), s(15), s(20)}));
    // Nothing is scheduled but the picture timer: the process sleeps.
    EXPECT_EQ(platform->nextDue(), std::optional<Micros>(s(25)));
}

TEST_F(SpriteTest, NoPictureForAnUnknownMode) {
    fields.mpattern = 2;
    start();
    platform->runUntil(s(30));
    EXPECT_TRUE(log.pictures.empty());
    EXPECT_EQ(form->picturesMade(), 0);
    EXPECT_TRUE(loaded);
}

// The picture timer restarts with `timebl` after the first picture; a single
// shape restarts its period after every picture, a pattern keeps its beat.
TEST_F(DisplayFixture, PictureTimerRestart) {
    const Micros t0 = s(0.3);
    const Micros draw = s(2);
    for (double mpattern : {0.0, 1.0}) {
        SCOPED_TRACE(mpattern);
        restart();
        fields.mpattern = mpattern;
        fields.smode2 = 1;
        fields.timebl = 15;
        log.spendPerPicture = draw;
        start(RunMode::Show, 0, t0);
        platform->runUntil(s(40));
        const Micros second = roundUpToTimerGrid(t0 + draw + s(15));
        const Micros third = mpattern == 0 ? roundUpToTimerGrid(second + draw + s(15))
                                           : roundUpToTimerGrid(second + s(15));
        EXPECT_EQ(log.pictures, (std::vector<Micros>{t0, second, third}));
        form.reset();
    }
}

// ---- Input and exit ----

class InputTest : public DisplayFixture {
protected:
    void SetUp() override {
        fields.mpattern = 0;
        fields.nwait4 = 1;
        fields.timebl = 50;
    }
    void expectEndedCleanly(Micros at) {
        EXPECT_EQ(platform->run(), 0);
        EXPECT_EQ(platform->now(), at);
        ASSERT_FALSE(markerWrites.empty());
        EXPECT_EQ(markerWrites.front(), at);
        EXPECT_TRUE(window().closed());
        EXPECT_GE(platform->cursorCount(), 0);  // the pointer is back
        EXPECT_EQ(passwordChecks, 0);
    }
};

TEST_F(InputTest, AKeyEndsTheRun) {
    start();
    key(s(3));
    expectEndedCleanly(s(3));
}

TEST_F(InputTest, AButtonOnTheSpriteOrTheFormEndsTheRun) {
    for (bool onSprite : {true, false}) {
        SCOPED_TRACE(onSprite);
        restart();
        start();
        platform->at(s(2), [this, onSprite] {
            if (onSprite)
                sprite().deliver({InputKind::ButtonPressed, {5, 5}});
            else
                window().deliver({InputKind::ButtonPressed, {5, 5}});
        });
        expectEndedCleanly(s(2));
        form.reset();
    }
}

TEST_F(InputTest, ThirdCountedMoveEndsTheRunOnFormAndSpriteTogether) {
    start();
    move(s(1), {10, 10});
    move(s(2), {20, 20}, true);
    move(s(2.5), {20, 20}, true);  // the pointer did not move: not counted
    move(s(2.6), {20, 20});
    platform->runUntil(s(2.9));
    EXPECT_EQ(form->mouseMoves().count(), 2);
    move(s(3), {30, 30}, true);
    expectEndedCleanly(s(3));
}

TEST_F(InputTest, APauseOf11SecondsClearsTheCount) {
    start();
    move(s(1), {10, 10});
    move(s(2), {11, 10});
    move(s(12.5), {12, 10});  // 11.5 s after the window opened
    platform->runUntil(s(13));
    EXPECT_EQ(form->mouseMoves().count(), 0);
    move(s(14), {13, 10});
    move(s(15), {14, 10});
    platform->runUntil(s(15.5));
    EXPECT_EQ(form->mouseMoves().count(), 2);
    move(s(16), {15, 10});
    expectEndedCleanly(s(16));
}

TEST_F(InputTest, AtMidnightTheWindowNeverClosesButNewPicturesClearTheCount) {
    fields.timebl = 20;
    platform->setTimeOfDayAtStart(86400 - 5);
    start();
    move(s(1), {1, 1});    // 23:59:56
    move(s(25), {2, 2});   // after midnight, after the picture at 20 s
    platform->runUntil(s(26));
    EXPECT_EQ(form->mouseMoves().count(), 1);  // the picture cleared the first one
    move(s(30), {3, 3});
    move(s(38), {4, 4});   // 33 s after the window opened, but it never closes
    expectEndedCleanly(s(38));
}

TEST_F(InputTest, TheCursorStaysHiddenForTheWholeRun) {
    start();
    key(s(35));  // the cursor timer fires three times before
    EXPECT_EQ(platform->run(), 0);
    const auto& changes = platform->cursorChanges();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_FALSE(changes[1].visible);
    EXPECT_EQ(changes[1].at, 0);
    EXPECT_TRUE(changes[2].visible);
    EXPECT_EQ(changes[2].at, s(35));
}

TEST_F(InputTest, AFailedMarkerWriteEndsWithAnErrorReport) {
    markerFails = true;
    start();
    key(s(1));
    EXPECT_EQ(platform->run(), 1);
    EXPECT_NE(errors.str().find("cannot write the marker"), std::string::npos);
}

TEST_F(InputTest, ThePasswordPathRunsOnlyWhenSwitchedOn) {
    passwordProtected = true;
    passwordRight = false;
    start();
    key(s(1));
    // The check runs and fails, yet the run ends: the exit goes on whatever
    // the close request said.
    EXPECT_EQ(platform->run(), 0);
    EXPECT_EQ(passwordChecks, 1);
    EXPECT_TRUE(form->passwordCheckRan());
}

TEST_F(InputTest, AFailedCaptureEndsTheRun) {
    log.failCapture = true;
    start();
    EXPECT_EQ(platform->run(), 1);
    EXPECT_EQ(platform->now(), 0);
    EXPECT_EQ(markerWrites.size(), 1u);
}

TEST_F(InputTest, ASignalOrALostDisplayEndsTheRunAsAKeyDoesWithItsOwnStatus) {
    // status: 128 + SIGTERM, SIGINT, SIGHUP; 1 for a lost connection.
    for (int status : {143, 130, 129, 1}) {
        SCOPED_TRACE(status);
        restart();
        start();
        platform->at(s(4), [this, status] { platform->requestEnd(status); });
        EXPECT_EQ(platform->run(), status);
        EXPECT_EQ(platform->now(), s(4));
        ASSERT_FALSE(markerWrites.empty());
        EXPECT_EQ(markerWrites.front(), s(4));
        EXPECT_TRUE(window().closed());
        EXPECT_GE(platform->cursorCount(), 0);
        form.reset();
    }
}

TEST_F(InputTest, TheWindowSystemClosingOrDestroyingTheFormEndsTheRun) {
    // A close request (the compositor's) ends the run as a key does; the
    // form's window destroyed by another program as a lost display does.
    struct Case {
        const char* what;
        bool destroyed;
        int status;
    };
    for (const Case& c : {Case{"close request", false, 0}, Case{"destroyed", true, 1}}) {
        SCOPED_TRACE(c.what);
        restart();
        start();
        platform->at(s(4), [this, c] {
            if (c.destroyed)
                window().hostGone();
            else
                window().requestClose();
        });
        EXPECT_EQ(platform->run(), c.status);
        EXPECT_EQ(platform->now(), s(4));
        ASSERT_EQ(markerWrites.size(), 1u);
        EXPECT_EQ(markerWrites.front(), s(4));
        EXPECT_TRUE(window().closed());
        EXPECT_GE(platform->cursorCount(), 0);
        form.reset();
    }
}

TEST_F(InputTest, TeardownWritesTheMarkerAgain) {
    start();
    key(s(1));
    platform->run();
    const std::size_t writes = markerWrites.size();
    form.reset();
    EXPECT_EQ(markerWrites.size(), writes + 1);
}

// ---- Module mode: inside a screen locker's window ----

TEST_F(DisplayFixture, ModuleModeIgnoresInputAndLeavesMarkerAndCursor) {
    fields.mpattern = 0;
    fields.nwait4 = 0;
    platform->addHostWindow(77, 640, 480);
    start(RunMode::Module, 77);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(window().width(), 640);
    EXPECT_EQ(window().host(), 77u);
    EXPECT_EQ(form->formSurface().width(), 640);
    EXPECT_DOUBLE_EQ(form->sprite().abb, 220.01);
    key(s(1));
    move(s(2), {1, 1});
    move(s(3), {2, 2});
    move(s(4), {3, 3});
    platform->setRunLimit(s(60));
    EXPECT_EQ(platform->run(), HeadlessPlatform::kRunLimitReached);
    EXPECT_TRUE(sprite().visible());
    EXPECT_EQ(platform->cursorCount(), 0);
    form.reset();
    EXPECT_TRUE(markerWrites.empty());
}

TEST_F(DisplayFixture, ModuleModeEndsWhenItsHostGoes) {
    platform->addHostWindow(77, 640, 480);
    start(RunMode::Module, 77);
    platform->at(s(5), [this] { platform->destroyHostWindow(77); });
    EXPECT_EQ(platform->run(), 0);
    EXPECT_EQ(platform->now(), s(5));
}

TEST_F(DisplayFixture, ModuleModeLeavesASignalItsDefault) {
    // The form asks for no end requests: a signal ends the process at once,
    // and nothing is written.
    platform->addHostWindow(77, 640, 480);
    start(RunMode::Module, 77);
    platform->at(s(3), [this] { platform->requestEnd(143); });
    EXPECT_EQ(platform->run(), 143);
    EXPECT_FALSE(window().closed());
    form.reset();
    EXPECT_TRUE(markerWrites.empty());
}

TEST_F(DisplayFixture, ModuleModeWithoutItsHostShowsNothing) {
    start(RunMode::Module, 78);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(platform->formsCreated(), 0);
}

}  // namespace
}  // namespace plorvane
