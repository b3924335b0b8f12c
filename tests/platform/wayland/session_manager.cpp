// GNOME's session manager as far as the idle watcher asks it, for the
// end-to-end tests on mutter: owns org.gnome.SessionManager and answers
// IsInhibited as an application's hold on the idle time would make it
// answer, for MS milliseconds; then the hold goes (InhibitorRemoved) and it
// answers "not inhibited" until SIGTERM.
//
//   session_manager MS
//
// Prints "holding" once it owns the name and "released" when the hold
// went; exits 0 at SIGTERM, 1 when the bus refused it.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kName = "org.gnome.SessionManager";
constexpr const char* kPath = "/org/gnome/SessionManager";
bool holding = true;

int isInhibited(sd_bus_message* m, void*, sd_bus_error*) {
    std::uint32_t flags = 0;
    if (int r = sd_bus_message_read(m, "u", &flags); r < 0) return r;
    return sd_bus_reply_method_return(m, "b", static_cast<int>(holding && (flags & 8) != 0));
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("IsInhibited", "u", "b", isInhibited, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("InhibitorRemoved", "o", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_manager MS\n");
        return 2;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atol(argv[1]));
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    const int signals = signalfd(-1, &term, SFD_CLOEXEC);

    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0 || sd_bus_add_object_vtable(bus, nullptr, kPath, kName, kVtable, nullptr) < 0 ||
        sd_bus_request_name(bus, kName, 0) < 0) {
        std::fprintf(stderr, "session_manager: the session bus refused the name\n");
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;) {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        const auto now = std::chrono::steady_clock::now();
        if (holding && now >= until) {
            holding = false;
            sd_bus_emit_signal(bus, kPath, kName, "InhibitorRemoved", "o", "/org/gnome/SessionManager/Inhibitor1");
            std::printf("released\n");
            std::fflush(stdout);
        }
        sd_bus_flush(bus);
        pollfd fds[2] = {{sd_bus_get_fd(bus), POLLIN, 0}, {signals, POLLIN, 0}};
        const int wait =
            holding ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1
                    : -1;
        if (poll(fds, 2, wait) > 0 && (fds[1].revents & POLLIN)) break;
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
