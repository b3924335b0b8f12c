/*
 * Tests PollLoop's timed tasks, its watches of readable descriptors and of child processes, the
 * end of its connection, and its handling of termination signals. run() returns the status given
 * to quit(), and many tests add a quit(1) task a few seconds away, so a loop that never dispatches
 * what it should returns 1 and the test fails instead of hanging. The signal tests check that the
 * end-request handler takes over SIGTERM, SIGINT and SIGHUP, and that the default dispositions
 * come back when the handler is cleared or the loop is destroyed.
 */
#include "platform/poll_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace plorvane {
namespace {

constexpr Micros ms(int n) { return n * kMicrosPerMilli; }

TEST(PollLoop, TasksRunInTheOrderOfTheirTimesAndNotBefore) {
    PollLoop loop;
    const Micros t0 = loop.now();
    std::vector<std::string> ran;
    std::vector<Micros> lateness;
    const auto at = [&](Micros offset, std::string name) {
        // offset and name are copied into the task, because `at` returns long before the task
        // runs.
        loop.callAt(t0 + offset, [&, offset, name] {
            ran.push_back(name);
            lateness.push_back(loop.now() - (t0 + offset));
        });
    };
    at(ms(30), "c");
    at(ms(10), "a");
    // Tasks due at the same time run in the order they were scheduled.
    at(ms(10), "b");  // the same time: in the order given
    const Scheduler::TaskId dropped = loop.callAt(t0 + ms(20), [&] { ran.push_back("dropped"); });
    loop.cancel(dropped);
    // The value given to quit becomes run's return value; the task due at 50 ms never runs,
    // because run returns first.
    loop.callAt(t0 + ms(40), [&] { loop.quit(7); });
    loop.callAt(t0 + ms(50), [&] { ran.push_back("after quit"); });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    // The lateness is never negative, so no task ran before its time.
    for (Micros late : lateness) EXPECT_GE(late, 0);
}

TEST(PollLoop, TheWatchedDescriptorIsDispatchedWhenItCanBeRead) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    PollLoop loop;
    int prepares = 0;
    std::string got;
    loop.watch(
        fds[0], [&] { ++prepares; },
        [&](bool ready) {
            // The dispatch callback gets a flag saying whether the descriptor is readable, and a
            // call with false must not read, or the read would block.
            if (!ready) return;
            char c = 0;
            ASSERT_EQ(::read(fds[0], &c, 1), 1);
            got += c;
            if (c == '!') loop.quit(0);
        });
    loop.callAt(loop.now() + ms(5), [&] { ASSERT_EQ(::write(fds[1], "h", 1), 1); });
    loop.callAt(loop.now() + ms(10), [&] { ASSERT_EQ(::write(fds[1], "i!", 2), 2); });
    // Ends the test should the descriptor never be dispatched.
    loop.callAt(loop.now() + 5 * kMicrosPerSecond, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(got, "hi!");
    // Each of the three characters is read by its own ready dispatch, so the prepare callback has
    // run at least three times.
    EXPECT_GE(prepares, 3);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Two session bus connections (the idle time's and the applications' holds)
// beside the display's: each is read when it can be; a watch that another
// ends in the same wake-up is not called, and a second watch of a
// descriptor takes the place of the first.
TEST(PollLoop, OtherDescriptorsAreEachReadAndMayBeEndedOrReplaced) {
    int a[2], b[2];
    ASSERT_EQ(::pipe(a), 0);
    ASSERT_EQ(::pipe(b), 0);
    PollLoop loop;
    std::string got;
    const auto reader = [&](int fd, char tag) {
        // fd and tag are copied into the callback, because the reader lambda's own arguments end
        // when it returns.
        return [&, fd, tag] {
            char c = 0;
            ASSERT_EQ(::read(fd, &c, 1), 1);
            got += tag;
            got += c;
            // Passing nullptr to watchAlso ends the watch of that descriptor.
            if (c == 'x') loop.watchAlso(b[0], nullptr);  // ends b's watch
            if (c == '!') loop.quit(0);
        };
    };
    loop.watchAlso(a[0], [&] { got += "replaced"; });
    // A second watch of a[0] replaces the first, so "replaced" never appears in the output.
    loop.watchAlso(a[0], reader(a[0], 'A'));
    loop.watchAlso(b[0], reader(b[0], 'B'));
    loop.callAt(loop.now() + ms(5), [&] { ASSERT_EQ(::write(b[1], "1", 1), 1); });
    loop.callAt(loop.now() + ms(10), [&] { ASSERT_EQ(::write(a[1], "2", 1), 1); });
    // Both readable in one wake-up: a's read ends b's watch first.
    loop.callAt(loop.now() + ms(15), [&] {
        ASSERT_EQ(::write(a[1], "x", 1), 1);
        ASSERT_EQ(::write(b[1], "3", 1), 1);
    });
    loop.callAt(loop.now() + ms(25), [&] { ASSERT_EQ(::write(a[1], "!", 1), 1); });
    loop.callAt(loop.now() + 5 * kMicrosPerSecond, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    // B1 arrives at 5 ms and A2 at 10 ms; at 15 ms both are readable, but 'x' ends b's watch
    // first, so "3" is never read; A! at 25 ms quits.
    EXPECT_EQ(got, "B1A2AxA!");
    for (int fd : {a[0], a[1], b[0], b[1]}) ::close(fd);
}

TEST(PollLoop, AWatchedChildIsReapedWhenItEndsWithItsStatus) {
    // An exit status, and a signal; the loop sleeps until the child ends.
    struct Case {
        const char* name;
        int exitStatus;  // -1: killed by SIGTERM
        int reported;
    };
    // A normal exit reports its exit code; death by a signal reports 128 plus the signal number.
    for (const Case& c : {Case{"exit 3", 3, 3}, Case{"SIGTERM", -1, 128 + SIGTERM}}) {
        SCOPED_TRACE(c.name);
        PollLoop loop;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit is used so the forked child does not run the parent's exit handlers or test
        // teardown; a child that is meant to be killed waits in pause() for the SIGTERM.
        if (pid == 0) {
            ::usleep(50000);
            if (c.exitStatus < 0) ::pause();
            ::_exit(c.exitStatus);
        }
        if (c.exitStatus < 0) loop.callAt(loop.now() + ms(100), [pid] { ::kill(pid, SIGTERM); });
        std::vector<int> ended;
        ASSERT_TRUE(loop.watchChild(pid, [&](int status) {
            ended.push_back(status);
            loop.quit(0);
        }));
        loop.callAt(loop.now() + 5 * kMicrosPerSecond, [&] { loop.quit(1); });
        EXPECT_EQ(loop.run(), 0);
        EXPECT_EQ(ended, std::vector<int>{c.reported});
        // Reaped: no zombie is left to wait for.
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    }
}

TEST(PollLoop, ALostConnectionEndsTheWatchAndRequestsTheEndOnce) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Both passes use the same pipe; the byte is drained at the end of each pass so the next pass
    // starts with an empty pipe.
    for (const bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler);
        PollLoop loop;
        std::vector<int> requests;
        if (withHandler)
            loop.setEndRequestHandler([&](int status) {
                requests.push_back(status);
                loop.quit(status + 10);
            });
        int dispatches = 0;
        loop.watch(
            fds[0], [] {},
            [&](bool) {
                ++dispatches;
                // The second call has no effect: the handler hears status 1 once, and without a
                // handler run returns 1.
                loop.connectionLost();
                loop.connectionLost();
            });
        loop.callAt(loop.now(), [&] { ASSERT_EQ(::write(fds[1], "x", 1), 1); });
        EXPECT_EQ(loop.run(), withHandler ? 11 : 1);
        EXPECT_TRUE(loop.connectionWasLost());
        // The lost connection ends the watch, so the byte the callback left unread does not
        // dispatch it again.
        EXPECT_EQ(dispatches, 1);
        EXPECT_EQ(requests, withHandler ? std::vector<int>{1} : std::vector<int>{});
        char c = 0;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// Passing a null new action to sigaction only reads the current handler and leaves it in place.
void (*currentDisposition(int signal))(int) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(PollLoop, ATerminationSignalWakesTheLoopAndRunsTheEndRequestHandler) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        PollLoop loop;
        std::vector<int> requests;
        loop.setEndRequestHandler([&](int status) {
            requests.push_back(status);
            loop.quit(status);
        });
        // Another process sends the signal while the loop sleeps towards a
        // task ten seconds away.
        const pid_t self = ::getpid();
        // The child sends the signal after 50 ms to the parent's pid, while the loop is waiting
        // for the task ten seconds away.
        const pid_t sender = ::fork();
        ASSERT_GE(sender, 0);
        if (sender == 0) {
            ::usleep(50'000);
            ::kill(self, signal);
            ::_exit(0);
        }
        loop.callAt(loop.now() + 10 * kMicrosPerSecond, [&] { loop.quit(0); });
        // The handler gets 128 plus the signal number and quits with it; the ten-second task never
        // runs.
        EXPECT_EQ(loop.run(), 128 + signal);
        EXPECT_EQ(requests, std::vector<int>{128 + signal});
        int status = 0;
        ::waitpid(sender, &status, 0);
    }
}

TEST(PollLoop, WithoutAHandlerTheSignalsHaveTheirDefaultAgain) {
    {
        PollLoop loop;
        loop.setEndRequestHandler([](int) {});
        EXPECT_NE(currentDisposition(SIGTERM), SIG_DFL);
        // Clearing the handler gives all three signals their default disposition again.
        loop.setEndRequestHandler({});
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) EXPECT_EQ(currentDisposition(signal), SIG_DFL);
    }
    {
        PollLoop loop;
        loop.setEndRequestHandler([](int) {});
    }  // a loop that goes gives them back too
    // Destroying a loop that still had a handler also restores the defaults.
    EXPECT_EQ(currentDisposition(SIGHUP), SIG_DFL);
}

}  // namespace
}  // namespace plorvane
