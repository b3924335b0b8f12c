// Keys and the mouse for the end-to-end tests on KWin, which offers no
// virtual keyboard: a client of KWin's fake input (org_kde_kwin_fake_input,
// offered to any client when KWin runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), run in KWin's session.
//
//   fake_input STEP...
//     key CODE      a press and, 100 ms later, a release of the key with
//                   this evdev code (30 is A, 57 the space bar)
//     move DX DY    the pointer moved by (DX, DY)
//     click         a press and a release of the left button
//     wait MS       a pause
//
// Exits 0 when every step was sent and KWin took them, 1 when KWin does not
// offer the protocol (or too old a version of it for keys), 2 on a wrong
// step.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "fake-input-client-protocol.h"

namespace {

struct Globals {
    org_kde_kwin_fake_input* input = nullptr;
    std::uint32_t version = 0;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        g->version = std::min<std::uint32_t>(version, 4);
        g->input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, g->version));
    }
}

void globalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

void pause(wl_display* display, int ms) {
    wl_display_roundtrip(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "fake_input: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    wl_display_roundtrip(display);
    if (!g.input) {
        std::fprintf(stderr, "fake_input: the compositor offers no org_kde_kwin_fake_input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(g.input, "plorvane tests", "keys and the mouse of the end-to-end tests");
    wl_display_roundtrip(display);

    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        auto arg = [&](int k) -> const char* {
            if (i + k >= argc) {
                std::fprintf(stderr, "fake_input: %s lacks an argument\n", step.c_str());
                std::exit(2);
            }
            return argv[i + k];
        };
        if (step == "key") {
            if (g.version < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION) {
                std::fprintf(stderr, "fake_input: version %u of the protocol has no keys\n", g.version);
                return 1;
            }
            const auto code = static_cast<std::uint32_t>(std::atoi(arg(1)));
            org_kde_kwin_fake_input_keyboard_key(g.input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            pause(display, 100);
            org_kde_kwin_fake_input_keyboard_key(g.input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
            i += 1;
        } else if (step == "move") {
            org_kde_kwin_fake_input_pointer_motion(g.input, wl_fixed_from_int(std::atoi(arg(1))),
                                                   wl_fixed_from_int(std::atoi(arg(2))));
            i += 2;
        } else if (step == "click") {
            org_kde_kwin_fake_input_button(g.input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            pause(display, 50);
            org_kde_kwin_fake_input_button(g.input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (step == "wait") {
            pause(display, std::atoi(arg(1)));
            i += 1;
        } else {
            std::fprintf(stderr, "fake_input: unknown step %s\n", step.c_str());
            return 2;
        }
    }
    // Every request reached KWin (a protocol error ends the connection).
    const bool ok = wl_display_roundtrip(display) >= 0;
    org_kde_kwin_fake_input_destroy(g.input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return ok ? 0 : 1;
}
