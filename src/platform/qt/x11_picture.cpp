#include "platform/qt/x11_picture.h"

#include <algorithm>
#include <cstdlib>

namespace plorvane::qt {

namespace {

// The pixel uploader of the dialog's one connection. It is kept until the
// process ends, as the connection is: the server lets its segment go with
// the connection.
xcb::PixelUploader* uploaderFor(xcb_connection_t* c) {
    static xcb_connection_t* madeFor = nullptr;
    static xcb::PixelUploader* uploader = nullptr;
    if (madeFor != c) {
        madeFor = c;
        uploader = xcb::PixelUploader::create(c, *xcb_setup_roots_iterator(xcb_get_setup(c)).data).release();
    }
    return uploader;
}

}  // namespace

bool X11Picture::serverSupports(xcb_connection_t* c) { return uploaderFor(c) != nullptr; }

X11Picture::X11Picture(xcb_connection_t* connection, xcb_window_t window)
    : c_(connection), window_(window), picture_(connection, *uploaderFor(connection), window) {}

void X11Picture::show(const Surface& surface, Colour fill) {
    // The window's size as the server has it: Qt is not told of the moves
    // and resizes made here.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
    const int width = g ? g->width : surface.width();
    const int height = g ? g->height : surface.height();
    std::free(g);
    picture_.show(surface, fill, width, height);
}

void X11Picture::move(int x, int y) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c_);
}

void X11Picture::resize(int width, int height) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(std::max(width, 1)),
                                    static_cast<std::uint32_t>(std::max(height, 1))};
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

void X11Picture::quietWindow(bool structureToo) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
    if (!a) return;
    std::uint32_t drop = XCB_EVENT_MASK_EXPOSURE;
    if (structureToo) drop |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const std::uint32_t mask = a->your_event_mask & ~drop;
    std::free(a);
    xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

}  // namespace plorvane::qt
