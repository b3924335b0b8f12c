#pragma once
// Inside the xcb backend: the connection with its event loop (XcbDisplay),
// the forms (XcbForm) and the picture windows (XcbPictureWindow). The
// display translates X events into calls of the forms' handlers and holds no
// behaviour of its own beyond what the window system asks for: staying on
// top, taking the keyboard and the pointer, hiding the pointer.

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cursor_count.h"
#include "platform/display_platform.h"
#include "platform/poll_loop.h"
#include "platform/xcb/server_picture.h"

namespace plorvane::xcb {

class XcbDisplay;
class XcbMessageWindow;

// A window of ours that shows a surface.
class XcbSurfaceWindow {
public:
    XcbSurfaceWindow(XcbDisplay& display, xcb_window_t window);
    ~XcbSurfaceWindow();
    XcbSurfaceWindow(const XcbSurfaceWindow&) = delete;
    XcbSurfaceWindow& operator=(const XcbSurfaceWindow&) = delete;

    xcb_window_t id() const { return window_; }
    void setSurface(const Surface* surface) { surface_ = surface; }
    const Surface* surface() const { return surface_; }
    // Sends the surface's pixels to the server as the window's background.
    void refresh(int width, int height);
    // Makes `picture` the window's background (see ServerPicture::show).
    void showComposed(const ComposedPicture& picture) { picture_.show(picture); }
    // The background for a surface of the given size is made ahead of it.
    void prepare(int width, int height) { picture_.prepare(width, height); }
    InputHandler input;

private:
    XcbDisplay& display_;
    xcb_window_t window_;
    const Surface* surface_ = nullptr;
    ServerPicture picture_;
};

class XcbPictureWindow final : public PictureWindow {
public:
    // A child of `parent`; with `takesInput`, keys, buttons and moves on it
    // reach its input handler.
    XcbPictureWindow(XcbDisplay& display, xcb_window_t parent, bool takesInput);
    ~XcbPictureWindow() override;

    void setSurface(const Surface* surface) override;
    void refresh() override { window_.refresh(width_, height_); }
    void setInputHandler(InputHandler handler) override { window_.input = std::move(handler); }
    void move(int left, int top) override;
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }

private:
    XcbDisplay& display_;
    XcbSurfaceWindow window_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 1;
    int height_ = 1;
    bool visible_ = false;
};

class XcbForm final : public FormWindow, private ComposedView {
public:
    enum class Kind {
        FullScreen,  // over every monitor, above every window, input ends the run
        InsideHost,  // a child of another program's window, as large as it
        OnRoot,      // on the root window: the primary monitor, below every window
    };

    XcbForm(XcbDisplay& display, Kind kind, xcb_rectangle_t geometry, xcb_window_t host);
    ~XcbForm() override;

    int width() const override { return geometry_.width; }
    int height() const override { return geometry_.height; }
    void setSurface(const Surface* surface) override { window_.setSurface(surface); }
    void refresh() override { window_.refresh(width(), height()); }
    ComposedView* composedView() override { return this; }
    void setInputHandler(InputHandler handler) override { window_.input = std::move(handler); }
    void show() override;
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override;
    // No window manager manages these windows (override-redirect, or a
    // child of another program's window): no close message comes.
    void setCloseRequestHandler(std::function<void()> handler) override { (void)handler; }
    void setHostGoneHandler(std::function<void()> handler) override { hostGone_ = std::move(handler); }
    void setResizeHandler(std::function<void()> handler) override { resized_ = std::move(handler); }

    Kind kind() const { return kind_; }
    xcb_window_t id() const { return window_.id(); }
    xcb_window_t host() const { return host_; }
    bool closed() const { return closed_; }

