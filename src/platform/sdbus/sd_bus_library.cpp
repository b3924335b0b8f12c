/*
 * Loads libsystemd once per process and resolves every sd-bus call into one static SdBus. The
 * result, the table or null, is kept in a function-local static, so later calls return it at once
 * and a failure is never retried.
 */
#include "platform/sdbus/sd_bus_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace plorvane::sdbus {

const SdBus* loadSdBus() {
    static const SdBus* const loaded = []() -> const SdBus* {
        // RTLD_NOW resolves the library's symbols at once, and RTLD_LOCAL keeps them out of the
        // program's global namespace.
        void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static SdBus calls;
        bool all = true;
        // Every lookup is still made after one fails; `all` ends false if any symbol is missing.
        const auto load = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
            all = all && call;
        };
        load(calls.open_user, "sd_bus_open_user");
        load(calls.add_object_vtable, "sd_bus_add_object_vtable");
        load(calls.request_name, "sd_bus_request_name");
        load(calls.get_fd, "sd_bus_get_fd");
        load(calls.process, "sd_bus_process");
        load(calls.flush, "sd_bus_flush");
        load(calls.flush_close_unref, "sd_bus_flush_close_unref");
        load(calls.slot_unref, "sd_bus_slot_unref");
        load(calls.message_read, "sd_bus_message_read");
        load(calls.message_unref, "sd_bus_message_unref");
        load(calls.reply_method_return, "sd_bus_reply_method_return");
        load(calls.track_new, "sd_bus_track_new");
        load(calls.track_add_sender, "sd_bus_track_add_sender");
        load(calls.track_unref, "sd_bus_track_unref");
        load(calls.call_method, "sd_bus_call_method");
        load(calls.match_signal, "sd_bus_match_signal");
        load(calls.error_free, "sd_bus_error_free");
        // The vtable format is an object rather than a function, so it is looked up outside `load`
        // with its own cast.
        calls.vtableFormat = static_cast<const unsigned*>(::dlsym(library, "sd_bus_object_vtable_format"));
        all = all && calls.vtableFormat;
        // A table with any missing call is refused as a whole, so sd() never hands out a null
        // entry.
        return all ? &calls : nullptr;
    }();
    return loaded;
}

}  // namespace plorvane::sdbus
