#pragma once
// A surface kept in the X server as the background of a window. The server
// then paints every exposed part of the window by itself: moving a child
// window over it, or uncovering it, costs this program nothing.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "drawing/surface.h"

namespace plorvane::qt {

class X11Picture {
public:
    // Whether the server takes our pixels as they are: a 24-bit TrueColor
    // root visual with 8-bit red, green and blue, 32 bits a pixel, least
    // significant byte first. Otherwise windows paint through Qt.
    static bool serverSupports(xcb_connection_t* connection);

    X11Picture(xcb_connection_t* connection, xcb_window_t window);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // Copies `surface` into the window's background (a pixmap of the
    // surface's size, placed at the window's top left; the rest of the
    // window shows `fill`), and repaints the window from it.
    void show(const Surface& surface, std::uint32_t fill);

    // Stops the window's exposure messages to this program (and, with
    // `structureToo`, its move and resize messages): the server repaints
    // from the background, nothing needs telling.
    void quietWindow(bool structureToo);

    // Moves or resizes the window in the server directly.
    void move(int x, int y);
    void resize(int width, int height);

private:
    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_pixmap_t pixmap_ = 0;
    int width_ = 0;
    int height_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::vector<std::uint32_t> rows_;
};

}  // namespace plorvane::qt
