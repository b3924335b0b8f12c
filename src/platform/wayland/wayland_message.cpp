// The message window of the Wayland backend: one xdg toplevel whose minimum
// and maximum size are its size, so that tiling compositors float it; the
// compositor places it (on sway, centred on the output in use) and gives it
// the keyboard. Its buffer has the scale of the density it was laid out at,
// so that on such an output each of its pixels is a screen pixel.

#include <xdg-shell-client-protocol.h>

#include "platform/wayland/wayland_display.h"

namespace plorvane::wayland {

namespace {

WaylandMessageWindow& messageOf(void* data) { return *static_cast<WaylandMessageWindow*>(data); }

const xdg_surface_listener kMessageSurfaceListener = {
    .configure = [](void* d, xdg_surface*, std::uint32_t serial) { messageOf(d).configured(serial); },
};

const xdg_toplevel_listener kMessageToplevelListener = {
    // The size is ours: the compositor's suggestion is not taken.
    .configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    .close = [](void* d, xdg_toplevel*) { messageOf(d).closeRequested(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

}  // namespace

WaylandMessageWindow::WaylandMessageWindow(WaylandDisplay& display, int width, int height, int scale,
                                           std::string title)
    : display_(display), width_(width), height_(height), scale_(scale), title_(std::move(title)) {
    role_.message = this;
}

WaylandMessageWindow::~WaylandMessageWindow() { close(); }

void WaylandMessageWindow::show() {
    if (surface_ || closed_) return;
    surface_ = display_.makeSurface(&role_);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.wmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &kMessageSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kMessageToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, title_.c_str());
    xdg_toplevel_set_app_id(toplevel_, "plorvane");
    xdg_toplevel_set_min_size(toplevel_, width_ / scale_, height_ / scale_);
    xdg_toplevel_set_max_size(toplevel_, width_ / scale_, height_ / scale_);
    wl_surface_set_buffer_scale(surface_, scale_);
    // The first commit, without a picture, asks for the first configure.
    wl_surface_commit(surface_);
    display_.flush();
}

void WaylandMessageWindow::refresh() {
    if (closed_ || !picture_) return;
    std::unique_ptr<ShmPicture> picture =
        ShmPicture::create(display_.shm(), *picture_, width_, height_, ShmFormat::Xrgb8888);
    if (!picture) return;  // no memory for it: the old picture stays
    if (buffer_) wl_buffer_destroy(buffer_);
    buffer_ = picture->makeBuffer(0, 0, width_, height_);
    attached_ = false;
    attach();
}

void WaylandMessageWindow::attach() {
    if (!configured_ || !buffer_ || attached_ || !surface_) return;
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
    wl_surface_commit(surface_);
    attached_ = true;
    display_.flush();
}

void WaylandMessageWindow::configured(std::uint32_t serial) {
    if (closed_) return;
    xdg_surface_ack_configure(xdgSurface_, serial);
    configured_ = true;
    if (attached_) {
        wl_surface_commit(surface_);
        display_.flush();
    } else {
        attach();
    }
}

void WaylandMessageWindow::close() {
    if (closed_) return;
    closed_ = true;
    if (surface_) {
        display_.surfaceGone(surface_);
        xdg_toplevel_destroy(toplevel_);
        xdg_surface_destroy(xdgSurface_);
        wl_surface_destroy(surface_);
    }
    if (buffer_) wl_buffer_destroy(buffer_);
    buffer_ = nullptr;
    surface_ = nullptr;
    display_.flush();
}

void WaylandMessageWindow::closeRequested() {
    if (closeRequest_ && !closed_) closeRequest_();
}

void WaylandMessageWindow::keyPressed(MessageKey key) {
    if (key_ && !closed_) key_(key);
}

void WaylandMessageWindow::buttonPressed(int x, int y) {
    if (click_ && !closed_) click_(x, y);
}

}  // namespace plorvane::wayland
