/*
 * Starts private X servers as child processes for tests, connects to them over XCB, and wraps the
 * requests the tests make. Each constructor launches Xvfb, or a Xephyr shown on a host Xvfb,
 * through startServer, which reads the display number the server writes to a pipe. connect() then
 * opens the connection and records the root window; ok() is false when any step failed. Queries
 * run as blocking XCB round trips, while xrandr and xdotool run as child processes given DISPLAY
 * in their environment. The destructor disconnects and stops the server, then its host.
 */
#include "support/x_test_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef PLORVANE_E2E_XFIXES
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

extern char** environ;

namespace plorvane::testing {

// ---- XTestServer ----

namespace {

// Starts an X server (`args` without -displayfd) and returns its display
// name once it takes connections; empty when it did not start.
std::string startServer(Process& server, std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
    // The server picks a free display number and writes it to our pipe.
    int fds[2];
    // With no pipe the caller gets an empty name, which it treats as no server.
    if (::pipe(fds) != 0) return {};
    // Inserted right after the binary, so {Xvfb, -screen, 0, 640x480x24} becomes {Xvfb,
    // -displayfd, N, -nolisten, tcp, -noreset, -screen, ...}; -noreset keeps the server alive when
    // its last client leaves.
    args.insert(args.begin() + 1, {"-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"});
    server = Process(args, extraEnv);
    ::close(fds[1]);
    std::string number;
    char c;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < end) {
        // One byte at a time up to the newline; 0 means the pipe closed, and a negative result
        // means nothing yet, so it sleeps 5 ms and retries.
        const ssize_t n = ::read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            number += c;
        } else if (n == 0) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ::close(fds[0]);
    // For example "1\n" gives ":1"; no digits before the deadline give an empty name.
    return number.empty() ? std::string() : ":" + number;
}

void stopServer(Process& server) {
    server.signal(SIGTERM);
    // A server that has not exited 5 seconds after SIGTERM is killed.
    if (!server.wait(std::chrono::seconds(5))) server.signal(SIGKILL);
}

}  // namespace

XTestServer::XTestServer(int width, int height, int dpi) : width_(width), height_(height) {
    std::vector<std::string> args = {PLORVANE_XVFB_BIN, "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24"};
    if (dpi > 0) args.insert(args.end(), {"-dpi", std::to_string(dpi)});
    display_ = startServer(server_, args, {});
    connect();
}

