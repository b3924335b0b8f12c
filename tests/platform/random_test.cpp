/*
 * Checks SeededRandom. The same seed must give the same draws, every draw must lie in [0, 1),
 * another seed must give another sequence, and 100 000 draws must spread evenly over ten buckets.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace plorvane {
namespace {

TEST(SeededRandom, SameSeedSameSequenceAndValuesInUnitInterval) {
    SeededRandom a(42), b(42), c(43);
    std::set<double> seen;
    bool differs = false;
    for (int i = 0; i < 10000; ++i) {
        const double x = a.next();
        ASSERT_EQ(x, b.next());
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        differs = differs || x != c.next();
        seen.insert(x);
    }
    EXPECT_TRUE(differs);
    // More than 9990 distinct values means at most nine repeats among 10 000 draws.
    EXPECT_GT(seen.size(), 9990u);
}

TEST(SeededRandom, DrawsAreRoughlyUniform) {
    SeededRandom r(7);
    int buckets[10] = {};
    // Because next() stays below 1, the index stays within 0..9; each bucket expects about 10 000
    // draws and may stray by 5 percent.
    for (int i = 0; i < 100000; ++i) ++buckets[static_cast<int>(r.next() * 10)];
    for (int n : buckets) {
        EXPECT_GT(n, 9500);
        EXPECT_LT(n, 10500);
    }
}

}  // namespace
}  // namespace plorvane
