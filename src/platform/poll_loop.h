#pragma once
// The event loop of the backends that speak to a display server over a
// socket (X11 through xcb, Wayland): one poll() on the server's connection
// and on a pipe that the termination signals write to, woken in time for the
// next task of the scheduler. No thread and no toolkit: tasks, events and
// signals run one after another on the one user-interface thread, and
// between them the process sleeps. It is these backends' clock as well: the
// monotonic one of the scheduler and the time of day.
//
// The implementation is POSIX (platform/posix/poll_loop.cpp).

#include <functional>
#include <memory>

#include "platform/scheduler.h"

namespace plorvane {

class PollLoop final : public Scheduler, public TimeOfDaySource {
public:
    // Ignores SIGPIPE for the process: a write to a server that went away
    // fails instead of ending it.
    PollLoop();
    ~PollLoop() override;
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    // Scheduler, on the monotonic clock.
    Micros now() const override;
    TaskId callAt(Micros when, std::function<void()> task) override;
    void cancel(TaskId id) override;
    // The local time of day, from the system's clock and time zone.
    double secondsSinceMidnight() const override;

    // Watches the descriptor `fd` (the display server's connection). Before
    // every sleep `prepare` runs: it sends what the connection holds and
    // handles the events already read, as tasks may fall due from them.
    // After the sleep `dispatch(ready)` runs, `ready` telling whether the
    // descriptor can be read (or was hung up). One descriptor at a time; a
    // new call replaces the watch, fd < 0 ends it.
    void watch(int fd, std::function<void()> prepare, std::function<void(bool ready)> dispatch);

    // Watches another descriptor (a session bus connection's, say):
    // `readable` runs after every sleep from which it can be read. Several
    // may be watched; a call for a descriptor already watched replaces its
    // watch, and an empty `readable` ends it.
    void watchAlso(int fd, std::function<void()> readable);

    // Watches the child process `pid`: when it ends, it is reaped and
    // `ended` runs with its exit status (128 and the signal's number when a
    // signal ended it). One child at a time; pid < 0 ends the watch. False
    // when the child cannot be watched (it is then left alone).
    bool watchChild(int pid, std::function<void(int status)> ended);

    // The end requests of a display platform on this loop (see
    // DisplayPlatform::setEndRequestHandler). With a handler, SIGTERM,
    // SIGINT and SIGHUP no longer end the process: each one that comes runs
    // `handler(128 + its number)` in the loop, between two tasks. An empty
    // handler gives the three signals back their default (the process ends
    // at once).
    void setEndRequestHandler(std::function<void(int status)> handler);
    // The server's connection is gone: the watch ends (the descriptor would
    // only report its hang-up), and the end-request handler runs with
    // status 1, or without one the loop ends with status 1. Once only.
    void connectionLost();
    bool connectionWasLost() const { return lost_; }

    // Runs tasks and events until quit() and returns its status.
    int run();
    // Ends the loop: no task, event or signal handler runs after this call.
    void quit(int status);
    bool quitting() const { return quitting_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    bool quitting_ = false;
    bool lost_ = false;
    int status_ = 0;
};

}  // namespace plorvane
