#include "platform/timer.h"

#include <algorithm>

namespace plorvane {

Timer::Timer(Scheduler& scheduler, std::function<void()> onTick)
    : scheduler_(scheduler), onTick_(std::move(onTick)) {}

Timer::~Timer() {
    if (pending_) scheduler_.cancel(task_);
}

void Timer::setIntervalMicros(Micros interval) {
    interval_ = std::max<Micros>(interval, 0);
    if (enabled_) restart();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();
}

void Timer::restart() {
    if (pending_) {
        scheduler_.cancel(task_);
        pending_ = false;
    }
    if (enabled_ && interval_ > 0) schedule(roundUpToTimerGrid(scheduler_.now() + interval_));
}

void Timer::schedule(Micros due) {
    due_ = due;
    pending_ = true;
    task_ = scheduler_.callAt(due, [this] { tick(); });
}

void Timer::tick() {
    pending_ = false;
    // The next tick is planned before the handler runs, so that the handler
    // can stop the timer, restart it or destroy it.
    Micros next = roundUpToTimerGrid(due_ + interval_);
    const Micros now = scheduler_.now();
    if (next <= now) next = roundUpToTimerGrid(now + interval_);
    schedule(next);
    std::function<void()> handler = onTick_;
    if (handler) handler();
}

}  // namespace plorvane
