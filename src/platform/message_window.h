#pragma once
// A small window of its own for a message that the program has to show
// before (or instead of) its forms: a surface the size of the window, titled
// and framed by the window system where it has a frame, centred on the
// screen above the other windows, with the keyboard. The backends without
// toolkits (X11 through xcb, Wayland) give one; what it shows and when it
// closes is the business of its owner (startup/message_form.h).

#include <functional>
#include <string>

#include "drawing/surface.h"

namespace plorvane {

// The keys a message window tells apart; every other key is Other.
enum class MessageKey { Enter, Escape, Space, Other };

class MessageWindow {
public:
    virtual ~MessageWindow() = default;

    // The size in pixels, as made.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // The surface shown (not owned: it must outlive the window or be
    // replaced first); refresh() shows its new pixels.
    virtual void setSurface(const Surface* surface) = 0;
    virtual void refresh() = 0;

    virtual void show() = 0;
    // Hides the window and lets it go; no handler runs after this.
    virtual void close() = 0;

    // A key pressed while the window has the keyboard.
    virtual void setKeyHandler(std::function<void(MessageKey)> handler) = 0;
    // A mouse button pressed on the window, at (x, y) of its pixels.
    virtual void setClickHandler(std::function<void(int x, int y)> handler) = 0;
    // The window system asks the window to close (its close button), or
    // the window went without close() (another program destroyed it).
    virtual void setCloseRequestHandler(std::function<void()> handler) = 0;
};

}  // namespace plorvane