    // Events for the form, from the display's dispatch.
    void exposed();
    // The server reports `window` covered in part or whole by another
    // window; the full-screen form raises itself when it is its own.
    void obscured(xcb_window_t window);
    // A window on the root mapped or raised to the top, or configured to lie
    // directly above `below`: the full-screen form raises itself when
    // another window may now cover it.
    void topLevelShown(xcb_window_t window);
    void topLevelConfigured(xcb_window_t window, xcb_window_t below);
    void hostGone();
    // The root window now measures `root`: the full-screen form covers it
    // again and tells its resize handler.
    void rootChanged(xcb_rectangle_t root);
    // The host window now measures `width` x `height` (its own configure
    // event): the form inside it takes that size and tells its resize
    // handler, once for a burst of such events, with the last size.
    void hostConfigured(int width, int height);

private:
    void showComposed(const ComposedPicture& picture) override { window_.showComposed(picture); }
    void grabInput();
    void raiseSoon();
    void raiseNow();
    // Gives the form's window the place and size `area` unless it has them,
    // the new picture first (through the resize handler).
    void follow(xcb_rectangle_t area);

    XcbDisplay& display_;
    Kind kind_;
    xcb_rectangle_t geometry_;
    xcb_window_t host_;
    XcbSurfaceWindow window_;
    std::function<void()> hostGone_;
    std::function<void()> resized_;
    Micros lastRaise_ = 0;
    // The raise held back by the gap, and the next try of the grabs; 0: none.
    Scheduler::TaskId raiseTask_ = 0;
    Scheduler::TaskId grabTask_ = 0;
    // The host's last size reported, and the task that follows it; 0: none.
    xcb_rectangle_t hostSize_{};
    Scheduler::TaskId hostTask_ = 0;
    bool grabbed_ = false;
    bool exposedOnce_ = false;
    bool closed_ = false;
    bool gone_ = false;
};

// A message window: a top-level window that the window manager frames and
// gives the keyboard, of a fixed size, centred on the primary monitor.
class XcbMessageWindow final : public MessageWindow {
public:
    XcbMessageWindow(XcbDisplay& display, xcb_rectangle_t geometry, const std::string& title);
    ~XcbMessageWindow() override;

    int width() const override { return geometry_.width; }
    int height() const override { return geometry_.height; }
    void setSurface(const Surface* surface) override { window_.setSurface(surface); }
    void refresh() override { window_.refresh(width(), height()); }
    void show() override;
    void close() override;
    void setKeyHandler(std::function<void(MessageKey)> handler) override { key_ = std::move(handler); }
    void setClickHandler(std::function<void(int, int)> handler) override { click_ = std::move(handler); }
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }

    xcb_window_t id() const { return window_.id(); }

    // Events for the window, from the display's dispatch.
    void exposed();
    void keyPressed(MessageKey key);
    void buttonPressed(int x, int y);
    void clientMessage(const xcb_client_message_event_t& event);
    void destroyed();

private:
    void closeRequested();

    XcbDisplay& display_;
    xcb_rectangle_t geometry_;
    XcbSurfaceWindow window_;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t deleteWindow_ = 0;
    std::function<void(MessageKey)> key_;
    std::function<void(int, int)> click_;
    std::function<void()> closeRequest_;
    bool focused_ = false;
    bool closed_ = false;
};

class XcbDisplay final : public DisplayPlatform {
public:
    // Takes the connection; the forms go on `screen`, whose pixel format
    // `uploader` serves.
    XcbDisplay(xcb_connection_t* connection, const xcb_screen_t& screen, std::unique_ptr<PixelUploader> uploader);
    ~XcbDisplay() override;

