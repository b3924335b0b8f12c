#include "platform/idle_periods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plorvane {
namespace {

constexpr Micros ms(int n) { return Micros{n} * kMicrosPerMilli; }
constexpr Micros kTimeout = ms(5000);

// An X server as the rule reads it: input at given times, applications
// holding it awake in given spans (whose end sets the idle time back, as
// the server does), and replies that come back a few milliseconds late, by
// a different time each.
struct Span {
    int from, to;  // ms
};
struct Scenario {
    std::string name;
    std::vector<int> inputs;  // ms
    std::vector<Span> holds;
    bool saverStarts;  // false: every saver ends at once (a fault)
    int until;         // ms
    std::vector<std::string> expected;  // "idle@ms", "active@ms"
};

struct Outcome {
    std::vector<std::string> changes;
    int readsBeforeFirstIdle = 0;
    int holdQueries = 0;
};

Outcome simulate(const Scenario& s, bool lateReplies = true) {
    IdlePeriods periods(kTimeout);
    Outcome run;
    bool saverRuns = false;
    bool idleSeen = false;
    int reads = 0;
    for (Micros now = 0; now <= ms(s.until); now = periods.nextRead(now, saverRuns)) {
        const Micros made = now - (lateReplies ? ms((reads * 3) % 5) : 0);
        ++reads;
        Micros last = 0;
        for (int t : s.inputs)
            if (ms(t) <= made) last = std::max(last, ms(t));
        for (const Span& h : s.holds)
            if (ms(h.to) <= made) last = std::max(last, ms(h.to));
        const auto held = [&] {
            ++run.holdQueries;
            for (const Span& h : s.holds)
                if (ms(h.from) <= made && made < ms(h.to)) return true;
            return false;
        };
        const IdlePeriods::Change change = periods.read(now, made - last, held);
        if (!idleSeen) ++run.readsBeforeFirstIdle;
        // To the nearest 100 ms: a late reply moves the next reading a little.
        const std::string at = "@" + std::to_string((now + ms(50)) / ms(100) * 100);
        if (change.active) {
            run.changes.push_back("active" + at);
            saverRuns = false;  // the input ends it
        }
        if (change.idle) {
            run.changes.push_back("idle" + at);
            saverRuns = s.saverStarts;
            idleSeen = true;
        }
    }
    return run;
}

TEST(IdlePeriods, APeriodBeginsATimeoutAfterTheLastInputAndTheNextOnlyAfterInput) {
    const std::vector<Scenario> scenarios = {
        {"one period; the saver runs on", {0}, {}, true, 30000, {"idle@5000"}},
        {"the last of several inputs counts", {0, 1200, 3900}, {}, true, 12000, {"idle@8900"}},
        // While the saver runs the input is seen within a second; the next
        // period is complete a timeout after it.
        {"input during the saver", {0, 7300}, {}, true, 20000, {"idle@5000", "active@8000", "idle@12300"}},
        // A saver that ends by itself comes again only after input and a
        // whole idle period; without input, never.
        {"the saver fails; no input", {0}, {}, false, 60000, {"idle@5000"}},
        {"the saver fails; input later",
         {0, 31000},
         {},
         false,
         40000,
         {"idle@5000", "active@35000", "idle@36000"}},
        // An application holding the session awake holds the period back;
        // when it lets go, a period begins a timeout later.
        {"held back, then let go", {0}, {{2000, 12000}}, true, 30000, {"idle@17000"}},
        {"held back all the time", {0}, {{1000, 100000}}, true, 60000, {}},
        // The server sets its idle time back when a hold ends: the rule sees
        // that as input.
        {"a hold ends during the saver", {0}, {{6000, 9500}}, true, 16000, {"idle@5000", "active@10000", "idle@14500"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(simulate(s).changes, s.expected);
    }
}

// Waiting for a period costs a reading at the start and one when the period
// would be complete; the holds are asked about only then.
TEST(IdlePeriods, WaitingReadsTheTimeOnlyWhenAPeriodCouldBeComplete) {
    const Outcome plain = simulate({"plain", {0, 3000}, {}, true, 9000, {}}, false);
    EXPECT_EQ(plain.changes, std::vector<std::string>{"idle@8000"});
    EXPECT_EQ(plain.readsBeforeFirstIdle, 3);  // at 0, at 5000 (input at 3000 seen), at 8000
    EXPECT_EQ(plain.holdQueries, 1);

    const Outcome held = simulate({"held", {0}, {{1000, 7000}}, true, 60000, {}}, false);
    EXPECT_EQ(held.changes, std::vector<std::string>{"idle@12000"});
    EXPECT_EQ(held.holdQueries, 2);  // at 5000 (held), at 12000
}

}  // namespace
}  // namespace plorvane
