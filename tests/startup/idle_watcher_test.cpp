/*
 * Checks the idle watcher against a session and inhibition holds that the test drives by hand. The
 * fixture builds the watcher with a 90 s idle time and records each saver start time, each stop
 * request and each report line. ScriptedIdleSession keeps the callbacks the watcher registers, so
 * a test can fire idle, active, child-end and end-request events and move the virtual clock.
 * ScriptedInhibitions counts holds and calls the watcher's released handler when the count falls
 * to zero. A last test checks which idle-time texts parseIdleTime accepts.
 */
#include "startup/idle_watcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace plorvane {
namespace {

// A session whose idle periods, child ends and end requests the test sends.
class ScriptedIdleSession final : public IdleSession {
public:
    std::string source() const override { return "script"; }
    void watchIdle(std::uint32_t timeoutMs, std::function<void()> idle, std::function<void()> active) override {
        // Kept so the first test can check that the watcher passed on the 90'000 ms from its
        // setup.
        timeout = timeoutMs;
        idle_ = std::move(idle);
        active_ = std::move(active);
    }
    void watchDescriptor(int, std::function<void()>) override {}
    void watchChild(int pid, std::function<void(int)> ended) override {
        child = pid;
        ended_ = std::move(ended);
    }
    Scheduler& scheduler() override { return clock; }
    void setEndRequestHandler(std::function<void(int)> handler) override { endRequest_ = std::move(handler); }
    // Gives the status that quit recorded, or -1 if nothing has quit yet; the tests read `status`
    // directly.
    int run() override { return status.value_or(-1); }
    void quit(int s) override {
        // Only the first quit counts, so a later one cannot overwrite the watcher's exit status;
        // the end-request test resets `status` between its cases.
        if (!status) status = s;
    }

    void idle() { idle_(); }
    void active() { active_(); }
    void childEnds(int s) {
        child = -1;
        // The handler is moved out before the call, so the watcher can register another child from
        // inside it without replacing the function that is running.
        auto ended = std::move(ended_);
        ended(s);
    }
    void endRequest(int s) { endRequest_(s); }

    // Returned by scheduler(); runUntil moves it forward so the watcher's timers fire at exact
    // virtual times.
    VirtualScheduler clock;
    std::uint32_t timeout = 0;
    int child = -1;
    std::optional<int> status;

private:
    std::function<void()> idle_, active_;
    std::function<void(int)> ended_;
    std::function<void(int)> endRequest_;
};

// Holds that the test makes and lets go.
class ScriptedInhibitions final : public IdleInhibitions {
public:
    bool held() const override { return holds > 0; }
    void setReleasedHandler(std::function<void()> handler) override { released_ = std::move(handler); }
    void release() {
        // The handler runs only on the step to zero: with holds = 2, the first release leaves 1
        // and calls nothing.
        if (--holds == 0 && released_) released_();
    }
    int holds = 0;

private:
    std::function<void()> released_;
};

class IdleWatcherTest : public ::testing::Test {
protected:
    // For example, s(10) is 10 * kMicrosPerSecond.
    static constexpr Micros s(int seconds) { return seconds * kMicrosPerSecond; }

    IdleWatcherTest() {
        IdleWatcherSetup setup;
        setup.timeoutMs = 90'000;
        setup.startSaver = [this] {
            starts.push_back(session.clock.now());
            // A test sets nextPid to -1 to make the start fail.
            return nextPid;
        };
        setup.stopSaver = [this](int pid, bool kill) {
            stops.push_back({pid, kill, session.clock.now()});
            // Records the pid, the kill flag and the time, and always reports success.
            return true;
        };
        setup.report = [this](const std::string& line) { reports.push_back(line); };
        setup.inhibitions = &inhibitions;
        // Held in an optional so the end-request test can drop it and emplace a fresh watcher;
        // start() then registers new callbacks with the same session.
        watcher.emplace(session, std::move(setup));
        watcher->start();
    }
    struct Stop {
        int pid;
        bool kill;
        Micros at;
        friend bool operator==(const Stop&, const Stop&) = default;
    };

