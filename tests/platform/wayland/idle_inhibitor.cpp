// An application that holds the session's idle time back, for the Wayland
// end-to-end tests: a small window (an xdg toplevel with a grey picture),
// which idle inhibitors need to be visible, and an idle inhibitor on it
// (zwp_idle_inhibit_manager_v1), as a video player makes one.
//
//   idle_inhibitor MS    holds the idle time back for MS milliseconds,
//                        then ends (and with it the inhibitor)
//
// Exits 0 when it held the inhibitor that long, 1 when the compositor lacks
// what it needs.

#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
    xdg_surface* xdgSurface = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    Client& c = *static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c.compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        c.inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

const wl_registry_listener kRegistry = {global, [](void*, wl_registry*, std::uint32_t) {}};
const xdg_wm_base_listener kWmBase = {[](void*, xdg_wm_base* b, std::uint32_t serial) { xdg_wm_base_pong(b, serial); }};
const xdg_surface_listener kXdgSurface = {[](void* data, xdg_surface* s, std::uint32_t serial) {
    Client& c = *static_cast<Client*>(data);
    xdg_surface_ack_configure(s, serial);
    wl_surface_attach(c.surface, c.buffer, 0, 0);
    wl_surface_damage(c.surface, 0, 0, 64, 64);
    wl_surface_commit(c.surface);
}};

// A 64 x 64 grey picture in shared memory.
wl_buffer* greyBuffer(wl_shm* shm) {
    const int size = 64 * 64 * 4;
    const int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    std::memset(pixels, 0x80, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, 64, 64, 64 * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    const long ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    Client c;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &c);
    wl_display_roundtrip(display);
    if (!c.compositor || !c.shm || !c.wmBase || !c.inhibitManager) {
        std::fprintf(stderr, "idle_inhibitor: the compositor lacks what it needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(c.wmBase, &kWmBase, nullptr);
    c.buffer = greyBuffer(c.shm);
    if (!c.buffer) return 1;
    c.surface = wl_compositor_create_surface(c.compositor);
    c.xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, c.surface);
    xdg_surface_add_listener(c.xdgSurface, &kXdgSurface, &c);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(c.xdgSurface);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(c.inhibitManager, c.surface);
    wl_surface_commit(c.surface);
    // Served until the time is up: the compositor's pings are answered.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        wl_display_flush(display);
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) > 0 && wl_display_dispatch(display) < 0)
            return 1;
    }
    zwp_idle_inhibitor_v1_destroy(inhibitor);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
