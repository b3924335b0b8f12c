#include "display/mouse_move_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace plorvane {
namespace {

struct Move {
    MoveTarget target;
    double timeOfDay;
};

struct MoveCase {
    const char* name;
    std::vector<Move> moves;
    int endsAtMove;  // 1-based index of the move that ends the run; 0: none does
    int countAfter;  // when none ends it
};

constexpr MoveTarget F = MoveTarget::Form;
constexpr MoveTarget P = MoveTarget::Picture1;

TEST(MouseMoveRule, Cases) {
    const std::vector<MoveCase> cases = {
        {"three moves in ten seconds", {{F, 100}, {F, 101}, {F, 105}}, 3, 0},
        {"form and sprite share the count", {{F, 100}, {P, 102}, {P, 103}}, 3, 0},
        {"third move ends even at the end of the window", {{F, 100}, {F, 109}, {F, 110}}, 3, 0},
        {"a move just past the window is not counted", {{F, 100}, {F, 109}, {F, 110.6}}, 0, 0},
        // The move 11 s after the window opened closes it and is not counted.
        {"two moves, a pause of 11 s, one move", {{F, 100}, {F, 101}, {F, 111}}, 0, 0},
        {"after the pause two more moves do not end it",
         {{F, 100}, {F, 101}, {F, 111}, {F, 112}, {F, 113}}, 0, 2},
        {"and the third one does", {{F, 100}, {F, 101}, {F, 111}, {F, 112}, {F, 113}, {F, 114}}, 6, 0},
        // Each target has its own window: the sprite's move at 111 opens the
        // sprite's window instead of closing the form's.
        {"the windows are separate", {{F, 100}, {F, 101}, {P, 111}}, 3, 0},
        // A window opened before midnight never closes after it.
        {"midnight", {{F, 86395}, {F, 86398}, {F, 20}}, 3, 0},
        {"midnight, the pause does not clear", {{F, 86395}, {F, 15}}, 0, 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        MouseMoveRule rule;
        int endedAt = 0;
        for (std::size_t i = 0; i < c.moves.size() && endedAt == 0; ++i)
            if (rule.mouseMoved(c.moves[i].target, c.moves[i].timeOfDay)) endedAt = static_cast<int>(i) + 1;
        EXPECT_EQ(endedAt, c.endsAtMove);
        if (c.endsAtMove == 0) {
            EXPECT_EQ(rule.count(), c.countAfter);
        }
    }
}

TEST(MouseMoveRule, WindowStartIsTheNearestWholeSecondAndClearingKeepsIt) {
    MouseMoveRule rule;
    EXPECT_FALSE(rule.mouseMoved(MoveTarget::Picture1, 100.5));  // halves go to even
    EXPECT_EQ(rule.windowStart(MoveTarget::Picture1), 100);
    EXPECT_EQ(rule.windowStart(MoveTarget::Form), 0);
    rule.clearCount();  // a new picture: the count goes, the window stays
    EXPECT_FALSE(rule.mouseMoved(MoveTarget::Picture1, 101));
    EXPECT_FALSE(rule.mouseMoved(MoveTarget::Picture1, 102));
    EXPECT_TRUE(rule.mouseMoved(MoveTarget::Picture1, 103));
}

}  // namespace
}  // namespace plorvane
