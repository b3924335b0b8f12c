// The forms and picture windows of the xcb backend.

#include <cstdlib>
#include <cstring>

#include "platform/xcb/xcb_display.h"

namespace plorvane::xcb {

namespace {

constexpr std::uint32_t kInputEvents =
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
// At most one raise in this time: a window that raises itself whenever it
// is covered would otherwise keep both programs busy.
constexpr Micros kRaiseGap = 20 * kMicrosPerMilli;
// How often the grabs are tried again while another program holds them.
constexpr Micros kGrabRetry = 100 * kMicrosPerMilli;

void setText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const char* text, std::size_t length) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(length), text);
}

}  // namespace

// ---- XcbSurfaceWindow ----

XcbSurfaceWindow::XcbSurfaceWindow(XcbDisplay& display, xcb_window_t window)
    : display_(display), window_(window), picture_(display.connection(), display.uploader(), window) {
    display_.addWindow(this);
}

XcbSurfaceWindow::~XcbSurfaceWindow() {
    display_.removeWindow(this);
    xcb_destroy_window(display_.connection(), window_);
}

void XcbSurfaceWindow::refresh(int width, int height) {
    if (surface_) picture_.show(*surface_, kBlack, width, height);
}

// ---- XcbPictureWindow ----

XcbPictureWindow::XcbPictureWindow(XcbDisplay& display, xcb_window_t parent, bool takesInput)
    : display_(display),
      window_(display, display.makeWindow(parent, {0, 0, 1, 1}, false, takesInput ? kInputEvents : 0)) {}

XcbPictureWindow::~XcbPictureWindow() = default;

void XcbPictureWindow::setSurface(const Surface* surface) {
    window_.setSurface(surface);
    if (!surface || surface->width() <= 0 || surface->height() <= 0) return;
    if (surface->width() == width_ && surface->height() == height_) return;
    width_ = surface->width();
    height_ = surface->height();
    const std::uint32_t size[] = {static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)};
    xcb_configure_window(display_.connection(), window_.id(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
}

void XcbPictureWindow::move(int left, int top) {
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    // Moving the sprite is the server's business alone: it repaints what the
    // move uncovers from the form's background.
    const std::uint32_t place[] = {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top)};
    xcb_configure_window(display_.connection(), window_.id(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
}

void XcbPictureWindow::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible)
        xcb_map_window(display_.connection(), window_.id());
    else
        xcb_unmap_window(display_.connection(), window_.id());
}

// ---- XcbForm ----

namespace {

std::uint32_t formEvents(XcbForm::Kind kind) {
    switch (kind) {
        case XcbForm::Kind::FullScreen:
            // Structure: its own end, when another program destroys it.
            return kInputEvents | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE |
                   XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        case XcbForm::Kind::InsideHost:
            // Its own end, when the host goes and takes it along. No input:
            // keys and buttons go on to the host, whose program owns them.
            return XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        case XcbForm::Kind::OnRoot:
            return 0;
    }
    return 0;
}

}  // namespace

XcbForm::XcbForm(XcbDisplay& display, Kind kind, xcb_rectangle_t geometry, xcb_window_t host)
    : display_(display),
      kind_(kind),
      geometry_(geometry),
      host_(kind == Kind::InsideHost ? host : 0),
      window_(display, display.makeWindow(kind == Kind::InsideHost ? host : display.root(), geometry,
                                          kind != Kind::InsideHost, formEvents(kind))) {
    if (kind_ != Kind::InsideHost) {
        xcb_connection_t* c = display_.connection();
        static constexpr char kTitle[] = "Screen Saver Main Form";
        static constexpr char kClass[] = "plorvane\0Plorvane";
        setText(c, id(), XCB_ATOM_WM_NAME, kTitle, std::strlen(kTitle));
        setText(c, id(), XCB_ATOM_WM_CLASS, kClass, sizeof kClass);
    }
    if (kind_ == Kind::FullScreen) {
        // A compositor that honours this shows the full-screen form directly
        // instead of copying each frame through a picture of its own.
        if (const xcb_atom_t bypass = display_.atom("_NET_WM_BYPASS_COMPOSITOR")) {
            const std::uint32_t yes = 1;
            xcb_change_property(display_.connection(), XCB_PROP_MODE_REPLACE, id(), bypass, XCB_ATOM_CARDINAL, 32,
                                1, &yes);
        }
    }
    // The form stands for its own window where the display looks forms up.
    display_.addForm(this);
    // A full-screen picture is large: the server makes room for it while
    // the first picture is drawn.
    if (kind_ == Kind::FullScreen) window_.prepare(geometry_.width, geometry_.height);
}

XcbForm::~XcbForm() {
    display_.removeForm(this);
    display_.loop().cancel(raiseTask_);
    display_.loop().cancel(grabTask_);
    display_.loop().cancel(hostTask_);
}

std::unique_ptr<PictureWindow> XcbForm::createPictureWindow() {
    return std::make_unique<XcbPictureWindow>(display_, id(), kind_ == Kind::FullScreen);
}

