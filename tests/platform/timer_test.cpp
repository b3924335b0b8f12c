/*
 * Drives Timer on a HeadlessPlatform whose clock moves only through runUntil and spend, so tick
 * times are exact. The fixture records the platform time of every tick. The tests check how ticks
 * snap to kTimerGrid, when a period starts, and what stops or restarts it. They also check that a
 * handler may re-enable another timer or destroy its own.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_platform.h"

namespace plorvane {
namespace {

class TimerTest : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    std::vector<Micros> ticks;
    // Tests that call setHandler replace this logging handler, so they push to ticks themselves.
    Timer timer{platform.scheduler(), [this] { ticks.push_back(platform.now()); }};
};

TEST_F(TimerTest, ShortIntervalsTickOncePerGridStep) {
    // One millisecond is shorter than a grid step of 15 625 us (64 steps make a second), so there
    // is one tick per step, the last at exactly 1 s.
    timer.setInterval(1);
    timer.setEnabled(true);
    platform.runUntil(kMicrosPerSecond);
    ASSERT_EQ(ticks.size(), 64u);
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], static_cast<Micros>(i + 1) * kTimerGrid);
}

TEST_F(TimerTest, PeriodStartsWhenEnabledAndTicksLandOnTheGrid) {
    platform.runUntil(1000);  // not on the grid
    timer.setInterval(100);
    timer.setEnabled(true);
    platform.runUntil(kMicrosPerSecond / 2);
    ASSERT_GE(ticks.size(), 2u);
    // 1000 + 100 ms is 101 000 us; the next grid step is 109 375 us (7/64 s).
    EXPECT_EQ(ticks[0], 7 * kTimerGrid);
    for (Micros t : ticks) EXPECT_EQ(t % kTimerGrid, 0);
    // Rounding up to the grid can only lengthen the gap between ticks, never shorten it below the
    // interval.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 100 * kMicrosPerMilli);
}

TEST_F(TimerTest, EnabledInsideAHandlerFirstTicksOneIntervalLater) {
    Timer other(platform.scheduler());
    std::vector<Micros> otherTicks;
    other.setHandler([&] { otherTicks.push_back(platform.now()); });
    other.setInterval(250);
    timer.setInterval(1000);
    timer.setHandler([&] {
        ticks.push_back(platform.now());
        other.setEnabled(false);
        // Re-enabling from inside the tick at 1 s starts the 250 ms period of other at that
        // moment.
        other.setEnabled(true);
    });
    timer.setEnabled(true);
    platform.runUntil(kMicrosPerSecond + 200 * kMicrosPerMilli);
    ASSERT_EQ(ticks, std::vector<Micros>{kMicrosPerSecond});
    // At 1.2 s, the period begun at 1 s has not yet run out.
    EXPECT_TRUE(otherTicks.empty());
    platform.runUntil(kMicrosPerSecond + 250 * kMicrosPerMilli);
    EXPECT_EQ(otherTicks, std::vector<Micros>{kMicrosPerSecond + 250 * kMicrosPerMilli});
}

TEST_F(TimerTest, StopsOnDisableOrZeroIntervalAndRestartsOnNewInterval) {
    timer.setInterval(500);
    timer.setEnabled(true);
    platform.runUntil(400 * kMicrosPerMilli);
    timer.setInterval(500);  // a new interval starts the period anew
    platform.runUntil(kMicrosPerSecond);
    // After the reset at 400 ms, the 500 ms period ends at 900 ms, which rounds up to 906 250 us:
    // the only tick before 1 s.
    EXPECT_EQ(ticks, std::vector<Micros>{roundUpToTimerGrid(900 * kMicrosPerMilli)});
    // An interval of 0 stops the ticks even though the timer stays enabled.
    timer.setInterval(0);
    platform.runUntil(3 * kMicrosPerSecond);
    EXPECT_EQ(ticks.size(), 1u);
    timer.setInterval(500);
    timer.setEnabled(false);
    platform.runUntil(5 * kMicrosPerSecond);
    EXPECT_EQ(ticks.size(), 1u);
    // Once disabled, the timer leaves nothing scheduled on the platform.
    EXPECT_EQ(platform.nextDue(), std::nullopt);
}

TEST_F(TimerTest, TicksMissedByASlowHandlerAreNotMadeUp) {
    timer.setInterval(100);
    timer.setHandler([&] {
        ticks.push_back(platform.now());
        // spend moves the clock on as if the first call of the handler ran for 350 ms.
        if (ticks.size() == 1) platform.spend(350 * kMicrosPerMilli);
    });
    timer.setEnabled(true);
    platform.runUntil(kMicrosPerSecond);
    ASSERT_GE(ticks.size(), 4u);
    // The handler ends at 0.459375 s: the ticks that fell due meanwhile come
    // as one, at once, and the period goes on from there.
    const Micros end = ticks[0] + 350 * kMicrosPerMilli;
    EXPECT_EQ(ticks[1], end);
    EXPECT_EQ(ticks[2], roundUpToTimerGrid(end + 100 * kMicrosPerMilli));
    EXPECT_EQ(ticks[3], roundUpToTimerGrid(ticks[2] + 100 * kMicrosPerMilli));
}

TEST_F(TimerTest, AHandlerMayDestroyItsTimer) {
    auto owned = std::make_unique<Timer>(platform.scheduler());
    int calls = 0;
    owned->setHandler([&] {
        ++calls;
        // The Timer is destroyed inside its own handler; it must neither tick again nor leave a
        // pending entry behind.
        owned.reset();
    });
    owned->setInterval(10);
    owned->setEnabled(true);
    platform.runUntil(kMicrosPerSecond);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(platform.nextDue(), std::nullopt);
}

}  // namespace
}  // namespace plorvane
