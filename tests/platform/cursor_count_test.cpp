#include "platform/cursor_count.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_platform.h"

namespace plorvane {
namespace {

// The visibility the backend was told to show, each time it was told.
struct Backend {
    VirtualScheduler clock;
    std::vector<bool> applied;
    DeferredCursorCount count{clock, [this] { applied.push_back(count.hidden()); }};

    void returnToTheLoop() { clock.runUntil(clock.now()); }
};

TEST(DeferredCursorCount, TellsTheBackendOnceAHandlerIsOverAsTheCountThenStands) {
    Backend b;
    // Lowered and raised within one handler: the backend hears once, after
    // it, that the pointer is visible; it is never hidden.
    EXPECT_EQ(b.count.change(false), -1);
    EXPECT_EQ(b.count.change(true), 0);
    EXPECT_TRUE(b.applied.empty()) << "told before control was back in the loop";
    b.returnToTheLoop();
    EXPECT_EQ(b.applied, std::vector<bool>{false});

    // Lowered three times in one handler: told once, hidden; the count
    // remembers all three.
    b.count.change(false);
    b.count.change(false);
    EXPECT_EQ(b.count.change(false), -3);
    b.returnToTheLoop();
    EXPECT_EQ(b.applied, (std::vector<bool>{false, true}));

    // Raised while it stays below 0: nothing to tell. Reaching 0 shows it.
    b.count.change(true);
    b.count.change(true);
    b.returnToTheLoop();
    EXPECT_EQ(b.applied, (std::vector<bool>{false, true}));
    EXPECT_EQ(b.count.change(true), 0);
    b.returnToTheLoop();
    EXPECT_EQ(b.applied, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(b.count.hidden());
}

}  // namespace
}  // namespace plorvane
