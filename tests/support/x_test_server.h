#pragma once
// A private Xvfb server for one test, a connection to it, processes started
// on it, and the X requests the tests need (windows, screenshots, pointer).

#include <signal.h>
#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace plorvane::testing {

class XTestServer {
public:
    // An Xvfb of width x height; with `dpi`, of that density (its size in
    // millimetres made to match).
    XTestServer(int width, int height, int dpi = 0);
    // Screens of the given sizes side by side, the first the primary one,
    // as programs see them on a multi-monitor set-up: one X screen shown by
    // several monitors.
    struct Size {
        int width, height;
    };
    enum class Join {
        // RandR monitors that split one Xvfb screen (a server with RandR
        // 1.5 reports one for each monitor in use).
        RandrMonitors,
        // Xinerama screens of a Xephyr server nested in a private Xvfb;
        // RandR reports only the first of them as a monitor.
        Xinerama,
    };
    XTestServer(const std::vector<Size>& screens, Join join);
    friend void PrintTo(Join join, std::ostream* out) {
        *out << (join == Join::RandrMonitors ? "RandrMonitors" : "Xinerama");
    }
    // Whether this build found the tools for `join` (xrandr, Xephyr).
    static bool canJoin(Join join);
    // A Xephyr server of `start` nested in a private Xvfb, whose screen
    // takes the size of its window there: resizeHostWindow() changes it as
    // a user resizing that window would.
    struct Resizeable {
        Size start;
    };
    explicit XTestServer(Resizeable screen);
    // Whether this build found Xephyr.
    static bool canResize();
    // Resizes the nested server's window on its host (xdotool windowsize);
    // true when xdotool did. The nested screen follows a moment later.
    bool resizeHostWindow(int width, int height);
    // The root window's size now.
    std::optional<Size> rootSize();
    ~XTestServer();
    XTestServer(const XTestServer&) = delete;
    XTestServer& operator=(const XTestServer&) = delete;

    // Ends the server now, as when it goes away under its clients.
    void stop();
    // Stops the server's process (a server that answers no client for a
    // while), or lets it go on.
    void freeze(bool frozen) { server_.signal(frozen ? SIGSTOP : SIGCONT); }

    bool ok() const { return connection_ != nullptr; }
    const std::string& display() const { return display_; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Pixels of a window (or the root) as 0x00RRGGBB, row-major.
    std::vector<std::uint32_t> image(xcb_window_t window, int w, int h);
    std::uint32_t pixel(xcb_window_t window, int x, int y);

    // A mapped top-level window with a plain background (0x00RRGGBB); the
    // test owns it. An override-redirect one is placed by no window manager
    // and goes on top of its siblings, as notifications and panels do.
    xcb_window_t createWindow(int x, int y, int w, int h, std::uint32_t colour = 0x808080,
                              bool overrideRedirect = false);
    void destroyWindow(xcb_window_t window);
    // Children in stacking order, bottom first.
    std::vector<xcb_window_t> children(xcb_window_t window);
    // The highest mapped child of `window`, or 0.
    xcb_window_t topMappedChild(xcb_window_t window);
    // Whether a popup (a menu) shows: a mapped top-level window that no
    // window manager places (override-redirect) and that does not cover
    // the whole screen.
    bool popupShown();

    // Paints the root window (the desktop under every window) in `colour`.
    void setRootBackground(std::uint32_t colour);

    // Runs xdotool on this display; true when it succeeded.
    bool xdotool(const std::vector<std::string>& args);
    // Where the visible window named `name` (the whole name) shows on the
    // screen, by xdotool; nothing when there is none.
    struct Place {
        xcb_window_t window;
        int x, y, width, height;
    };
    std::optional<Place> windowNamed(const std::string& name);

    // Whether the pointer shows as an image with any opaque pixel (XFIXES);
    // nothing when the extension cannot be used.
    std::optional<bool> pointerVisible();

private:
    void connect();
    // Splits the screen into monitors of `screens`, side by side.
    bool setMonitors(const std::vector<Size>& screens);

    Process host_;  // the server a nested server shows its screens on
    std::string hostDisplay_;
    Process server_;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    int width_;
    int height_;
};

}  // namespace plorvane::testing
