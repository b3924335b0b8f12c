#pragma once
// The run loop that moves a sprite, shared by the display form and the
// configuration dialog's preview. A pass is a step that the scheduler calls;
// the slow speed's wait is a state that the wait timer's tick ends. Between
// two steps the process sleeps in the event loop.
//
// Slow speed: one pass per tick of the wait timer (1/64 s), one pixel per
// pass on each axis. Fast speed: passes of 0.01 pixel at a fixed 25 000
// passes a second, run in a batch at each frame (1/64 s) and each with its
// own arithmetic and edge test, so the positions are exactly those of passes
// run one by one; the sprite window is placed once per frame.

#include <cstdint>
#include <functional>

#include "display/sprite_motion.h"
#include "platform/scheduler.h"
#include "platform/timer.h"

namespace plorvane {

inline constexpr Micros kFrameInterval = kTimerGrid;          // 1/64 s
inline constexpr std::int64_t kFastPassesPerSecond = 25'000;  // 0.01 pixel each: 250 px/s

// Where the sprite bounces: the drawing area and the sprite's side.
struct SpriteArea {
    double width = 0;
    double height = 0;
    double swidth = 0;
};

class SpriteLoop {
public:
    struct Hooks {
        // The slow speed is chosen (`nwait4` 1).
        std::function<bool()> slowSpeed;
        // The sprite window is shown.
        std::function<bool()> spriteVisible;
        // The area of the edge test (the form knows its area and the size).
        std::function<SpriteArea()> area;
        // After the edge test of every pass.
        std::function<void()> afterPass;
        // Places the sprite window at the sprite's position.
        std::function<void()> place;
    };

    // `waitTimer` is the form's wait tick (its handler calls waitTick()).
    SpriteLoop(Scheduler& scheduler, SpriteMotion& sprite, Timer& waitTimer, Hooks hooks,
               SpeedUpRule rule);
    SpriteLoop(const SpriteLoop&) = delete;
    SpriteLoop& operator=(const SpriteLoop&) = delete;

    // Starts the loop. With `firstPassAtOnce` one pass runs now (and the
    // sprite is placed) before the loop goes on.
    void start(bool firstPassAtOnce);
    // No pass runs after this until the next start().
    void stop();
    bool running() const { return running_; }

    // The wait timer ticked: `hhmmf` = 0, and a waiting slow pass ends.
    void waitTick();
    // The form was busy for `duration` (drawing a picture): the fast passes
    // due in that time are not made up, so the sprite goes on from where it
    // was instead of leaping ahead.
    void leaveOut(Micros duration) { passOrigin_ += duration; }

    std::int64_t passesRun() const { return passesRun_; }

private:
    void continueLoop();
    bool beginPass();
    void endPass();
    void runFastPasses();
    void edgeTest();

    Scheduler& scheduler_;
    SpriteMotion& sprite_;
    Timer& waitTimer_;
    Hooks hooks_;
    SpeedUpRule rule_;
    Timer frameTimer_;
    bool running_ = false;
    bool waiting_ = false;   // a slow pass waits for the wait timer
    Micros passOrigin_ = 0;  // fast speed: when the counted passes began
    std::int64_t passesDue_ = 0;
    std::int64_t passesRun_ = 0;
};

}  // namespace plorvane
