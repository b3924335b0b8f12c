/*
 * Keeps tasks in a map ordered by due time and then id, with dueOf_ mapping each id to its due
 * time so that cancel can rebuild a task's key.
 */
#include "platform/task_queue.h"

namespace plorvane {

Scheduler::TaskId TaskQueue::add(Micros when, std::function<void()> task) {
    // Ids rise from 1, so tasks due at the same time run in the order they were added, and 0 is
    // never an id.
    const Scheduler::TaskId id = ++lastId_;
    tasks_.emplace(std::make_pair(when, id), std::move(task));
    dueOf_.emplace(id, when);
    return id;
}

void TaskQueue::cancel(Scheduler::TaskId id) {
    const auto it = dueOf_.find(id);
    if (it == dueOf_.end()) return;
    tasks_.erase(std::make_pair(it->second, id));
    dueOf_.erase(it);
}

std::optional<Micros> TaskQueue::nextDue() const {
    if (tasks_.empty()) return std::nullopt;
    return tasks_.begin()->first.first;
}

std::optional<std::function<void()>> TaskQueue::takeDue(Micros now) {
    if (tasks_.empty()) return std::nullopt;
    const auto first = tasks_.begin();
    if (first->first.first > now) return std::nullopt;
    std::function<void()> task = std::move(first->second);
    // Dropping the id from both maps makes a later cancel of it do nothing.
    dueOf_.erase(first->first.second);
    tasks_.erase(first);
    return task;
}

}  // namespace plorvane
