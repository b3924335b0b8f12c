// Measures how soon show mode answers two changes of its X screen (built and
// used by screen_change_measure.sh):
//
//   screen_change_probe destroy PROGRAM ARGS...
//     On $DISPLAY: starts PROGRAM, waits for its first picture, destroys its
//     full-screen window from this connection and times until the process
//     has ended; then starts it again and times the end after SIGTERM, the
//     baseline. Prints: first_picture_ms=... (of the first start)
//     destroyed_end_ms=... destroyed_status=... signal_end_ms=...
//   screen_change_probe resize HOST WxH PROGRAM ARGS...
//     $DISPLAY is a resizeable Xephyr whose window lies on the display HOST.
//     Paints the root in a colour the program never draws, starts PROGRAM,
//     times its first picture (the baseline), resizes the Xephyr window to
//     W x H and times until the nested screen has that size and no pixel of
//     the root's colour shows. Prints: first_picture_ms=... sized_ms=...
//     (until the nested root has the new size) covered_ms=...
//
// The first picture is there when the top-left pixel shows the border
// colour (red 1, green 0, blue 0).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kBorder = 0x010000;
constexpr std::uint32_t kDesktop = 0x3366CC;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Pixels of the root's rectangle as 0x00RRGGBB; empty when it cannot be read.
std::vector<std::uint32_t> image(xcb_connection_t* c, int x, int y, int w, int h) {
    std::vector<std::uint32_t> out;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rootOf(c), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0u),
        nullptr);
    if (!r) return out;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r));
    out.assign(data, data + xcb_get_image_data_length(r) / 4);
    for (auto& p : out) p &= 0xFFFFFFu;
    std::free(r);
    return out;
}

pid_t spawn(char** argv) {
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::perror("screen_change_probe: spawn");
        std::exit(1);
    }
    return pid;
}

// Waits for the first picture; milliseconds since `started`, or -1.
double firstPicture(xcb_connection_t* c, Clock::time_point started) {
    while (msSince(started) < 10000) {
        const auto p = image(c, 0, 0, 1, 1);
        if (!p.empty() && p[0] == kBorder) return msSince(started);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return -1;
}

// Waits for the process to end; its exit status (or 128 + signal), -1 when
// it did not end within ten seconds.
int waitEnd(pid_t pid) {
    const auto start = Clock::now();
    while (msSince(start) < 10000) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

xcb_window_t topChild(xcb_connection_t* c) {
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr);
    if (!t) return 0;
    const int n = xcb_query_tree_children_length(t);
    const xcb_window_t top = n > 0 ? xcb_query_tree_children(t)[n - 1] : 0;
    std::free(t);
    return top;
}

int destroy(xcb_connection_t* c, char** program) {
    pid_t pid = spawn(program);
    const double first = firstPicture(c, Clock::now());
    if (first < 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xcb_destroy_window(c, topChild(c));
    sync(c);
    const auto destroyed = Clock::now();
    const int status = waitEnd(pid);
    const double destroyedMs = msSince(destroyed);

    pid = spawn(program);
    if (firstPicture(c, Clock::now()) < 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto signalled = Clock::now();
    kill(pid, SIGTERM);
    if (waitEnd(pid) < 0) return 1;
    std::printf("first_picture_ms=%.1f destroyed_end_ms=%.1f destroyed_status=%d signal_end_ms=%.1f\n", first,
                destroyedMs, status, msSince(signalled));
    return status < 0 ? 1 : 0;
}

int resize(xcb_connection_t* c, const char* hostName, int w, int h, char** program) {
    xcb_connection_t* host = xcb_connect(hostName, nullptr);
    if (xcb_connection_has_error(host)) {
        std::fprintf(stderr, "screen_change_probe: no host display %s\n", hostName);
        return 1;
    }
    const xcb_window_t nested = topChild(host);  // the Xephyr window
    std::uint32_t desktop = kDesktop;
    xcb_change_window_attributes(c, rootOf(c), XCB_CW_BACK_PIXEL, &desktop);
    xcb_clear_area(c, 0, rootOf(c), 0, 0, 0, 0);
    sync(c);

    const pid_t pid = spawn(program);
    const double first = firstPicture(c, Clock::now());
    if (first < 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::uint32_t size[] = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    xcb_configure_window(host, nested, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    sync(host);
    const auto resized = Clock::now();
    double sized = -1;
    double covered = -1;
    while (msSince(resized) < 10000) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, rootOf(c)), nullptr);
        const bool newSize = g && g->width == w && g->height == h;
        std::free(g);
        if (newSize && sized < 0) sized = msSince(resized);
        // The far corner first, a pixel, then the whole screen: a whole
        // screenshot at every try would hold the server up.
        const auto corner = newSize ? image(c, w - 1, h - 1, 1, 1) : std::vector<std::uint32_t>{};
        if (corner.size() == 1 && corner[0] != kDesktop) {
            const auto all = image(c, 0, 0, w, h);
            bool desktopShows = all.size() != static_cast<std::size_t>(w) * h;
            for (std::uint32_t p : all) desktopShows = desktopShows || p == kDesktop;
            if (!desktopShows) {
                covered = msSince(resized);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    waitEnd(pid);
    xcb_disconnect(host);
    std::printf("first_picture_ms=%.1f sized_ms=%.1f covered_ms=%.1f\n", first, sized, covered);
    return covered < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "screen_change_probe: no display\n");
        return 1;
    }
    int result = 2;
    if (argc >= 3 && std::strcmp(argv[1], "destroy") == 0) {
        result = destroy(c, argv + 2);
    } else if (argc >= 5 && std::strcmp(argv[1], "resize") == 0) {
        int w = 0, h = 0;
        if (std::sscanf(argv[3], "%dx%d", &w, &h) == 2) result = resize(c, argv[2], w, h, argv + 4);
    }
    if (result == 2)
        std::fprintf(stderr, "usage: screen_change_probe destroy PROGRAM ARGS... | resize HOST WxH PROGRAM ARGS...\n");
    xcb_disconnect(c);
    return result;
}
