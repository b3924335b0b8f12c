#pragma once
// `plorvane --idle [TIME]`: the watcher that starts the screensaver by
// itself. It waits for the session to be idle for TIME, starts "/S" of the
// same program as a child process (a fault in a picture never ends the
// watcher), and waits for the next idle period once the saver has ended.
// A termination signal or a lost display ends the watcher and the saver it
// started. While an application holds the saver back on the session bus, an
// idle period starts nothing; when the last hold goes and the session is
// still idle, the saver comes after TIME more without input.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/idle_inhibitions.h"
#include "platform/idle_session.h"

namespace plorvane {

// TIME as the command line gives it: "5" is minutes, "90s" seconds, "10m"
// minutes, "1h" an hour; from 5 seconds to 24 hours. In milliseconds;
// nothing for anything else.
std::optional<std::uint32_t> parseIdleTime(const std::string& text);
// Ten minutes.
inline constexpr std::uint32_t kDefaultIdleMs = 10 * 60 * 1000;

struct IdleWatcherSetup {
    std::uint32_t timeoutMs = kDefaultIdleMs;
    // Starts the screensaver ("/S" of this program); its process id, or -1.
    std::function<int()> startSaver;
    // Asks the saver to end (SIGTERM), or with `kill` makes it end at once
    // (SIGKILL); false when it is gone.
    std::function<bool(int pid, bool kill)> stopSaver;
    // One line for the user (a saver that could not be started).
    std::function<void(const std::string& line)> report;
    // Applications' holds from the session bus; none: only what the
    // display server counts.
    IdleInhibitions* inhibitions = nullptr;
};

class IdleWatcher {
public:
    IdleWatcher(IdleSession& session, IdleWatcherSetup setup);
    ~IdleWatcher();
    IdleWatcher(const IdleWatcher&) = delete;
    IdleWatcher& operator=(const IdleWatcher&) = delete;

    // Starts watching; the session's run() then runs the watcher.
    void start();

    bool saverRunning() const { return saver_ > 0; }
    int saversStarted() const { return saversStarted_; }

    // How long a saver asked to end may take before it is killed.
    static constexpr Micros kSaverEndLimit = 5 * kMicrosPerSecond;

private:
    void onIdle();
    void onActive();
    void onReleased();
    void startSaver();
    void onSaverEnded(int status);
    void onEndRequest(int status);

    IdleSession& session_;
    IdleWatcherSetup setup_;
    int saver_ = -1;
    int saversStarted_ = 0;
    std::optional<int> ending_;  // the status to end with, once the saver is gone
    Scheduler::TaskId killTask_ = 0;
    bool idle_ = false;               // between an idle period's start and the next input
    Scheduler::TaskId heldOver_ = 0;  // the start that follows the last hold's end
};

}  // namespace plorvane
