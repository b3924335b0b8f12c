// Programs of a session that use org.freedesktop.ScreenSaver on the session
// bus, for the end-to-end tests of the idle watcher.
//
//   screensaver_caller MS [uninhibit]
//     an application that holds the screensaver back (Inhibit, as browsers
//     and video players call it) for MS milliseconds, then lets go by
//     UnInhibit, or (without the word) by leaving the bus
//   screensaver_caller own MS
//     a desktop's own service: takes the name (letting another program
//     replace it, as a session's services often do) before anything else
//     runs, holds it for MS milliseconds and checks it still has it
//   screensaver_caller owned MS
//     waits up to MS milliseconds for a program to own the name
//
// Exits 0 when the calls were answered (and the name was kept), 1
// otherwise.

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

int fail(const char* what, const sd_bus_error& error, int r) {
    std::fprintf(stderr, "screensaver_caller: %s: %s\n", what, error.message ? error.message : std::strerror(-r));
    return 1;
}

// Serves the bus (answering its pings and name changes) for `ms`.
void serve(sd_bus* bus, long ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        sd_bus_wait(bus, static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
    }
}

int own(sd_bus* bus, long ms) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (int r = sd_bus_request_name(bus, kName, SD_BUS_NAME_ALLOW_REPLACEMENT); r < 0) return fail("RequestName", error, r);
    serve(bus, ms);
    sd_bus_message* reply = nullptr;
    const char* owner = nullptr;
    const char* self = nullptr;
    if (int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "GetNameOwner", &error, &reply, "s", kName);
        r < 0 || sd_bus_message_read(reply, "s", &owner) < 0 || sd_bus_get_unique_name(bus, &self) < 0)
        return fail("GetNameOwner", error, r);
    const bool kept = std::string(owner) == self;
    if (!kept) std::fprintf(stderr, "screensaver_caller: %s took the name from %s\n", owner, self);
    sd_bus_message_unref(reply);
    return kept ? 0 : 1;
}

int waitForOwner(sd_bus* bus, long ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int owned = 0;
        if (int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "NameHasOwner", &error, &reply, "s", kName);
            r < 0 || sd_bus_message_read(reply, "b", &owned) < 0)
            return fail("NameHasOwner", error, r);
        sd_bus_message_unref(reply);
        if (owned) return 0;
        if (std::chrono::steady_clock::now() >= until) {
            std::fprintf(stderr, "screensaver_caller: nobody took %s\n", kName);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int hold(sd_bus* bus, long ms, bool uninhibit) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::uint32_t cookie = 0;
    if (int r = sd_bus_call_method(bus, kName, kPath, kName, "Inhibit", &error, &reply, "ss", "plorvane tests",
                                   "a video");
        r < 0 || sd_bus_message_read(reply, "u", &cookie) < 0)
        return fail("Inhibit", error, r);
    sd_bus_message_unref(reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (int r = uninhibit ? sd_bus_call_method(bus, kName, kPath, kName, "UnInhibit", &error, nullptr, "u", cookie) : 0;
        r < 0)
        return fail("UnInhibit", error, r);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool named = mode == "own" || mode == "owned";
    const int at = named ? 2 : 1;
    const long ms = argc > at ? std::strtol(argv[at], nullptr, 10) : 1000;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "screensaver_caller: no session bus\n");
        return 1;
    }
    const int status = mode == "own"     ? own(bus, ms)
                       : mode == "owned" ? waitForOwner(bus, ms)
                                         : hold(bus, ms, argc > 2 && std::strcmp(argv[2], "uninhibit") == 0);
    sd_bus_flush_close_unref(bus);
    return status;
}