    // DisplayPlatform
    Scheduler& scheduler() override { return loop_; }
    const TimeOfDaySource& timeOfDay() const override { return loop_; }
    int showCursor(bool show) override;
    std::optional<ScreenPoint> pointerPosition() const override;
    std::unique_ptr<FormWindow> createFullScreenForm() override;
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) override;
    std::unique_ptr<MessageWindow> createMessageWindow(int width, int height, const std::string& title) override;
    // Xft.dpi from the server's resources, read anew each time, else the
    // screen's size.
    int dotsPerInch() const override;
    NativeWindowId rootWindow() const override { return root_; }
    void setEndRequestHandler(std::function<void(int status)> handler) override {
        loop_.setEndRequestHandler(std::move(handler));
    }
    int run() override { return loop_.run(); }
    void quit(int status) override { loop_.quit(status); }
    bool quitting() const override { return loop_.quitting(); }

    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }
    // Makes a window of the root visual (whatever the parent's), unmapped,
    // with a black background and these events selected.
    xcb_window_t makeWindow(xcb_window_t parent, xcb_rectangle_t geometry, bool overrideRedirect,
                            std::uint32_t events);
    PixelUploader& uploader() { return *uploader_; }
    PollLoop& loop() { return loop_; }
    bool cursorHidden() const { return cursor_.hidden(); }
    xcb_cursor_t blankCursor();

    // Bookkeeping of our windows, for the events and the cursor.
    void addWindow(XcbSurfaceWindow* window);
    void removeWindow(XcbSurfaceWindow* window);
    void addForm(XcbForm* form) { forms_.push_back(form); }
    void removeForm(XcbForm* form) { std::erase(forms_, form); }
    void addMessage(XcbMessageWindow* message) { messages_.push_back(message); }
    void removeMessage(XcbMessageWindow* message) { std::erase(messages_, message); }

    // Adds `events` to what this program hears of `window` (another
    // program's, or the root). False when there is no such window.
    bool listenTo(xcb_window_t window, std::uint32_t events);
    // Hears of the root changing its size: its own configure events, and
    // RandR's screen changes (and, from RandR 1.2 on, its CRTC and output
    // changes) where the server has RandR. Each burst of them makes the
    // full-screen forms measure the root again.
    void watchScreenSize();
    // The atom of `name`, made when the server has none yet; 0 when the
    // server does not answer.
    xcb_atom_t atom(const char* name);

private:
    void prepare();
    void dispatch(bool readable);
    void handle(const xcb_generic_event_t& event);
    void applyCursor();
    XcbSurfaceWindow* windowOf(xcb_window_t id) const;
    XcbMessageWindow* messageOf(xcb_window_t id) const;
    // Which of the keys a message window tells apart `code` is, by the
    // first symbol the keyboard's mapping gives it.
    MessageKey messageKey(xcb_keycode_t code);
    // The minor version of RandR 1.x that the server and this program share
    // (asked for up to 1.5); nothing when the server has no RandR.
    std::optional<int> randrMinor() const;
    // A task that measures the root and tells the forms, unless one waits.
    void screenMayHaveChanged();
    // The rectangle of the root window, and of the primary monitor.
    std::optional<xcb_rectangle_t> rootGeometry() const;
    xcb_rectangle_t primaryMonitor(xcb_rectangle_t root) const;

    xcb_connection_t* c_;
    std::unique_ptr<PixelUploader> uploader_;
    PollLoop loop_;
    xcb_window_t root_ = 0;
    int screenPixelsWide_ = 0;
    int screenMillimetresWide_ = 0;
    xcb_visualid_t visual_ = 0;
    xcb_colormap_t colormap_ = 0;
    DeferredCursorCount cursor_{loop_, [this] { applyCursor(); }};
    xcb_cursor_t blankCursor_ = 0;
    std::vector<XcbSurfaceWindow*> windows_;
    std::vector<XcbForm*> forms_;
    std::vector<XcbMessageWindow*> messages_;
    // The keyboard's mapping: the first symbol of each key code from the
    // lowest one; read when a message window first hears a key.
    std::vector<std::uint32_t> keySymbols_;
    // The first event number of RandR once its events are selected; 0 before.
    std::uint8_t randrFirstEvent_ = 0;
    bool watchingScreenSize_ = false;
    Scheduler::TaskId screenTask_ = 0;
};

}  // namespace plorvane::xcb
