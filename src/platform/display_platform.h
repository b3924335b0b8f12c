#pragma once
// What the display forms need from the window system: the clock and its
// tasks, the time of day, the cursor, forms, and the event loop. Backends:
// platform/headless (a virtual clock and scripted input, no display),
// platform/qt (Qt 6 on X11) and platform/win32 (Windows).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/controls.h"
#include "platform/message_window.h"
#include "platform/scheduler.h"
#include "platform/window.h"

namespace plorvane {

class DisplayPlatform {
public:
    virtual ~DisplayPlatform() = default;

    virtual Scheduler& scheduler() = 0;
    virtual const TimeOfDaySource& timeOfDay() const = 0;

    // The cursor's display count: each call adds 1 (show) or takes 1 away
    // (hide) and returns the new count. The pointer shows over the program's
    // windows while the count is 0 or more; the count starts at 0.
    virtual int showCursor(bool show) = 0;
    // Where the pointer is on the screen, when the backend can tell.
    virtual std::optional<ScreenPoint> pointerPosition() const = 0;

    // A frameless form covering the whole screen, every monitor of it, above
    // every other window, panels included, also when no window manager runs.
    // Input on it and on its picture windows is delivered to the handlers.
    // Null when no window can be made.
    virtual std::unique_ptr<FormWindow> createFullScreenForm() = 0;
    // A form inside the window `host`, as its child, covering its client
    // area (the root window: the whole screen, below every other window).
    // Null when `host` is 0 or names no window.
    virtual std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) = 0;
    // The full-screen configuration dialog with its controls and menu bar.
    // Null when the backend has no controls or no window can be made.
    virtual std::unique_ptr<DialogForm> createDialogForm() { return nullptr; }
    // A small message window of `width` x `height` pixels titled `title`
    // (platform/message_window.h). Null when the backend has none or no
    // window can be made.
    virtual std::unique_ptr<MessageWindow> createMessageWindow(int width, int height, const std::string& title) {
        (void)width;
        (void)height;
        (void)title;
        return nullptr;
    }
    // The screen's density in dots per inch, as the windows that the
    // program draws itself (the message window) lay themselves out at:
    // kStandardDpi on a screen of the standard density, twice that where
    // a pixel is half as large. X11: Xft.dpi where the user set it, else
    // what the screen's size tells; Wayland: the outputs' largest whole
    // scale, kStandardDpi a unit of it.
    virtual int dotsPerInch() const { return kStandardDpi; }
    // The root window of the screen; 0 when there is none.
    virtual NativeWindowId rootWindow() const = 0;

    // The system asks the program to end: a termination signal (SIGTERM,
    // SIGINT, SIGHUP) or the loss of the display's connection. `handler`
    // runs as an event, with the status the process is to end with: 128 and
    // the signal's number, or 1 for a lost connection. Without a handler a
    // signal ends the process at once, as it does by default, and a lost
    // connection ends the event loop with status 1. A backend whose system
    // sends no such requests never calls it.
    virtual void setEndRequestHandler(std::function<void(int status)> handler) { (void)handler; }

    // Runs the event loop until quit() and returns its status.
    virtual int run() = 0;
    // Ends the event loop: no task, timer or input event is delivered after
    // this call, and run() returns `status`.
    virtual void quit(int status) = 0;
    virtual bool quitting() const = 0;
};

}  // namespace plorvane
