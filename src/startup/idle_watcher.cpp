#include "startup/idle_watcher.h"

#include <cctype>

namespace plorvane {

std::optional<std::uint32_t> parseIdleTime(const std::string& text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::size_t digits = 0;
    std::uint64_t value = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        value = value * 10 + static_cast<std::uint64_t>(text[digits++] - '0');
    if (digits == 0) return std::nullopt;
    const std::string unit = text.substr(digits);
    std::uint64_t seconds = 0;
    if (unit.empty() || unit == "m")
        seconds = value * 60;
    else if (unit == "s")
        seconds = value;
    else if (unit == "h")
        seconds = value * 3600;
    else
        return std::nullopt;
    if (seconds < 5 || seconds > 24 * 3600) return std::nullopt;
    return static_cast<std::uint32_t>(seconds * 1000);
}

IdleWatcher::IdleWatcher(IdleSession& session, IdleWatcherSetup setup) : session_(session), setup_(std::move(setup)) {}

IdleWatcher::~IdleWatcher() {
    if (killTask_) session_.scheduler().cancel(killTask_);
    if (heldOver_) session_.scheduler().cancel(heldOver_);
    if (setup_.inhibitions) setup_.inhibitions->setReleasedHandler(nullptr);
}

void IdleWatcher::start() {
    session_.setEndRequestHandler([this](int status) { onEndRequest(status); });
    if (setup_.inhibitions) setup_.inhibitions->setReleasedHandler([this] { onReleased(); });
    // Input ends the saver by itself; the watcher only waits for the next
    // idle period, which the session tells after that input.
    session_.watchIdle(setup_.timeoutMs, [this] { onIdle(); }, [this] { onActive(); });
}

void IdleWatcher::onIdle() {
    idle_ = true;
    if (setup_.inhibitions && setup_.inhibitions->held()) return;
    startSaver();
}

void IdleWatcher::onActive() {
    idle_ = false;
    if (heldOver_) session_.scheduler().cancel(heldOver_);
    heldOver_ = 0;
}

void IdleWatcher::onReleased() {
    // Still idle since the hold began: a full idle time more, counted from
    // now, as if the hold had been input.
    if (!idle_ || saverRunning() || ending_ || heldOver_) return;
    Scheduler& clock = session_.scheduler();
    heldOver_ = clock.callAt(clock.now() + static_cast<Micros>(setup_.timeoutMs) * kMicrosPerMilli, [this] {
        heldOver_ = 0;
        if (idle_ && !(setup_.inhibitions && setup_.inhibitions->held())) startSaver();
    });
}

void IdleWatcher::startSaver() {
    if (saverRunning() || ending_) return;
    const int pid = setup_.startSaver ? setup_.startSaver() : -1;
    if (pid <= 0) {
        if (setup_.report) setup_.report("plorvane: the screensaver could not be started");
        return;
    }
    saver_ = pid;
    ++saversStarted_;
    session_.watchChild(pid, [this](int status) { onSaverEnded(status); });
}

void IdleWatcher::onSaverEnded(int) {
    saver_ = -1;
    if (!ending_) return;
    if (killTask_) session_.scheduler().cancel(killTask_);
    killTask_ = 0;
    session_.quit(*ending_);
}

void IdleWatcher::onEndRequest(int status) {
    if (ending_) return;
    // A signal is the user's or the session's way of stopping the watcher:
    // a clean end. A lost display is not.
    ending_ = status == 1 ? 1 : 0;
    if (!saverRunning()) {
        session_.quit(*ending_);
        return;
    }
    // The saver ends on SIGTERM as on a key, with the run-state marker at
    // "0"; one that does not is killed.
    setup_.stopSaver(saver_, false);
    Scheduler& clock = session_.scheduler();
    killTask_ = clock.callAt(clock.now() + kSaverEndLimit, [this] {
        killTask_ = 0;
        if (saverRunning()) setup_.stopSaver(saver_, true);
    });
}

}  // namespace plorvane
