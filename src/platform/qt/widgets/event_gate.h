#pragma once
// Whether the events of a dialog form still reach its handlers: not once
// the form is closed, nor once the platform's event loop is ending.

#include <functional>
#include <utility>

#include "platform/qt/dialog_module.h"

namespace plorvane::qt {

class EventGate {
public:
    explicit EventGate(const DialogHost& host) : host_(host) {}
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

private:
    const DialogHost& host_;
    bool closed_ = false;
};

}  // namespace plorvane::qt
