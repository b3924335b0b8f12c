#pragma once
// A window of the dialog whose pixels live in the X server as its
// background, through the xcb backend's server picture: the server then
// paints every exposed part of the window by itself, so moving a child
// window over it, or uncovering it, costs this program nothing.

#include <xcb/xcb.h>

#include "drawing/surface.h"
#include "platform/xcb/server_picture.h"

namespace plorvane::qt {

class X11Picture {
public:
    // Whether the server takes our pixels: a 24-bit TrueColor root visual
    // with 8-bit red, green and blue in 32 bits a pixel. Otherwise windows
    // paint through Qt.
    static bool serverSupports(xcb_connection_t* connection);

    // `connection` must be one that serverSupports().
    X11Picture(xcb_connection_t* connection, xcb_window_t window);

    // Copies `surface` into the window's background (placed at the window's
    // top left; the rest of the window shows `fill`), and repaints the
    // window from it.
    void show(const Surface& surface, Colour fill);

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
    xcb::ServerPicture picture_;
};

}  // namespace plorvane::qt