    ScriptedIdleSession session;
    ScriptedInhibitions inhibitions;
    std::optional<IdleWatcher> watcher;
    int nextPid = 4242;
    std::vector<Micros> starts;
    std::vector<Stop> stops;
    std::vector<std::string> reports;
};

TEST_F(IdleWatcherTest, EachIdlePeriodStartsOneSaverAndTheNextWaitsForItsEnd) {
    EXPECT_EQ(session.timeout, 90'000u);
    session.idle();
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(session.child, 4242);
    EXPECT_TRUE(watcher->saverRunning());
    // Input while it runs, idle again: still the one saver.
    session.active();
    session.idle();
    EXPECT_EQ(starts.size(), 1u);
    // The saver ended (a key): the next idle period starts another.
    session.childEnds(0);
    EXPECT_FALSE(watcher->saverRunning());
    session.active();
    nextPid = 4343;
    session.idle();
    // The count includes the first saver, so the second start gives 2.
    EXPECT_EQ(watcher->saversStarted(), 2);
    EXPECT_EQ(session.child, 4343);
    // A saver that crashed is no end of the watcher either.
    session.childEnds(128 + 11);
    // A crash status neither ends the watcher nor leads to a stop request.
    EXPECT_FALSE(session.status.has_value());
    EXPECT_TRUE(stops.empty());
}

TEST_F(IdleWatcherTest, AnApplicationsHoldKeepsTheSaverAwayUntilAnIdleTimeAfterItsEnd) {
    const Micros timeout = 90 * kMicrosPerSecond;
    // Two holds, so one release is not enough to clear them.
    inhibitions.holds = 2;
    session.idle();
    EXPECT_TRUE(starts.empty());
    session.clock.runUntil(s(10));
    inhibitions.release();  // one hold left
    session.clock.runUntil(s(200));
    EXPECT_TRUE(starts.empty());
    // The last hold goes at 200 s, the session idle all along: the saver
    // comes one idle time later.
    inhibitions.release();
    // The last hold went at 200 s, so with the 90 s idle time the saver is due at 290 s: 1 µs
    // before that nothing has started, and at exactly 290 s one start is recorded.
    session.clock.runUntil(s(200) + timeout - 1);
    EXPECT_TRUE(starts.empty());
    session.clock.runUntil(s(200) + timeout);
    EXPECT_EQ(starts, std::vector<Micros>{s(200) + timeout});

    // Input after a hold's end: nothing until the next idle period.
    session.childEnds(0);
    session.active();
    inhibitions.holds = 1;
    session.idle();
    session.active();
    // The hold ends while the session is active, so no timer runs, and only the next idle event
    // starts a saver.
    inhibitions.release();
    session.clock.runUntil(s(1000));
    EXPECT_EQ(starts.size(), 1u);
    session.idle();
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(IdleWatcherTest, ASaverThatCannotStartIsReportedAndTheWatchGoesOn) {
    // -1 makes startSaver fail; the watcher reports one line and keeps watching.
    nextPid = -1;
    session.idle();
    EXPECT_EQ(reports, std::vector<std::string>{"plorvane: the screensaver could not be started"});
    EXPECT_FALSE(watcher->saverRunning());
    nextPid = 7;
    session.idle();
    EXPECT_TRUE(watcher->saverRunning());
}

TEST_F(IdleWatcherTest, AnEndRequestEndsTheSaverFirstAndKillsOneThatStaysOn) {
    struct Case {
        const char* name;
        int request;     // 128 + a signal, or 1 for a lost display
        bool saverEnds;  // the saver ends when asked
        int status;
    };
    // Request 143 ends with status 0, and request 1 ends with status 1; in the third case the
    // saver ignores the stop, and request 129 ends with status 0.
    for (const Case& c : {Case{"SIGTERM", 143, true, 0}, Case{"lost display", 1, true, 1},
                          Case{"a saver that stays on", 129, false, 0}}) {
        SCOPED_TRACE(c.name);
        session.status.reset();
        stops.clear();
        // Each case needs a running saver to end, and a fresh watcher has none.
        if (!watcher->saverRunning()) session.idle();
        ASSERT_TRUE(watcher->saverRunning());
        const Micros at = session.clock.now();
        session.endRequest(c.request);
        ASSERT_EQ(stops.size(), 1u);
        // The first stop is sent without kill at the moment of the request, and the session has
        // not quit yet: the watcher waits for its saver.
        EXPECT_EQ(stops[0], (Stop{session.child, false, at}));
        EXPECT_FALSE(session.status.has_value()) << "ended before its saver";
        if (c.saverEnds) {
            session.clock.runUntil(at + kMicrosPerSecond);
            session.childEnds(0);
        } else {
            // The saver is still running when kSaverEndLimit has passed, so a second stop with
            // kill set comes at exactly that time.
            session.clock.runUntil(at + IdleWatcher::kSaverEndLimit);
            ASSERT_EQ(stops.size(), 2u);
            EXPECT_EQ(stops[1], (Stop{session.child, true, at + IdleWatcher::kSaverEndLimit}));
            session.childEnds(128 + 9);
        }
        EXPECT_EQ(session.status, std::optional<int>(c.status));
        // A fresh watcher for the next case.
        watcher.reset();
        IdleWatcherSetup setup;
        setup.inhibitions = &inhibitions;
        setup.startSaver = [this] { return nextPid; };
        setup.stopSaver = [this](int pid, bool kill) {
            stops.push_back({pid, kill, session.clock.now()});
            return true;
        };
        watcher.emplace(session, std::move(setup));
        watcher->start();
    }
    // Without a saver the watcher ends at once.
    session.status.reset();
    // No saver is running, so request 143 quits at once with status 0.
    session.endRequest(143);
    EXPECT_EQ(session.status, std::optional<int>(0));
}

TEST(IdleTime, MinutesSecondsAndHoursFromFiveSecondsToADay) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> ms;
    };
    const Case cases[] = {
        {"5", 300'000},       {"90s", 90'000},   {"10m", 600'000},  {"1h", 3'600'000}, {"5s", 5'000},
        {"24h", 86'400'000},  {"1440", 86'400'000},
        {"4s", std::nullopt}, {"25h", std::nullopt}, {"0", std::nullopt}, {"", std::nullopt},
        {"5x", std::nullopt}, {"-5", std::nullopt},  {"1.5", std::nullopt}, {"s", std::nullopt},
        {"99999999999", std::nullopt}, {"5 m", std::nullopt},
    };
    // A bare number counts minutes ("5" gives 300'000, "1440" gives 86'400'000), and s, m and h
    // set the unit. The range is 5 s to 24 h inclusive. Blanks, signs, decimals, other suffixes, a
    // missing number and overflowing text give nullopt.
    for (const Case& c : cases) EXPECT_EQ(parseIdleTime(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace plorvane
