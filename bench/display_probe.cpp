// Measures one run of the screensaver on an X server (built and used by
// display_measure.sh): the time from start to the first picture on the
// screen, the CPU time it takes over a stretch between two pictures, and its
// peak resident memory.
//
//   display_probe SECONDS PROGRAM ARGS...
//
// Starts PROGRAM on $DISPLAY, polls the screen's top-left pixel until it
// shows the border colour of a picture (red 1, green 0, blue 0), waits two
// seconds, measures CPU over SECONDS, then ends the program with SIGTERM and
// times how long it takes to go.
// Prints: first_picture_ms=... cpu_percent=... peak_rss_kb=... private_kb=...
// end_ms=... (private_kb: the memory the process holds for itself at the
// end of the stretch, its resident pages less those it shares, such as the
// libraries' code)
// and, with PROBE_SERVER_PID=PID, server_cpu_percent=... (the X server's CPU
// over the same stretch); with PROBE_PEER_PID=PID, peer_cpu_percent=... (the
// CPU of another process over it, a compositing manager say).
//
// PROBE_PIXEL="X,Y" polls that pixel instead of the top-left one (a form with
// a menu bar at its top); PROBE_SETTLE=S waits S seconds instead of two
// before measuring (time for a script to click through the program);
// PROBE_NO_PICTURE=1 does not wait for the border colour (another program,
// which never shows it) and prints first_picture_ms=-1.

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
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of all the process's threads, in nanoseconds.
long long cpuNanos(pid_t pid) {
    long long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name + "/schedstat");
            long long onCpu = 0;
            if (in >> onCpu) total += onCpu;
        }
        closedir(d);
    }
    return total;
}

long peakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

long privateKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    long kb = 0;
    while (std::getline(in, line))
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            kb += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
    return kb;
}

int probeX = 0;
int probeY = 0;

std::uint32_t topLeftPixel(xcb_connection_t* c, xcb_window_t root) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(probeX),
                      static_cast<std::int16_t>(probeY), 1, 1, ~0u),
        nullptr);
    if (!r) return 0xFFFFFFFFu;
    std::uint32_t p = 0;
    std::memcpy(&p, xcb_get_image_data(r), 4);
    std::free(r);
    return p & 0xFFFFFFu;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: display_probe SECONDS PROGRAM ARGS...\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    if (const char* at = std::getenv("PROBE_PIXEL")) std::sscanf(at, "%d,%d", &probeX, &probeY);
    double settle = 2;
    if (const char* s = std::getenv("PROBE_SETTLE")) settle = std::atof(s);
    const bool noPicture = std::getenv("PROBE_NO_PICTURE") != nullptr;
    pid_t server = 0;
    if (const char* s = std::getenv("PROBE_SERVER_PID")) server = static_cast<pid_t>(std::atol(s));
    pid_t peer = 0;
    if (const char* s = std::getenv("PROBE_PEER_PID")) peer = static_cast<pid_t>(std::atol(s));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "display_probe: no display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (topLeftPixel(c, root) == 0x010000u) {
        std::fprintf(stderr, "display_probe: the screen already shows a picture\n");
        return 1;
    }

    pid_t pid = -1;
    const auto started = Clock::now();
    if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("display_probe: spawn");
        return 1;
    }
    double firstMs = -1;
    while (!noPicture && Clock::now() - started < std::chrono::seconds(10)) {
        if (topLeftPixel(c, root) == 0x010000u) {
            firstMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const long long cpu0 = cpuNanos(pid);
    const long long serverCpu0 = server ? cpuNanos(server) : 0;
    const long long peerCpu0 = peer ? cpuNanos(peer) : 0;
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long long cpu1 = cpuNanos(pid);
    const long long serverCpu1 = server ? cpuNanos(server) : 0;
    const long long peerCpu1 = peer ? cpuNanos(peer) : 0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const long rss = peakRssKb(pid);
    const long own = privateKb(pid);
    const auto killed = Clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const double endMs = std::chrono::duration<double, std::milli>(Clock::now() - killed).count();
    xcb_disconnect(c);
    std::printf("first_picture_ms=%.0f cpu_percent=%.3f peak_rss_kb=%ld private_kb=%ld end_ms=%.1f", firstMs,
                100.0 * static_cast<double>(cpu1 - cpu0) / 1e9 / wall, rss, own, endMs);
    if (server) std::printf(" server_cpu_percent=%.3f", 100.0 * static_cast<double>(serverCpu1 - serverCpu0) / 1e9 / wall);
    if (peer) std::printf(" peer_cpu_percent=%.3f", 100.0 * static_cast<double>(peerCpu1 - peerCpu0) / 1e9 / wall);
    std::printf("\n");
    return firstMs < 0 && !noPicture ? 1 : 0;
}
