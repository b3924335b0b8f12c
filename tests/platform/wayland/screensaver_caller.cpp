// An application that holds the screensaver back on the session bus, for
// the end-to-end tests of the idle watcher: org.freedesktop.ScreenSaver's
// Inhibit, as browsers and video players call it.
//
//   screensaver_caller MS [uninhibit]
//     holds for MS milliseconds, then lets go by UnInhibit, or (without
//     the word) by leaving the bus
//
// Exits 0 when the calls were answered, 1 otherwise.

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    const long ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const bool uninhibit = argc > 2 && std::strcmp(argv[2], "uninhibit") == 0;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        std::fprintf(stderr, "screensaver_caller: no session bus\n");
        return 1;
    }
    constexpr const char* kName = "org.freedesktop.ScreenSaver";
    constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::uint32_t cookie = 0;
    if (sd_bus_call_method(bus, kName, kPath, kName, "Inhibit", &error, &reply, "ss", "plorvane tests", "a video") < 0 ||
        sd_bus_message_read(reply, "u", &cookie) < 0) {
        std::fprintf(stderr, "screensaver_caller: Inhibit: %s\n", error.message ? error.message : "no answer");
        return 1;
    }
    sd_bus_message_unref(reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (uninhibit && sd_bus_call_method(bus, kName, kPath, kName, "UnInhibit", &error, nullptr, "u", cookie) < 0) {
        std::fprintf(stderr, "screensaver_caller: UnInhibit: %s\n", error.message ? error.message : "no answer");
        return 1;
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}
