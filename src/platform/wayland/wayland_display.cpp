// The connection, its globals and outputs, and its event loop. Every
// protocol object has a static listener table; each entry is a line that
// hands the event to the display or a form.

#include "platform/wayland/wayland_display.h"

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/wayland/wayland_platform.h"

namespace plorvane {

namespace wayland {

namespace {

// The versions this backend speaks, at most.
constexpr std::uint32_t kCompositorVersion = 4;  // damage_buffer
constexpr std::uint32_t kOutputVersion = 3;      // done, scale
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kWmBaseVersion = 2;
constexpr std::uint32_t kXdgOutputVersion = 3;
constexpr std::uint32_t kLayerShellVersion = 4;
// A message window larger than this is no message window.
constexpr int kLargestMessage = 4096;

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

WaylandDisplay& displayOf(void* data) { return *static_cast<WaylandDisplay*>(data); }
Output& outputOf(void* data) { return *static_cast<Output*>(data); }

// ---- Listener tables ----

const wl_registry_listener kRegistryListener = {
    .global = [](void* d, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t version) {
        displayOf(d).globalAdded(r, name, interface, version);
    },
    .global_remove = [](void* d, wl_registry*, std::uint32_t name) { displayOf(d).globalRemoved(name); },
};

const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_output_listener kOutputListener = {
    .geometry = [](void* d, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                   const char*, const char*, std::int32_t transform) {
        outputOf(d).x = x;
        outputOf(d).y = y;
        outputOf(d).transform = transform;
    },
    .mode = [](void* d, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        outputOf(d).modeWidth = width;
        outputOf(d).modeHeight = height;
    },
    // What the output told since the last done is whole (with xdg-output 3,
    // its logical place too).
    .done = [](void* d, wl_output*) { outputOf(d).display->outputDone(outputOf(d)); },
    .scale = [](void* d, wl_output*, std::int32_t factor) { outputOf(d).scale = std::max(factor, 1); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = [](void* d, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        outputOf(d).logicalX = x;
        outputOf(d).logicalY = y;
    },
    .logical_size = [](void* d, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        outputOf(d).logicalWidth = width;
        outputOf(d).logicalHeight = height;
    },
    // Before xdg-output 3 its own done ends its part of the news.
    .done = [](void* d, zxdg_output_v1*) { outputOf(d).display->outputDone(outputOf(d)); },
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

}  // namespace

std::optional<Output::Rect> Output::logical() const {
    if (logicalX && logicalY && logicalWidth && logicalHeight && *logicalWidth > 0 && *logicalHeight > 0)
        return Rect{*logicalX, *logicalY, *logicalWidth, *logicalHeight};
    // Without xdg-output: the mode in logical units at the output's scale
    // (turned a quarter, it stands on its side), where wl_output places it.
    if (modeWidth > 0 && modeHeight > 0) {
        const bool turned = transform % 2 == 1;  // 90, 270 and their flipped forms
        const std::int32_t w = turned ? modeHeight : modeWidth;
        const std::int32_t h = turned ? modeWidth : modeHeight;
        return Rect{x, y, w / scale, h / scale};
    }
    return std::nullopt;
}

int Output::scale120(bool fractional) const {
    if (!fractional) return 120 * scale;
    if (preferredScale) return *preferredScale;
    // Until a surface is told: the output's pixels over its logical size.
    if (logicalWidth && *logicalWidth > 0 && modeWidth > 0 && modeHeight > 0) {
        const bool turned = transform % 2 == 1;
        const double pixels = turned ? modeHeight : modeWidth;
        return std::max(1, static_cast<int>(std::lround(120.0 * pixels / *logicalWidth)));
    }
    return 120 * scale;
}

// ---- The connection ----

WaylandDisplay::WaylandDisplay(wl_display* display, WaylandShell shell)
    : display_(display), shell_(shell), pump_(std::make_unique<ConnectionPump>(display, loop_)) {}

WaylandDisplay::~WaylandDisplay() {
    if (keymapFd_ >= 0) ::close(keymapFd_);
    pump_.reset();
    loop_.setEndRequestHandler(nullptr);
    // The compositor takes down whatever objects are left with the
    // connection.
    wl_display_disconnect(display_);
}

bool WaylandDisplay::start(std::string* why) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals; then what they tell at once (the outputs, the seat's
    // capabilities); then the outputs' logical places.
    if (wl_display_roundtrip(display_) < 0) return false;
    if (!compositor_ || !subcompositor_ || !shm_ || !wmBase_) {
        if (why) *why = "the Wayland compositor lacks wl_compositor, wl_subcompositor, wl_shm or xdg_wm_base";
        return false;
    }
    if (shell_ == WaylandShell::Layer && !layerShell_) {
        if (why) *why = "the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)";
        return false;
    }
    if (wl_display_roundtrip(display_) < 0) return false;
    if (outputManager_ && wl_display_roundtrip(display_) < 0) return false;
    // What the round trips told is all there is to know for now.
    for (const auto& o : outputs_) o->ready = true;
    return true;
}

void WaylandDisplay::globalAdded(wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
    const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface) && !compositor_) {
        if (version < kCompositorVersion) return;
        compositor_ = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
    } else if (is(wl_subcompositor_interface) && !subcompositor_) {
        subcompositor_ = bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (is(wl_shm_interface) && !shm_) {
        shm_ = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is(xdg_wm_base_interface) && !wmBase_) {
        wmBase_ = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, kWmBaseVersion);
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    } else if (is(zxdg_output_manager_v1_interface) && !outputManager_) {
        outputManager_ =
            bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
        for (const auto& o : outputs_) bindXdgOutput(*o);
    } else if (is(wp_viewporter_interface) && !viewporter_) {
        viewporter_ = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (is(wp_fractional_scale_manager_v1_interface) && !fractionalScales_) {
        fractionalScales_ = bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                 &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is(zwlr_layer_shell_v1_interface) && !layerShell_) {
        layerShell_ =
            bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
    } else if (is(wl_seat_interface) && !seat_) {
        seat_ = bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
        seatVersion_ = std::min(version, kSeatVersion);
        listenToSeat();
    } else if (is(wl_output_interface)) {
        if (version < 2) return;  // no scale, no done
        auto o = std::make_unique<Output>();
        o->display = this;
        o->name = name;
        o->version = std::min(version, kOutputVersion);
        o->output = bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        if (outputManager_) bindXdgOutput(*o);
        // Counted once its first done event says all it has to say.
        outputs_.push_back(std::move(o));
    }
}

void WaylandDisplay::bindXdgOutput(Output& output) {
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void WaylandDisplay::globalRemoved(std::uint32_t name) {
    // An output unplugged or switched off during the run: its surfaces go
    // now, and the forms lay themselves out over the outputs left.
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->name == name; });
    if (it == outputs_.end()) return;
    for (WaylandForm* f : std::vector<WaylandForm*>(forms_)) f->outputGone(**it);
    Output& o = **it;
    if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
    if (o.version >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(o.output);
    else
        wl_output_destroy(o.output);
    outputs_.erase(it);
    scheduleRelayout();
}

void WaylandDisplay::outputDone(Output& output) {
    output.ready = true;
    scheduleRelayout();
}

void WaylandDisplay::preferredScale(Output& output, int scale120) {
    if (scale120 <= 0 || output.preferredScale == scale120) return;
    output.preferredScale = scale120;
    scheduleRelayout();
}

void WaylandDisplay::scheduleRelayout() {
    if (relayoutDue_ || forms_.empty()) return;
    relayoutDue_ = true;
    // A task, so that every event read with this one is in first.
    loop_.callAt(loop_.now(), [this] {
        relayoutDue_ = false;
        for (WaylandForm* f : std::vector<WaylandForm*>(forms_)) f->relayout();
        flush();
    });
}

std::vector<Output*> WaylandDisplay::shownOutputs() const {
    std::vector<Output*> shown;
    for (const auto& o : outputs_)
        if (o->ready && o->logical()) shown.push_back(o.get());
    return shown;
}

bool WaylandDisplay::hasOutput(std::uint32_t name) const {
    return std::any_of(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->name == name; });
}

// ---- The event loop ----

void WaylandDisplay::flush() { pump_->flush(); }

// ---- Forms ----

std::unique_ptr<FormWindow> WaylandDisplay::createFullScreenForm() {
    auto form = std::make_unique<WaylandForm>(*this, FormKind::FullScreen, usesLayerShell());
    // No output with a known place, or a drawing area beyond what a surface
    // holds: no form.
    if (form->empty()) return nullptr;
    return form;
}

std::unique_ptr<FormWindow> WaylandDisplay::createFormInside(NativeWindowId host) {
    if (host != kBackgroundWindow || !usesLayerShell()) return nullptr;
    auto form = std::make_unique<WaylandForm>(*this, FormKind::Background, true);
    if (form->empty()) return nullptr;
    return form;
}

std::unique_ptr<MessageWindow> WaylandDisplay::createMessageWindow(int width, int height, const std::string& title) {
    if (width <= 0 || height <= 0 || width > kLargestMessage || height > kLargestMessage) return nullptr;
    // Its pixels are the screen's at the scale its density was told at; a
    // size that does not divide by it goes one buffer pixel a unit (the
    // compositor enlarges it).
    int scale = largestScale();
    if (width % scale != 0 || height % scale != 0) scale = 1;
    return std::make_unique<WaylandMessageWindow>(*this, width, height, scale, title);
}

int WaylandDisplay::largestScale() const {
    int largest = 1;
    for (const Output* o : shownOutputs()) largest = std::max(largest, static_cast<int>(o->scale));
    return largest;
}

wl_surface* WaylandDisplay::makeSurface(SurfaceRole* role) {
    wl_surface* surface = wl_compositor_create_surface(compositor_);
    wl_surface_set_user_data(surface, role);
    return surface;
}

// ---- The pointer ----

int WaylandDisplay::showCursor(bool show) { return cursor_.change(show); }

void WaylandDisplay::applyCursor() {
    // Hidden: the pointer gets no image over our surfaces. Shown: a client
    // can only give it an image of its own, and this one has none; the
    // compositor's own comes back when the pointer leaves our surfaces, and
    // when they go at the end of the run.
    if (cursor_.hidden() && pointer_ && pointerSurface_) wl_pointer_set_cursor(pointer_, pointerSerial_, nullptr, 0, 0);
}

}  // namespace wayland

std::unique_ptr<DisplayPlatform> openWaylandDisplay(std::string* why, WaylandShell shell) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    auto platform = std::make_unique<wayland::WaylandDisplay>(display, shell);
    if (!platform->start(why)) return nullptr;
    return platform;
}

}  // namespace plorvane
