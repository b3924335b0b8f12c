// A mouse for the Wayland end-to-end tests: a virtual pointer of a wlroots
// compositor (zwlr_virtual_pointer_manager_v1, which sway offers), driven by
// the steps on the command line, run in the compositor's session.
//
//   virtual_pointer STEP...
//     move X Y      the pointer to (X, Y) of the layout (given with `extent`)
//     extent W H    the size of the layout that `move` places in (default
//                   1024 x 768)
//     click         a press and a release of the left button
//     wheel         one notch of the wheel
//     wait MS       a pause
//
// The pointer appears when the program starts and goes when it ends: a test
// that wants the pointer to stay for a while ends with a `wait`. Exits 0
// when every step was sent, 1 when the compositor lacks the protocol.
//
// The protocol's two interfaces are declared here from its documentation
// (no generated glue for it: its XML is not in wayland-protocols).

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Defined below; the manager's request names it.
extern const wl_interface kPointerInterface;

const wl_interface* const kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
const wl_interface* const kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};

const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", const_cast<const wl_interface**>(kCreateTypes)},
    {"destroy", "", const_cast<const wl_interface**>(kNoTypes)},
};
const wl_interface kManagerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

// The requests of a virtual pointer, by opcode.
enum PointerRequest : std::uint32_t { Motion, MotionAbsolute, Button, Axis, Frame, AxisSource, AxisStop, AxisDiscrete, Destroy };
const wl_message kPointerRequests[] = {
    {"motion", "uff", const_cast<const wl_interface**>(kNoTypes)},
    {"motion_absolute", "uuuuu", const_cast<const wl_interface**>(kNoTypes)},
    {"button", "uuu", const_cast<const wl_interface**>(kNoTypes)},
    {"axis", "uuf", const_cast<const wl_interface**>(kNoTypes)},
    {"frame", "", const_cast<const wl_interface**>(kNoTypes)},
    {"axis_source", "u", const_cast<const wl_interface**>(kNoTypes)},
    {"axis_stop", "uu", const_cast<const wl_interface**>(kNoTypes)},
    {"axis_discrete", "uufi", const_cast<const wl_interface**>(kNoTypes)},
    {"destroy", "", const_cast<const wl_interface**>(kNoTypes)},
};

const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    if (std::strcmp(interface, "wl_seat") == 0 && !g.seat)
        g.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, kManagerInterface.name) == 0 && !g.manager)
        g.manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}

void globalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

std::uint32_t millis() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(display);
    if (!g.manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_constructor(g.manager, 0, &kPointerInterface, g.seat, nullptr);
    wl_display_roundtrip(display);

    std::uint32_t width = 1024, height = 768;
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const auto number = [&] { return i + 1 < argc ? std::strtoul(argv[++i], nullptr, 10) : 0ul; };
        if (step == "extent") {
            width = static_cast<std::uint32_t>(number());
            height = static_cast<std::uint32_t>(number());
        } else if (step == "move") {
            const auto x = static_cast<std::uint32_t>(number());
            const auto y = static_cast<std::uint32_t>(number());
            wl_proxy_marshal(pointer, MotionAbsolute, millis(), x, y, width, height);
            wl_proxy_marshal(pointer, Frame);
        } else if (step == "click") {
            constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT of the kernel's input codes
            wl_proxy_marshal(pointer, Button, millis(), kLeftButton, 1u);
            wl_proxy_marshal(pointer, Frame);
            wl_proxy_marshal(pointer, Button, millis(), kLeftButton, 0u);
            wl_proxy_marshal(pointer, Frame);
        } else if (step == "wheel") {
            wl_proxy_marshal(pointer, Axis, millis(), 0u, wl_fixed_from_int(15));
            wl_proxy_marshal(pointer, Frame);
        } else if (step == "wait") {
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(number()));
        } else {
            std::fprintf(stderr, "virtual_pointer: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    wl_display_roundtrip(display);
    wl_proxy_marshal(pointer, Destroy);
    wl_proxy_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