void XcbForm::show() {
    xcb_connection_t* c = display_.connection();
    xcb_map_window(c, id());
    if (kind_ == Kind::FullScreen) {
        // The form is above everything for the whole run: an override-redirect
        // window mapped later (a notification, a panel raising itself) would
        // otherwise cover it. The server says when the form becomes covered
        // (visibility), and, since where Xinerama joins several screens a
        // form across them counts as partly covered from the start, also
        // when any window on the root is mapped or restacked.
        display_.listenTo(display_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        // Monitors that come or go, or a resized screen, change the root's
        // size: the form follows it.
        display_.watchScreenSize();
        raiseNow();
        grabInput();
    } else if (kind_ == Kind::OnRoot) {
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(c, id(), XCB_CONFIG_WINDOW_STACK_MODE, &below);
    }
    xcb_flush(c);
}

void XcbForm::exposed() {
    if (exposedOnce_) return;
    exposedOnce_ = true;
    // The server repaints from the background: no further exposures needed.
    const std::uint32_t events = formEvents(kind_) & ~XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(display_.connection(), id(), XCB_CW_EVENT_MASK, &events);
    // A grab fails until the window is viewable.
    if (kind_ == Kind::FullScreen && !grabbed_ && !closed_) grabInput();
}

void XcbForm::grabInput() {
    // An override-redirect window gets no focus from a window manager: the
    // keyboard and the pointer are grabbed instead. Another program may hold
    // a grab for a while (an open menu): then the grabs are tried again until
    // they succeed, as the keys would otherwise go to whichever window has
    // the focus.
    xcb_connection_t* c = display_.connection();
    xcb_grab_keyboard_reply_t* keyboard = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 1, id(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    xcb_grab_pointer_reply_t* pointer = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 1, id(), XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    grabbed_ = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer &&
               pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    std::free(pointer);
    if (grabbed_ || grabTask_) return;
    PollLoop& loop = display_.loop();
    grabTask_ = loop.callAt(loop.now() + kGrabRetry, [this] {
        grabTask_ = 0;
        if (!grabbed_ && !closed_) grabInput();
    });
}

void XcbForm::obscured(xcb_window_t window) {
    if (window == id()) raiseSoon();
}

void XcbForm::topLevelShown(xcb_window_t window) {
    if (window != id()) raiseSoon();
}

void XcbForm::topLevelConfigured(xcb_window_t window, xcb_window_t below) {
    // A window moved or resized under the form leaves it on top; one raised
    // over the form, which is on top, lands right above it.
    if (window != id() && below == id()) raiseSoon();
}

void XcbForm::raiseSoon() {
    if (kind_ != Kind::FullScreen || closed_ || raiseTask_) return;
    PollLoop& loop = display_.loop();
    if (loop.now() - lastRaise_ >= kRaiseGap) {
        raiseNow();
        return;
    }
    raiseTask_ = loop.callAt(lastRaise_ + kRaiseGap, [this] {
        raiseTask_ = 0;
        raiseNow();
    });
}

void XcbForm::raiseNow() {
    if (closed_) return;
    lastRaise_ = display_.loop().now();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(display_.connection(), id(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(display_.connection());
}

void XcbForm::close() {
    if (closed_) return;
    closed_ = true;
    xcb_connection_t* c = display_.connection();
    if (grabbed_) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        grabbed_ = false;
    }
    xcb_unmap_window(c, id());
    xcb_flush(c);
}

void XcbForm::rootChanged(xcb_rectangle_t root) {
    if (kind_ == Kind::FullScreen) follow(root);
}

void XcbForm::hostConfigured(int width, int height) {
    if (kind_ != Kind::InsideHost || width <= 0 || height <= 0) return;
    hostSize_ = {0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    // A host resized by dragging reports many sizes in a row: one new
    // picture, for the last of those read together.
    if (hostTask_) return;
    PollLoop& loop = display_.loop();
    hostTask_ = loop.callAt(loop.now(), [this] {
        hostTask_ = 0;
        follow(hostSize_);
    });
}

void XcbForm::follow(xcb_rectangle_t area) {
    if (closed_ || gone_) return;
    if (area.x == geometry_.x && area.y == geometry_.y && area.width == geometry_.width &&
        area.height == geometry_.height)
        return;
    geometry_ = area;
    // The new picture first, for the new size, and then the window's new
    // size: what the larger window uncovers is painted from the new
    // picture, never from the old one repeated.
    if (resized_) resized_();
    if (closed_ || gone_) return;
    const std::uint32_t place[] = {static_cast<std::uint32_t>(area.x), static_cast<std::uint32_t>(area.y), area.width,
                                   area.height};
    xcb_configure_window(display_.connection(), id(),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    xcb_flush(display_.connection());
}

void XcbForm::hostGone() {
    if (gone_) return;
    gone_ = true;
    if (hostGone_) hostGone_();
}

}  // namespace plorvane::xcb