// Without the tools for `join` no server starts, the size stays 0x0 and ok() is false.
XTestServer::XTestServer(const std::vector<Size>& screens, Join join) : width_(0), height_(0) {
    if (!canJoin(join)) return;
    // Side by side: widths add and the tallest sets the height, so 1920x1080 and 1280x1024 make
    // 3200x1080.
    for (const Size& s : screens) {
        width_ += s.width;
        height_ = std::max(height_, s.height);
    }
    const std::string whole = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
    if (join == Join::RandrMonitors) {
        display_ = startServer(server_, {PLORVANE_XVFB_BIN, "-screen", "0", whole}, {});
        connect();
        // When the monitors cannot be set, the connection is dropped so that ok() reports failure.
        if (ok() && !setMonitors(screens)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
        return;
    }
#ifdef PLORVANE_XEPHYR_BIN
    // The host server shows the nested one's screens as its windows.
    const std::string host = startServer(host_, {PLORVANE_XVFB_BIN, "-screen", "0", whole}, {});
    if (host.empty()) return;
    // +xinerama joins the nested screens into one logical screen.
    std::vector<std::string> args{PLORVANE_XEPHYR_BIN, "+xinerama"};
    for (const Size& s : screens)
        args.insert(args.end(), {"-screen", std::to_string(s.width) + "x" + std::to_string(s.height)});
    display_ = startServer(server_, args, {"DISPLAY=" + host});
    connect();
#endif
}

// In a build without Xephyr no server starts and ok() is false.
XTestServer::XTestServer(Resizeable screen) : width_(screen.start.width), height_(screen.start.height) {
#ifdef PLORVANE_XEPHYR_BIN
    // A host larger than the nested screen, so that its window can grow.
    hostDisplay_ = startServer(host_, {PLORVANE_XVFB_BIN, "-screen", "0", "1600x1200x24"}, {});
    if (hostDisplay_.empty()) return;
    display_ = startServer(server_,
                           {PLORVANE_XEPHYR_BIN, "-resizeable", "-screen",
                            std::to_string(screen.start.width) + "x" + std::to_string(screen.start.height)},
                           {"DISPLAY=" + hostDisplay_});
    connect();
#endif
}

bool XTestServer::canResize() {
#ifdef PLORVANE_XEPHYR_BIN
    return true;
#else
    return false;
#endif
}

bool XTestServer::resizeHostWindow(int width, int height) {
    // Only the Resizeable constructor sets a host display, so every other server returns false
    // here.
    if (hostDisplay_.empty()) return false;
    // The nested server's one window on the host, named after it.
    Process p({PLORVANE_XDOTOOL_BIN, "search", "--name", "^Xephyr", "windowsize", "%@", std::to_string(width),
               std::to_string(height)},
              {"DISPLAY=" + hostDisplay_});
    if (p.wait() != std::optional<int>(0)) return false;
    // Records the requested size at once, although the nested screen takes it a moment later.
    width_ = width;
    height_ = height;
    return true;
}

std::optional<XTestServer::Size> XTestServer::rootSize() {
    // XCB replies are malloc'd, hence std::free; a null reply means the request failed.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr);
    if (!g) return std::nullopt;
    const Size size{g->width, g->height};
    std::free(g);
    return size;
}

bool XTestServer::canJoin(Join join) {
#ifdef PLORVANE_XRANDR_BIN
    if (join == Join::RandrMonitors) return true;
#endif
#ifdef PLORVANE_XEPHYR_BIN
    if (join == Join::Xinerama) return true;
#endif
    (void)join;
    return false;
}

void XTestServer::connect() {
    if (display_.empty()) return;
    connection_ = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect returns an error-state connection rather than null, and that object still has to
    // be disconnected.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XTestServer::~XTestServer() {
    stop();
    // The nested server is stopped first, then its host, and the host only when one was started.
    if (host_.pid() > 0) stopServer(host_);
}

void XTestServer::stop() {
    // Nulling the connection keeps a later call, such as the one in the destructor, from
    // disconnecting twice.
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
    stopServer(server_);
}

std::vector<std::uint32_t> XTestServer::image(xcb_window_t window, int w, int h) {
    std::vector<std::uint32_t> out;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), ~0u),
        nullptr);
    if (!r) return out;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    // Each 4 bytes are taken as one pixel, and the top byte is masked off so values compare as
    // 0x00RRGGBB.
    const int n = xcb_get_image_data_length(r) / 4;
    out.assign(data, data + n);
    for (auto& p : out) p &= 0xFFFFFFu;
    std::free(r);
    return out;
}

std::uint32_t XTestServer::pixel(xcb_window_t window, int x, int y) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr);
    // Every real pixel is masked to 24 bits, so 0xFFFFFFFF cannot be mistaken for a colour.
    if (!r) return 0xFFFFFFFFu;
    std::uint32_t p = 0;
    std::memcpy(&p, xcb_get_image_data(r), 4);
    std::free(r);
    return p & 0xFFFFFFu;
}

xcb_window_t XTestServer::createWindow(int x, int y, int w, int h, std::uint32_t colour, bool overrideRedirect) {
    const xcb_window_t id = xcb_generate_id(connection_);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // XCB takes values in increasing mask-bit order: background pixel before override-redirect.
    const std::uint32_t values[] = {colour, overrideRedirect ? 1u : 0u};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, root_, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, id);
    // The GetInputFocus round trip flushes the requests and waits until the server has handled the
    // create and map, so the window exists when this returns.
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    std::free(sync);
    return id;
}

void XTestServer::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    // Flushed but not waited for, so the window may still exist briefly after this returns.
    xcb_flush(connection_);
}

std::vector<xcb_window_t> XTestServer::children(xcb_window_t window) {
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (!t) return out;
    const xcb_window_t* c = xcb_query_tree_children(t);
    out.assign(c, c + xcb_query_tree_children_length(t));
    std::free(t);
    return out;
}

xcb_window_t XTestServer::topMappedChild(xcb_window_t window) {
    const std::vector<xcb_window_t> all = children(window);
    // QueryTree lists children bottom first, so walking from the end finds the highest; 0 when
    // none is viewable.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, *it), nullptr);
        const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (mapped) return *it;
    }
    return 0;
}

bool XTestServer::popupShown() {
    for (const xcb_window_t w : children(root_)) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, w), nullptr);
        const bool candidate = a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect;
        std::free(a);
        if (!candidate) continue;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr);
        // On a 1920x1080 screen a 1920x1080 override-redirect window is not a popup, but a 200x300
        // menu is.
        const bool small = g && (g->width < width_ || g->height < height_);
        std::free(g);
        if (small) return true;
    }
    return false;
}

