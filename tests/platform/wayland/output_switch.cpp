// Turns an output of KWin off or on during an end-to-end test, as a user
// does in the display settings or by unplugging a monitor: a client of
// KWin's output management (kde_output_management_v2 with the
// kde_output_device_v2 of each output), run in KWin's session.
//
//   output_switch NAME on|off
//
// Exits 0 when KWin applied the change, 1 when it refused it or offers no
// such output, 2 on wrong arguments.

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

namespace {

// One output device announced by the compositor. Its name stays empty until the device's name
// event arrives, which needs a second roundtrip after binding.
struct Device {
    kde_output_device_v2* device = nullptr;
    std::string name;
};

// Each device sits behind a unique_ptr, so the Device pointer handed to its listener stays valid
// while the vector grows and reallocates.
struct Globals {
    kde_output_management_v2* management = nullptr;
    std::vector<std::unique_ptr<Device>> devices;
};

// Starts as Waiting; only the configuration's applied or failed event moves it on, and main
// dispatches until then.
enum class Outcome { Waiting, Applied, Failed };

// Only the name event is kept. Every other entry still gets an empty handler because libwayland
// calls the listener's entry for each event the device sends.
const kde_output_device_v2_listener kDeviceListener = {
    .geometry = [](void*, kde_output_device_v2*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {},
    .current_mode = [](void*, kde_output_device_v2*, kde_output_device_mode_v2*) {},
    .mode = [](void*, kde_output_device_v2*, kde_output_device_mode_v2*) {},
    .done = [](void*, kde_output_device_v2*) {},
    .scale = [](void*, kde_output_device_v2*, wl_fixed_t) {},
    .edid = [](void*, kde_output_device_v2*, const char*) {},
    .enabled = [](void*, kde_output_device_v2*, int32_t) {},
    .uuid = [](void*, kde_output_device_v2*, const char*) {},
    .serial_number = [](void*, kde_output_device_v2*, const char*) {},
    .eisa_id = [](void*, kde_output_device_v2*, const char*) {},
    .capabilities = [](void*, kde_output_device_v2*, uint32_t) {},
    .overscan = [](void*, kde_output_device_v2*, uint32_t) {},
    .vrr_policy = [](void*, kde_output_device_v2*, uint32_t) {},
    .rgb_range = [](void*, kde_output_device_v2*, uint32_t) {},
    .name = [](void* d, kde_output_device_v2*, const char* name) { static_cast<Device*>(d)->name = name; },
};

// Its data is the Outcome local to main, registered at the add_listener call below.
const kde_output_configuration_v2_listener kConfigurationListener = {
    .applied = [](void* d, kde_output_configuration_v2*) { *static_cast<Outcome*>(d) = Outcome::Applied; },
    .failed = [](void* d, kde_output_configuration_v2*) { *static_cast<Outcome*>(d) = Outcome::Failed; },
};

// The management global is bound at version 1. A device is bound at version 2, and only when the
// compositor offers at least that. Older devices are never added, so they cannot be matched by
// name.
void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        g->management = static_cast<kde_output_management_v2*>(
            wl_registry_bind(registry, name, &kde_output_management_v2_interface, 1));
    } else if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= 2) {
        // Added before binding so that d.get() can serve as listener data straight away.
        auto& d = g->devices.emplace_back(std::make_unique<Device>());
        d->device = static_cast<kde_output_device_v2*>(wl_registry_bind(registry, name, &kde_output_device_v2_interface, 2));
        kde_output_device_v2_add_listener(d->device, &kDeviceListener, d.get());
    }
}

// Removed globals are ignored.
void globalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "on") != 0 && std::strcmp(argv[2], "off") != 0)) {
        std::fprintf(stderr, "usage: output_switch NAME on|off\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "output_switch: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    // The first roundtrip delivers the globals and runs the binds in global().
    wl_display_roundtrip(display);
    // The second roundtrip delivers the events of the devices just bound, among them their names,
    // which the search below needs.
    wl_display_roundtrip(display);  // the devices' names
    // Exact, case-sensitive match on the name; the first device announced with that name wins.
    const auto it = std::find_if(g.devices.begin(), g.devices.end(), [&](const auto& d) { return d->name == argv[1]; });
    if (!g.management || it == g.devices.end()) {
        std::fprintf(stderr, "output_switch: no output management, or no output %s among %zu\n", argv[1],
                     g.devices.size());
        return 1;
    }
    Outcome outcome = Outcome::Waiting;
    kde_output_configuration_v2* configuration = kde_output_management_v2_create_configuration(g.management);
    kde_output_configuration_v2_add_listener(configuration, &kConfigurationListener, &outcome);
    // Only this one device's enabled state is in the configuration; KWin answers the whole
    // configuration with one applied or failed event.
    kde_output_configuration_v2_enable(configuration, (*it)->device, std::strcmp(argv[2], "on") == 0 ? 1 : 0);
    kde_output_configuration_v2_apply(configuration);
    // Stops on either event, or when dispatch fails (for example a lost connection). In that case
    // outcome stays Waiting and the program exits 1.
    while (outcome == Outcome::Waiting && wl_display_dispatch(display) >= 0) {
    }
    if (outcome != Outcome::Applied) std::fprintf(stderr, "output_switch: KWin did not apply the change\n");
    wl_display_disconnect(display);
    return outcome == Outcome::Applied ? 0 : 1;
}
