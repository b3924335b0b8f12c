#pragma once
// Windows as the forms see them: a form that shows a surface, and picture
// boxes (child windows that show their own surface and can be moved). The
// pixels live in surfaces that the forms own; a window only shows them and
// never draws by itself.

#include <cstdint>
#include <functional>
#include <memory>

#include "drawing/composed_picture.h"
#include "drawing/surface.h"

namespace plorvane {

// A window of the window system, as a number (an X11 window id; a window
// handle on Windows). 0 names no window.
using NativeWindowId = std::uint64_t;

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

enum class InputKind { KeyPressed, ButtonPressed, MouseMoved };

struct InputEvent {
    InputKind kind = InputKind::KeyPressed;
    // Where the pointer is on the screen; for KeyPressed it is not looked at.
    ScreenPoint pointer;
};

using InputHandler = std::function<void(const InputEvent&)>;

// A window that shows a surface at its top left. The surface is not owned:
// it must outlive the window or be replaced first. After drawing on the
// surface, call refresh() to show the new pixels.
class SurfaceView {
public:
    virtual ~SurfaceView() = default;
    virtual void setSurface(const Surface* surface) = 0;
    virtual void refresh() = 0;
    // Keys, buttons and moves on this window; an empty handler ignores them.
    virtual void setInputHandler(InputHandler handler) = 0;
};

// A child window of a form that sizes itself to its surface: the picture
// box `Picture1`, the sprite.
// Hidden until shown; its place is relative to the form's top left.
class PictureWindow : public SurfaceView {
public:
    virtual void move(int left, int top) = 0;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;
};

// A form that shows a composed picture (as large as the form) in place of
// its surface, until the next call or refresh(). The picture's parts must
// outlive the next call.
class ComposedView {
public:
    virtual ~ComposedView() = default;
    virtual void showComposed(const ComposedPicture& picture) = 0;
};

// A top-level form, or a form placed inside a window of another program.
class FormWindow : public SurfaceView {
public:
    // The drawing area in pixels: the whole screen for a full-screen form,
    // the host's client area for a form inside a host window.
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void show() = 0;
    // Hides the form and lets its native window go; no event comes after.
    virtual void close() = 0;

    // A new child picture window of this form; it must not outlive the form.
    virtual std::unique_ptr<PictureWindow> createPictureWindow() = 0;

    // Where the window system can put a composed picture together by itself,
    // without a surface of the form's size in this program: the form as a
    // ComposedView; else nothing.
    virtual ComposedView* composedView() { return nullptr; }

    // The window system asks the form to close (the close message).
    virtual void setCloseRequestHandler(std::function<void()> handler) = 0;
    // The form's window went away without the form closing it: the host
    // window of a form inside a host went (with the form's own window, its
    // child), or another program destroyed the window of a top-level form.
    virtual void setHostGoneHandler(std::function<void()> handler) = 0;
    // The drawing area changed its size while the form is shown (monitors
    // came, went, moved or changed their scale; the screen was resized;
    // the host window of a form inside one was resized):
    // width() and height() give the new size. A dialog form (controls.h)
    // calls it too when only its density (dotsPerInch()) changed, as a move
    // to a monitor of another density may leave the size. The handler runs
    // as an event. A window system whose forms keep their size and density
    // never calls it.
    virtual void setResizeHandler(std::function<void()> handler) { (void)handler; }
};

}  // namespace plorvane
