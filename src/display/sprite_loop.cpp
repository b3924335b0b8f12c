#include "display/sprite_loop.h"

#include <algorithm>

namespace plorvane {

SpriteLoop::SpriteLoop(Scheduler& scheduler, SpriteMotion& sprite, Timer& waitTimer, Hooks hooks,
                       SpeedUpRule rule)
    : scheduler_(scheduler),
      sprite_(sprite),
      waitTimer_(waitTimer),
      hooks_(std::move(hooks)),
      rule_(rule),
      frameTimer_(scheduler, [this] { runFastPasses(); }) {}

void SpriteLoop::start(bool firstPassAtOnce) {
    stop();
    running_ = true;
    passOrigin_ = scheduler_.now();
    passesDue_ = 1;
    if (firstPassAtOnce) {
        beginPass();
        endPass();
        hooks_.place();
    }
    continueLoop();
}

void SpriteLoop::stop() {
    running_ = false;
    waiting_ = false;
    frameTimer_.setEnabled(false);
    waitTimer_.setEnabled(false);
}

void SpriteLoop::continueLoop() {
    if (!running_) return;
    if (hooks_.slowSpeed() && hooks_.spriteVisible()) {
        // Slow speed: the next pass moves by one pixel and waits for the tick.
        frameTimer_.setEnabled(false);
        if (beginPass()) return;
        endPass();
        hooks_.place();
        return;
    }
    if (!frameTimer_.enabled()) {
        frameTimer_.setIntervalMicros(kFrameInterval);
        frameTimer_.setEnabled(true);
    }
}

bool SpriteLoop::beginPass() {
    ++passesRun_;
    if (sprite_.move(hooks_.slowSpeed(), hooks_.spriteVisible(), rule_)) {
        waitTimer_.setInterval(1);
        waitTimer_.setEnabled(true);
        waiting_ = true;
        return true;
    }
    return false;
}

void SpriteLoop::endPass() {
    waitTimer_.setEnabled(false);
    edgeTest();
    if (hooks_.afterPass) hooks_.afterPass();
}

void SpriteLoop::edgeTest() {
    const SpriteArea a = hooks_.area();
    sprite_.edgeTest(a.width, a.height, a.swidth);
}

void SpriteLoop::waitTick() {
    sprite_.hhmmf = 0;
    if (!waiting_ || !running_) return;
    waiting_ = false;
    endPass();
    hooks_.place();
    continueLoop();
}

void SpriteLoop::runFastPasses() {
    if (!running_) return;
    const Micros elapsed = scheduler_.now() - passOrigin_;
    const std::int64_t due = 1 + elapsed * kFastPassesPerSecond / kMicrosPerSecond;
    // After a stall (a suspended machine) the sprite does not race to catch
    // up: at most one second of passes per frame.
    passesDue_ = std::max(passesDue_, due - kFastPassesPerSecond);
    if (passesDue_ < due && !hooks_.slowSpeed()) {
        // Without the slow speed a pass never waits, and its move and edge
        // test depend on the sprite alone: the area, the wait timer and the
        // after-pass hook (which only shows the sprite) are seen to once for
        // the frame's passes instead of at each of them.
        waitTimer_.setEnabled(false);
        const SpriteArea a = hooks_.area();
        for (; passesDue_ < due; ++passesDue_) {
            ++passesRun_;
            sprite_.move(false, false, rule_);
            sprite_.edgeTest(a.width, a.height, a.swidth);
        }
        if (hooks_.afterPass) hooks_.afterPass();
    }
    for (; passesDue_ < due; ++passesDue_) {
        beginPass();
        endPass();
    }
    hooks_.place();
}

}  // namespace plorvane
