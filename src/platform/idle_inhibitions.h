#pragma once
// Applications' requests to hold the screensaver back, as they make them on
// the session bus (org.freedesktop.ScreenSaver's Inhibit and UnInhibit:
// browsers and video players call them), for the idle watcher. Backend:
// platform/sdbus.

#include <functional>

namespace plorvane {

class IdleInhibitions {
public:
    virtual ~IdleInhibitions() = default;
    // Whether an application holds the saver back now.
    virtual bool held() const = 0;
    // Runs when the last hold goes: its UnInhibit, or its caller leaving
    // the bus.
    virtual void setReleasedHandler(std::function<void()> handler) = 0;
};

}  // namespace plorvane
