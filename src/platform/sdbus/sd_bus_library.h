#pragma once
// libsystemd's sd-bus, loaded when the idle watcher uses the session bus
// rather than with the program: every other mode would otherwise map it and
// the libraries it needs (compression, cryptography) for nothing. These are
// the calls used.

#include <systemd/sd-bus.h>

namespace plorvane::sdbus {

struct SdBus {
    decltype(&::sd_bus_open_user) open_user;
    decltype(&::sd_bus_add_object_vtable) add_object_vtable;
    decltype(&::sd_bus_request_name) request_name;
    decltype(&::sd_bus_get_fd) get_fd;
    decltype(&::sd_bus_process) process;
    decltype(&::sd_bus_flush) flush;
    decltype(&::sd_bus_flush_close_unref) flush_close_unref;
    decltype(&::sd_bus_slot_unref) slot_unref;
    decltype(&::sd_bus_message_read) message_read;
    decltype(&::sd_bus_message_unref) message_unref;
    decltype(&::sd_bus_reply_method_return) reply_method_return;
    decltype(&::sd_bus_track_new) track_new;
    decltype(&::sd_bus_track_add_sender) track_add_sender;
    decltype(&::sd_bus_track_unref) track_unref;
    decltype(&::sd_bus_call_method) call_method;
    decltype(&::sd_bus_match_signal) match_signal;
    decltype(&::sd_bus_error_free) error_free;
    // What the library checks a vtable's layout against.
    const unsigned* vtableFormat;
};

// The library's calls, or null when it is not there.
const SdBus* loadSdBus();

// The loaded library; only called once loadSdBus() gave it.
inline const SdBus& sd() { return *loadSdBus(); }

}  // namespace plorvane::sdbus
