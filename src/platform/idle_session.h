#pragma once
// The session's idle time, for a screensaver that starts by itself: the
// display server tells when nobody has touched a key or the mouse for a
// while (and holds that back while an application asks it to, a video
// player say), and the saver runs as a child process of the watcher. One
// event loop serves the server's connection, the child, the timers and the
// termination signals. Backends: platform/wayland (the idle-notify
// protocols, or a desktop's own service on the session bus where the
// compositor offers neither), platform/xcb (MIT-SCREEN-SAVER).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/scheduler.h"

namespace plorvane {

class IdleSession {
public:
    virtual ~IdleSession() = default;

    // What tells the idle time, for messages ("ext_idle_notifier_v1", ...).
    virtual std::string source() const = 0;

    // Calls `idle` once the session has had no input for `timeoutMs`, then
    // `active` at the first input after that, and so on for as long as the
    // session lasts. Called once.
    virtual void watchIdle(std::uint32_t timeoutMs, std::function<void()> idle, std::function<void()> active) = 0;

    // Calls `ended(status)` when the child process `pid` ends, with its exit
    // status (128 and the signal's number when a signal ended it). One
    // child at a time.
    virtual void watchChild(int pid, std::function<void(int status)> ended) = 0;

    // Calls `readable` whenever the descriptor `fd` (another connection of
    // the watcher's, the session bus's) can be read. Several descriptors
    // may be watched; a second call for the same one replaces its watch.
    virtual void watchDescriptor(int fd, std::function<void()> readable) = 0;

    virtual Scheduler& scheduler() = 0;
    // As DisplayPlatform::setEndRequestHandler: SIGTERM, SIGINT, SIGHUP or a
    // lost connection run `handler` with the status to end with.
    virtual void setEndRequestHandler(std::function<void(int status)> handler) = 0;
    virtual int run() = 0;
    virtual void quit(int status) = 0;
};

// An idle time told by something other than the display server's protocol:
// a desktop's service on the session bus (GNOME's compositor offers its
// idle time there alone). The session that uses it watches its descriptor.
class IdleTimeSource {
public:
    virtual ~IdleTimeSource() = default;
    // As IdleSession::source().
    virtual std::string name() const = 0;
    // As IdleSession::watchIdle().
    virtual void watchIdle(std::uint32_t timeoutMs, std::function<void()> idle, std::function<void()> active) = 0;
};

// Opens such a source, asking `watch(fd, readable)` to call `readable`
// whenever its descriptor can be read. Null when the session has none;
// `why` then says what failed, or stays empty when the service is simply
// not there.
using IdleTimeSourceOpener = std::function<std::unique_ptr<IdleTimeSource>(
    const std::function<void(int fd, std::function<void()> readable)>& watch, std::string* why)>;

}  // namespace plorvane