void XTestServer::setRootBackground(std::uint32_t colour) {
    xcb_change_window_attributes(connection_, root_, XCB_CW_BACK_PIXEL, &colour);
    // A zero width and height clear to the window's far edges, so the whole root repaints in the
    // new colour; the round trip below waits for it.
    xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

bool XTestServer::setMonitors(const std::vector<Size>& screens) {
#ifdef PLORVANE_XRANDR_BIN
    // Xvfb's one output is called "screen". Given to the first monitor, it
    // no longer makes a monitor of its own over the whole screen.
    std::vector<std::string> args{PLORVANE_XRANDR_BIN};
    // Each monitor starts where the last one ended, all at y 0.
    int x = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Size& m = screens[i];
        // Width/millimetres x height/millimetres + x + y, at 96 dots per inch.
        const std::string geometry = std::to_string(m.width) + "/" + std::to_string(m.width * 254 / 960) + "x" +
                                     std::to_string(m.height) + "/" + std::to_string(m.height * 254 / 960) + "+" +
                                     std::to_string(x) + "+0";
        // The leading "*" makes monitor0 the primary; only it takes the output named "screen".
        args.insert(args.end(), {"--setmonitor", (i == 0 ? "*monitor" : "monitor") + std::to_string(i), geometry,
                                 i == 0 ? "screen" : "none"});
        x += m.width;
    }
    const std::vector<std::string> env{"DISPLAY=" + display_};
    if (!outputOf(args, env)) return false;
    // The server now reports exactly these monitors.
    const std::optional<std::string> list = outputOf({PLORVANE_XRANDR_BIN, "--listactivemonitors"}, env);
    // Two screens, for example, require the listing to start with "Monitors: 2\n".
    return list && list->starts_with("Monitors: " + std::to_string(screens.size()) + "\n");
#else
    (void)screens;
    return false;
#endif
}

bool XTestServer::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{PLORVANE_XDOTOOL_BIN};
    all.insert(all.end(), args.begin(), args.end());
    Process p(all, {"DISPLAY=" + display_});
    // True only when xdotool ran and exited with status 0.
    return p.wait() == std::optional<int>(0);
}

std::optional<XTestServer::Place> XTestServer::windowNamed(const std::string& name) {
    const std::vector<std::string> env{"DISPLAY=" + display_};
    const std::optional<std::string> found =
        outputOf({PLORVANE_XDOTOOL_BIN, "search", "--onlyvisible", "--name", "^" + name + "$"}, env);
    if (!found || found->empty()) return std::nullopt;
    // The last one found: a toolkit's window comes after windows of its own
    // that bear the name as well.
    std::string id = found->substr(0, found->find_last_not_of('\n') + 1);
    id = id.substr(id.find_last_of('\n') + 1);
    // Its place from the server itself: xdotool's adds a window manager's
    // frame to it.
    const auto window = static_cast<xcb_window_t>(std::stoul(id));
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    std::optional<Place> place;
    // Both replies are needed and the size must be nonzero; translating the window's origin gives
    // its place in root coordinates.
    if (g && t && g->width > 0 && g->height > 0) place = Place{window, t->dst_x, t->dst_y, g->width, g->height};
    std::free(g);
    std::free(t);
    return place;
}

std::optional<bool> XTestServer::pointerVisible() {
#ifdef PLORVANE_E2E_XFIXES
    Display* dpy = XOpenDisplay(display_.c_str());
    if (!dpy) return std::nullopt;
    int event = 0, error = 0;
    std::optional<bool> visible;
    if (XFixesQueryExtension(dpy, &event, &error)) {
        // XFixes requires a version query before its other requests.
        int major = 4, minor = 0;
        XFixesQueryVersion(dpy, &major, &minor);
        if (XFixesCursorImage* img = XFixesGetCursorImage(dpy)) {
            bool opaque = false;
            // The top byte of each ARGB pixel is its alpha, so any nonzero alpha means something
            // shows.
            for (int i = 0; i < img->width * img->height; ++i) opaque = opaque || (img->pixels[i] >> 24) != 0;
            visible = opaque;
            XFree(img);
        }
    }
    XCloseDisplay(dpy);
    // Stays empty when the extension or the cursor image is unavailable.
    return visible;
#else
    return std::nullopt;
#endif
}

}  // namespace plorvane::testing
