#pragma once
// The tasks of a scheduler, ordered by due time and then by the order they
// were given. Both backends keep their tasks here; they differ only in how
// the clock runs and how they wait for the next task.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/scheduler.h"

namespace plorvane {

class TaskQueue {
public:
    Scheduler::TaskId add(Micros when, std::function<void()> task);
    void cancel(Scheduler::TaskId id);

    bool empty() const { return tasks_.empty(); }
    std::size_t size() const { return tasks_.size(); }
    // Due time of the first task; nothing when there is none.
    std::optional<Micros> nextDue() const;
    // Takes out the first task when it is due at `now` or earlier.
    std::optional<std::function<void()>> takeDue(Micros now);
    void clear() { tasks_.clear(); }

private:
    // Key: due time, then the id (ids grow, so equal times keep their order).
    std::map<std::pair<Micros, Scheduler::TaskId>, std::function<void()>> tasks_;
    std::map<Scheduler::TaskId, Micros> dueOf_;
    Scheduler::TaskId lastId_ = 0;
};

}  // namespace plorvane
