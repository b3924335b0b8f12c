// The message window of the xcb backend: an ordinary top-level window of a
// fixed size with the window manager's frame and close button, or, with no
// window manager, a plain window that takes the keyboard itself.

#include <cstring>

#include "platform/xcb/xcb_display.h"

namespace plorvane::xcb {

namespace {

constexpr std::uint32_t kMessageEvents =
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

void setProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
                 std::uint32_t length, const void* data) {
    if (property && type) xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, format, length, data);
}

}  // namespace

XcbMessageWindow::XcbMessageWindow(XcbDisplay& display, xcb_rectangle_t geometry, const std::string& title)
    : display_(display),
      geometry_(geometry),
      window_(display, display.makeWindow(display.root(), geometry, false, kMessageEvents)) {
    xcb_connection_t* c = display_.connection();
    const auto length = static_cast<std::uint32_t>(title.size());
    setProperty(c, id(), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length, title.data());
    setProperty(c, id(), display_.atom("_NET_WM_NAME"), display_.atom("UTF8_STRING"), 8, length, title.data());
    static constexpr char kClass[] = "plorvane\0Plorvane";
    setProperty(c, id(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    // A fixed size at the place given (ICCCM's WM_SIZE_HINTS: program
    // position and size, minimum and maximum size).
    std::uint32_t size[18] = {};
    size[0] = 4 | 8 | 16 | 32;
    size[1] = static_cast<std::uint32_t>(geometry.x);
    size[2] = static_cast<std::uint32_t>(geometry.y);
    size[3] = size[5] = size[7] = geometry.width;
    size[4] = size[6] = size[8] = geometry.height;
    setProperty(c, id(), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
    // It takes the keyboard, and starts in the normal state.
    const std::uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    setProperty(c, id(), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // The window manager's close button asks, not kills.
    protocols_ = display_.atom("WM_PROTOCOLS");
    deleteWindow_ = display_.atom("WM_DELETE_WINDOW");
    setProperty(c, id(), protocols_, XCB_ATOM_ATOM, 32, 1, &deleteWindow_);
    // A dialog, kept above the other windows.
    const xcb_atom_t dialog = display_.atom("_NET_WM_WINDOW_TYPE_DIALOG");
    setProperty(c, id(), display_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dialog);
    const xcb_atom_t above = display_.atom("_NET_WM_STATE_ABOVE");
    setProperty(c, id(), display_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &above);
    display_.addMessage(this);
}

XcbMessageWindow::~XcbMessageWindow() { display_.removeMessage(this); }

void XcbMessageWindow::show() {
    if (closed_) return;
    xcb_map_window(display_.connection(), id());
    xcb_flush(display_.connection());
}

void XcbMessageWindow::close() {
    if (closed_) return;
    closed_ = true;
    xcb_unmap_window(display_.connection(), id());
    xcb_flush(display_.connection());
}

void XcbMessageWindow::exposed() {
    // Shown: without a window manager nothing gives it the keyboard, so it
    // takes it once (one that runs gives it the keyboard as well).
    if (focused_ || closed_) return;
    focused_ = true;
    xcb_set_input_focus(display_.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, id(), XCB_CURRENT_TIME);
    xcb_flush(display_.connection());
}

void XcbMessageWindow::keyPressed(MessageKey key) {
    if (key_ && !closed_ && !display_.quitting()) key_(key);
}

void XcbMessageWindow::buttonPressed(int x, int y) {
    if (click_ && !closed_ && !display_.quitting()) click_(x, y);
}

void XcbMessageWindow::clientMessage(const xcb_client_message_event_t& event) {
    if (event.format == 32 && event.type == protocols_ && deleteWindow_ && event.data.data32[0] == deleteWindow_)
        closeRequested();
}

void XcbMessageWindow::destroyed() { closeRequested(); }

void XcbMessageWindow::closeRequested() {
    if (closeRequest_ && !closed_ && !display_.quitting()) closeRequest_();
}

}  // namespace plorvane::xcb
