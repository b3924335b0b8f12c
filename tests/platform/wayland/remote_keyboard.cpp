// Keys for a headless mutter, through its remote desktop service on the
// session bus (org.gnome.Mutter.RemoteDesktop): a session of it, started,
// whose keyboard presses and releases KEY for each SIGUSR1 the program gets.
// Mutter's virtual keyboard lasts as long as that session, which ends with
// its caller's connection: so this program stays until SIGTERM.
//
//   remote_keyboard KEY
//     KEY: an evdev code. At its start it presses and releases Shift once,
//     which gives the seat its keyboard, and prints "ready".
//
// Exits 0 at SIGTERM, 1 when a call failed.

#include <signal.h>
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr unsigned kShift = 42;

sd_bus* bus = nullptr;
const char* session = nullptr;

bool call(const char* method, const char* types = "", unsigned key = 0, int pressed = 0) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = types[0] ? sd_bus_call_method(bus, kName, session, kSessionInterface, method, &error, nullptr, types,
                                                key, pressed)
                           : sd_bus_call_method(bus, kName, session, kSessionInterface, method, &error, nullptr, "");
    if (r < 0)
        std::fprintf(stderr, "remote_keyboard: %s: %s\n", method, error.message ? error.message : std::strerror(-r));
    sd_bus_error_free(&error);
    return r >= 0;
}

bool type(unsigned key) {
    return call("NotifyKeyboardKeycode", "ub", key, 1) && call("NotifyKeyboardKeycode", "ub", key, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: remote_keyboard KEY\n");
        return 2;
    }
    const unsigned key = static_cast<unsigned>(std::atoi(argv[1]));
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGUSR1);
    sigaddset(&wanted, SIGTERM);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);

    if (sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "remote_keyboard: no session bus\n");
        return 1;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus, kName, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                           "CreateSession", &error, &reply, "") < 0 ||
        sd_bus_message_read(reply, "o", &session) < 0) {
        std::fprintf(stderr, "remote_keyboard: CreateSession: %s\n", error.message ? error.message : "no answer");
        return 1;
    }
    if (!call("Start") || !type(kShift)) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        int signal = 0;
        sigwait(&wanted, &signal);
        if (signal == SIGTERM) break;
        if (!type(key)) return 1;
        std::printf("typed %u\n", key);
        std::fflush(stdout);
    }
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return 0;
}
