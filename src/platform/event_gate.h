#pragma once
// Whether the events of a dialog form still reach its handlers: not once
// the form is closed, nor once the platform's event loop is ending. `Host`
// is the backend's side of the dialog: it tells by quitting().

#include <functional>
#include <utility>

namespace plorvane {

template <class Host>
class EventGate {
public:
    explicit EventGate(const Host& host) : host_(host) {}
    bool open() const { return !closed_ && !host_.quitting(); }
    void close() { closed_ = true; }

    // Runs `handler` when the gate is open. A copy runs, so that a handler
    // may replace itself.
    template <class... Args, class... Given>
    void run(const std::function<void(Args...)>& handler, Given&&... given) const {
        if (!handler || !open()) return;
        const std::function<void(Args...)> copy = handler;
        copy(std::forward<Given>(given)...);
    }

    // Runs `handler` when the gate is open and gives its answer; false when
    // it did not run.
    template <class... Args, class... Given>
    bool ask(const std::function<bool(Args...)>& handler, Given&&... given) const {
        if (!handler || !open()) return false;
        const std::function<bool(Args...)> copy = handler;
        return copy(std::forward<Given>(given)...);
    }

private:
    const Host& host_;
    bool closed_ = false;
};

}  // namespace plorvane
