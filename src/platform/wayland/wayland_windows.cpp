// The forms and picture windows of the Wayland backend. A form is a
// full-screen xdg toplevel on every output, each showing its output's part
// of the form's picture; a picture window is a subsurface on each of those
// toplevels, placed with set_position, so that a move of the sprite sends a
// position and a commit, never a picture. The moves are paced by the
// compositor's frame callbacks: a move that comes before the last one was
// shown waits for it, and only the newest place is sent.

#include <xdg-shell-client-protocol.h>

#include <algorithm>

#include "platform/wayland/wayland_display.h"

namespace plorvane::wayland {

// ---- WaylandForm ----

namespace {

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = [](void* d, xdg_surface*, std::uint32_t serial) {
        auto* role = static_cast<SurfaceRole*>(d);
        role->form->configured(role->view, serial);
    },
};

const xdg_toplevel_listener kToplevelListener = {
    // The compositor says the size; a full-screen form keeps its output's.
    .configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    .close = [](void* d, xdg_toplevel*) { static_cast<SurfaceRole*>(d)->form->closeRequested(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wl_callback_listener kFrameListener = {
    .done = [](void* d, wl_callback*, std::uint32_t) {
        auto* role = static_cast<SurfaceRole*>(d);
        role->form->frameDone(role->view);
    },
};

}  // namespace

WaylandForm::WaylandForm(WaylandDisplay& display, const std::vector<Output*>& outputs, std::int32_t originX,
                         std::int32_t originY, int width, int height, int scale)
    : display_(display), width_(width), height_(height), scale_(scale) {
    // The views hold the roles that the surfaces point to: made once, never
    // moved.
    views_.resize(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        View& v = views_[i];
        const Output::Rect r = *outputs[i]->logical();
        v.form = this;
        v.index = i;
        v.output = outputs[i];
        v.left = (r.x - originX) * scale;
        v.top = (r.y - originY) * scale;
        v.width = r.width * scale;
        v.height = r.height * scale;
        v.role = SurfaceRole{this, nullptr, i};
    }
}

WaylandForm::~WaylandForm() {
    close();
    for (View& v : views_)
        if (v.buffer) wl_buffer_destroy(v.buffer);
}

std::unique_ptr<PictureWindow> WaylandForm::createPictureWindow() {
    auto picture = std::make_unique<WaylandPictureWindow>(*this);
    if (shown_ && !closed_)
        for (std::size_t i = 0; i < views_.size(); ++i) picture->addView(i);
    return picture;
}

void WaylandForm::show() {
    if (shown_ || closed_) return;
    shown_ = true;
    for (View& v : views_) {
        v.surface = display_.makeSurface(&v.role);
        wl_surface_set_buffer_scale(v.surface, scale_);
        v.xdgSurface = xdg_wm_base_get_xdg_surface(display_.wmBase(), v.surface);
        xdg_surface_add_listener(v.xdgSurface, &kXdgSurfaceListener, &v.role);
        v.toplevel = xdg_surface_get_toplevel(v.xdgSurface);
        xdg_toplevel_add_listener(v.toplevel, &kToplevelListener, &v.role);
        xdg_toplevel_set_title(v.toplevel, "Screen Saver Main Form");
        xdg_toplevel_set_app_id(v.toplevel, "plorvane");
        xdg_toplevel_set_fullscreen(v.toplevel, v.output->output);
        // The window is the output's part of the form: a sprite reaching
        // past its edge (on its way to the next output) does not make it
        // larger.
        xdg_surface_set_window_geometry(v.xdgSurface, 0, 0, v.width / scale_, v.height / scale_);
        for (WaylandPictureWindow* p : pictures_) p->addView(v.index);
        // The first commit, without a picture, asks for the first configure.
        wl_surface_commit(v.surface);
    }
    display_.flush();
}

void WaylandForm::close() {
    if (closed_) return;
    closed_ = true;
    if (!shown_) return;
    for (WaylandPictureWindow* p : pictures_) p->setVisible(false);
    for (View& v : views_) {
        if (v.frame) wl_callback_destroy(v.frame);
        v.frame = nullptr;
        display_.surfaceGone(v.surface);
        xdg_toplevel_destroy(v.toplevel);
        xdg_surface_destroy(v.xdgSurface);
        wl_surface_destroy(v.surface);
        v.toplevel = nullptr;
        v.xdgSurface = nullptr;
        v.surface = nullptr;
    }
    display_.flush();
}

void WaylandForm::refresh() {
    if (!surface_ || closed_) return;
    std::unique_ptr<ShmPicture> picture =
        ShmPicture::create(display_.shm(), *surface_, width_, height_, ShmFormat::Xrgb8888);
    if (!picture) return;  // no memory for it: the old picture stays
    for (View& v : views_) {
        // The old picture's buffer may go at once: its memory is never
        // written again, and the compositor keeps what it still shows.
        if (v.buffer) wl_buffer_destroy(v.buffer);
        v.buffer = picture->makeBuffer(v.left, v.top, v.width, v.height);
        v.attached = false;
        attach(v.index);
    }
    display_.flush();
}

void WaylandForm::attach(std::size_t view) {
    View& v = views_[view];
    if (!v.configured || !v.buffer || v.attached || !v.surface) return;
    wl_surface_attach(v.surface, v.buffer, 0, 0);
    wl_surface_damage_buffer(v.surface, 0, 0, v.width, v.height);
    v.attached = true;
    commit(view);
}

void WaylandForm::configured(std::size_t view, std::uint32_t serial) {
    View& v = views_[view];
    if (!v.xdgSurface) return;
    xdg_surface_ack_configure(v.xdgSurface, serial);
    v.configured = true;
    if (!v.attached)
        attach(view);
    else
        commit(view);
}

void WaylandForm::update(std::size_t view, bool paced) {
    View& v = views_[view];
    if (!v.configured || !v.surface) return;
    if (paced && v.frame) {
        v.dirty = true;
        return;
    }
    commit(view, paced);
}

void WaylandForm::updateAll(bool paced) {
    for (std::size_t i = 0; i < views_.size(); ++i) update(i, paced);
    display_.flush();
}

void WaylandForm::commit(std::size_t view, bool onlyMoves) {
    View& v = views_[view];
    // A first picture still to come: the toplevel would show nothing.
    if (!v.configured || !v.attached) return;
    v.dirty = false;
    bool moved = false;
    for (WaylandPictureWindow* p : pictures_) moved = p->place(view) || moved;
    // A commit that changes nothing on the screen would get its frame
    // callback only with the next change, and hold back every move till then.
    if (onlyMoves && !moved) return;
    if (!v.frame) {
        v.frame = wl_surface_frame(v.surface);
        wl_callback_add_listener(v.frame, &kFrameListener, &v.role);
    }
    wl_surface_commit(v.surface);
}

void WaylandForm::frameDone(std::size_t view) {
    View& v = views_[view];
    if (v.frame) wl_callback_destroy(v.frame);
    v.frame = nullptr;
    if (v.dirty && !closed_) {
        commit(view, true);
        display_.flush();
    }
}

void WaylandForm::closeRequested() {
    if (closeRequest_ && !closed_) closeRequest_();
}

// ---- WaylandPictureWindow ----

WaylandPictureWindow::WaylandPictureWindow(WaylandForm& form) : form_(form) {
    pieces_.reserve(form_.viewCount());
    form_.addPicture(this);
}

WaylandPictureWindow::~WaylandPictureWindow() {
    form_.removePicture(this);
    for (Piece& p : pieces_) {
        form_.display().surfaceGone(p.surface);
        wl_subsurface_destroy(p.subsurface);
        wl_surface_destroy(p.surface);
    }
    if (buffer_) wl_buffer_destroy(buffer_);
}

void WaylandPictureWindow::addView(std::size_t view) {
    if (view < pieces_.size()) return;
    WaylandDisplay& display = form_.display();
    Piece& p = pieces_.emplace_back();
    p.role = SurfaceRole{&form_, this, view};
    p.surface = display.makeSurface(&p.role);
    wl_surface_set_buffer_scale(p.surface, form_.scale());
    p.subsurface = wl_subcompositor_get_subsurface(display.subcompositor(), p.surface, form_.viewSurface(view));
    // Synchronized (the default): a new picture of the sprite shows with
    // the toplevel's next commit, together with its place.
    if (visible_ && buffer_) {
        wl_surface_attach(p.surface, buffer_, 0, 0);
        wl_surface_commit(p.surface);
    }
}

void WaylandPictureWindow::refresh() {
    if (!surface_ || surface_->width() <= 0 || surface_->height() <= 0 || form_.closed()) return;
    // A surface's buffer is a whole number of scale units: the margin that
    // makes it one is transparent.
    const int scale = form_.scale();
    const int w = (surface_->width() + scale - 1) / scale * scale;
    const int h = (surface_->height() + scale - 1) / scale * scale;
    const ShmFormat format =
        (w != surface_->width() || h != surface_->height()) ? ShmFormat::Argb8888 : ShmFormat::Xrgb8888;
    std::unique_ptr<ShmPicture> picture = ShmPicture::create(form_.display().shm(), *surface_, w, h, format);
    if (!picture) return;
    if (buffer_) wl_buffer_destroy(buffer_);
    buffer_ = picture->makeBuffer(0, 0, w, h);
    attachAll();
}

void WaylandPictureWindow::attachAll() {
    for (Piece& p : pieces_) {
        wl_surface_attach(p.surface, visible_ ? buffer_ : nullptr, 0, 0);
        if (visible_ && buffer_) wl_surface_damage_buffer(p.surface, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(p.surface);
    }
    form_.updateAll(false);
}

void WaylandPictureWindow::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!form_.closed()) attachAll();
}

void WaylandPictureWindow::move(int left, int top) {
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    if (visible_ && !form_.closed()) form_.updateAll(true);
}

bool WaylandPictureWindow::place(std::size_t view) {
    if (view >= pieces_.size()) return false;
    Piece& p = pieces_[view];
    // From the form's pixels to the toplevel's logical units; a scale above
    // 1 places the sprite on whole units.
    const int scale = form_.scale();
    const auto units = [scale](int px) { return px >= 0 ? px / scale : -((-px + scale - 1) / scale); };
    const int x = units(left_ - form_.viewLeft(view));
    const int y = units(top_ - form_.viewTop(view));
    if (x == p.placedLeft && y == p.placedTop) return false;
    p.placedLeft = x;
    p.placedTop = y;
    wl_subsurface_set_position(p.subsurface, x, y);
    return true;
}

}  // namespace plorvane::wayland
