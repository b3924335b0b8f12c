// The forms and picture windows of the Wayland backend. A form is a surface
// on every output, each showing its output's part of the form's picture in
// the output's own pixels: a layer surface (the overlay layer in show mode,
// the background layer for a wallpaper) where the compositor offers the
// layer shell, else a full-screen xdg toplevel. A picture window is a
// subsurface on each of those surfaces, placed with set_position, so that a
// move of the sprite sends a position and a commit, never a picture. The
// moves are paced by the compositor's frame callbacks: a move that comes
// before the last one was shown waits for it, and only the newest place is
// sent.
//
// The form's picture is written into each output's buffer row by row, from
// the composed picture (a colour or a tile repeated, a square over it) or
// from the form's surface, so this program never holds more than a strip of
// a screen's pixels.

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>

#include "platform/wayland/wayland_display.h"

namespace plorvane::wayland {

namespace {

// Surfaces larger than this are refused by compositors and renderers alike.
constexpr int kLargestArea = 32768;

WaylandView& viewOf(void* data) { return *static_cast<SurfaceRole*>(data)->view; }

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = [](void* d, xdg_surface*, std::uint32_t serial) { viewOf(d).form->configured(viewOf(d), serial); },
};

const xdg_toplevel_listener kToplevelListener = {
    // The compositor says the size; a full-screen form keeps its output's.
    .configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    .close = [](void* d, xdg_toplevel*) { viewOf(d).form->closeRequested(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {
    // Anchored to every edge: the size is the output's, whatever is said.
    .configure = [](void* d, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
        viewOf(d).form->configured(viewOf(d), serial);
    },
    .closed = [](void* d, zwlr_layer_surface_v1*) { viewOf(d).form->layerClosed(viewOf(d)); },
};

const wl_callback_listener kFrameListener = {
    .done = [](void* d, wl_callback*, std::uint32_t) { viewOf(d).form->frameDone(viewOf(d)); },
};

const wp_fractional_scale_v1_listener kFractionalScaleListener = {
    .preferred_scale = [](void* d, wp_fractional_scale_v1*, std::uint32_t scale120) {
        WaylandView& v = viewOf(d);
        v.form->display().preferredScale(*v.output, static_cast<int>(scale120));
    },
};

const wl_callback_listener kCloseCheckListener = {
    .done = [](void* d, wl_callback*, std::uint32_t) { static_cast<WaylandForm*>(d)->closeCheckDone(); },
};

// A surface that takes no pointer or touch input: its input region is empty.
void refuseInput(wl_compositor* compositor, wl_surface* surface) {
    wl_region* none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
}

bool overlaps(int left, int top, int width, int height, const PixelRect& r) {
    return left < r.left + r.width && r.left < left + width && top < r.top + r.height && r.top < top + height;
}

}  // namespace

// ---- WaylandForm ----

WaylandForm::WaylandForm(WaylandDisplay& display, FormKind kind, bool layerShell)
    : display_(display), kind_(kind), layerShell_(layerShell) {
    display_.addForm(this);
    relayout();
}

WaylandForm::~WaylandForm() {
    close();
    display_.removeForm(this);
    for (const auto& v : views_)
        if (v->buffer) wl_buffer_destroy(v->buffer);
}

std::unique_ptr<PictureWindow> WaylandForm::createPictureWindow() {
    auto picture = std::make_unique<WaylandPictureWindow>(*this);
    if (shown_ && !closed_)
        for (const auto& v : views_) picture->addView(*v);
    return picture;
}

void WaylandForm::relayout() {
    if (closed_) return;
    const std::vector<Output*> outputs = display_.shownOutputs();
    // The views of outputs no longer shown go first.
    for (std::size_t i = views_.size(); i-- > 0;) {
        WaylandView& v = *views_[i];
        if (std::find(outputs.begin(), outputs.end(), v.output) == outputs.end()) destroyView(v);
    }
    // With no output left, the form keeps its size and waits for one.
    if (outputs.empty()) return;
    const bool fractional = display_.fractional();
    std::vector<LogicalOutput> logical;
    for (const Output* o : outputs) {
        const Output::Rect r = *o->logical();
        logical.push_back(LogicalOutput{r.x, r.y, r.width, r.height, o->scale120(fractional) / 120.0});
    }
    const OutputLayout layout = layOutOutputs(logical);
    if (layout.width <= 0 || layout.height <= 0 || layout.width > kLargestArea || layout.height > kLargestArea) return;

    std::vector<WaylandView*> changed;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto it = std::find_if(views_.begin(), views_.end(), [&](const auto& v) { return v->output == outputs[i]; });
        WaylandView* v = it == views_.end() ? nullptr : it->get();
        const int scale120 = outputs[i]->scale120(fractional);
        const Output::Rect r = *outputs[i]->logical();
        if (!v) {
            v = views_.emplace_back(std::make_unique<WaylandView>()).get();
            v->form = this;
            v->output = outputs[i];
            v->outputName = outputs[i]->name;
            v->role = SurfaceRole{this, nullptr, v};
            v->place = layout.parts[i];
            v->scale120 = scale120;
            v->unitsWide = r.width;
            v->unitsHigh = r.height;
            if (shown_) {
                makeSurfaces(*v);
                changed.push_back(v);
            }
            continue;
        }
        if (v->place == layout.parts[i] && v->scale120 == scale120 && v->unitsWide == r.width &&
            v->unitsHigh == r.height)
            continue;
        v->place = layout.parts[i];
        v->scale120 = scale120;
        v->unitsWide = r.width;
        v->unitsHigh = r.height;
        if (v->surface) applyScale(*v);
        changed.push_back(v);
    }
    const bool resized = layout.width != width_ || layout.height != height_;
    width_ = layout.width;
    height_ = layout.height;
    if (!shown_) return;
    if (resized && resized_) {
        // The form's owner makes a picture for the new size, which every
        // view then shows.
        resized_();
        if (closed_) return;
    } else {
        for (WaylandView* v : changed) paint(*v);
    }
    updateAll(false);
}

void WaylandForm::outputGone(const Output& output) {
    for (std::size_t i = views_.size(); i-- > 0;)
        if (views_[i]->output == &output) destroyView(*views_[i]);
}

void WaylandForm::applyScale(WaylandView& v) {
    if (isWholeScale(v.scale120)) {
        wl_surface_set_buffer_scale(v.surface, v.scale120 / 120);
        if (v.viewport) wp_viewport_set_destination(v.viewport, -1, -1);
    } else if (v.viewport) {
        // The output's pixels, shown at its logical size.
        wl_surface_set_buffer_scale(v.surface, 1);
        wp_viewport_set_destination(v.viewport, v.unitsWide, v.unitsHigh);
    }
    // The window is the output's part of the form: a sprite reaching past
    // its edge (on its way to the next output) does not make it larger.
    if (v.xdgSurface) xdg_surface_set_window_geometry(v.xdgSurface, 0, 0, v.unitsWide, v.unitsHigh);
}

void WaylandForm::makeSurfaces(WaylandView& v) {
    v.surface = display_.makeSurface(&v.role);
    if (display_.fractional()) {
        v.viewport = wp_viewporter_get_viewport(display_.viewporter(), v.surface);
        v.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(display_.fractionalScales(), v.surface);
        wp_fractional_scale_v1_add_listener(v.fractional, &kFractionalScaleListener, &v.role);
    }
    const bool background = kind_ == FormKind::Background;
    if (background) refuseInput(display_.compositor(), v.surface);
    if (layered()) {
        v.layerSurface = zwlr_layer_shell_v1_get_layer_surface(
            display_.layerShell(), v.surface, v.output->output,
            background ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND : ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "plorvane");
        zwlr_layer_surface_v1_add_listener(v.layerSurface, &kLayerSurfaceListener, &v.role);
        zwlr_layer_surface_v1_set_anchor(v.layerSurface,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(v.layerSurface, 0, 0);
        // Over panels too, and moved aside by none.
        zwlr_layer_surface_v1_set_exclusive_zone(v.layerSurface, -1);
        // Show mode takes the keys while it is the top surface; a screen
        // locker started later goes above it and takes them.
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            v.layerSurface, background ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                                       : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    } else {
        v.xdgSurface = xdg_wm_base_get_xdg_surface(display_.wmBase(), v.surface);
        xdg_surface_add_listener(v.xdgSurface, &kXdgSurfaceListener, &v.role);
        v.toplevel = xdg_surface_get_toplevel(v.xdgSurface);
        xdg_toplevel_add_listener(v.toplevel, &kToplevelListener, &v.role);
        xdg_toplevel_set_title(v.toplevel, "Screen Saver Main Form");
        xdg_toplevel_set_app_id(v.toplevel, "plorvane");
        xdg_toplevel_set_fullscreen(v.toplevel, v.output->output);
    }
    applyScale(v);
    for (WaylandPictureWindow* p : pictures_) p->addView(v);
    // The first commit, without a picture, asks for the first configure.
    wl_surface_commit(v.surface);
}

void WaylandForm::destroyView(WaylandView& v) {
    for (WaylandPictureWindow* p : pictures_) p->removeView(v);
    if (v.frame) wl_callback_destroy(v.frame);
    if (v.surface) {
        display_.surfaceGone(v.surface);
        if (v.layerSurface) zwlr_layer_surface_v1_destroy(v.layerSurface);
        if (v.toplevel) xdg_toplevel_destroy(v.toplevel);
        if (v.xdgSurface) xdg_surface_destroy(v.xdgSurface);
        if (v.viewport) wp_viewport_destroy(v.viewport);
        if (v.fractional) wp_fractional_scale_v1_destroy(v.fractional);
        wl_surface_destroy(v.surface);
    }
    if (v.buffer) wl_buffer_destroy(v.buffer);
    std::erase_if(views_, [&v](const auto& p) { return p.get() == &v; });
}

void WaylandForm::show() {
    if (shown_ || closed_) return;
    shown_ = true;
    for (const auto& v : views_) {
        makeSurfaces(*v);
        paint(*v);
    }
    display_.flush();
}

void WaylandForm::close() {
    if (closed_) return;
    closed_ = true;
    if (closeCheck_) wl_callback_destroy(closeCheck_);
    closeCheck_ = nullptr;
    if (!shown_) return;
    for (WaylandPictureWindow* p : pictures_) p->setVisible(false);
    while (!views_.empty()) destroyView(*views_.back());
    display_.flush();
}

void WaylandForm::refresh() {
    composed_.reset();
    for (const auto& v : views_) paint(*v);
    display_.flush();
}

void WaylandForm::showComposed(const ComposedPicture& picture) {
    composed_ = picture;
    for (const auto& v : views_) paint(*v);
    display_.flush();
}

void WaylandForm::paint(WaylandView& v) {
    if (closed_ || !v.surface) return;
    const PixelRect r = v.place;
    RowSource rows;
    if (composed_) {
        rows = [this, r](int y, Colour* row) { paintComposedRow(*composed_, r.left, r.top + y, r.width, row); };
    } else if (surface_) {
        // The surface's pixels where it has them, black beyond.
        rows = [this, r](int y, Colour* row) {
            std::fill(row, row + r.width, kBlack);
            const int sy = r.top + y;
            if (sy < 0 || sy >= surface_->height()) return;
            const int from = std::max(r.left, 0);
            const int to = std::min(r.left + r.width, surface_->width());
            if (from < to) std::copy(surface_->row(sy) + from, surface_->row(sy) + to, row + (from - r.left));
        };
    } else {
        return;
    }
    std::unique_ptr<ShmPicture> picture = ShmPicture::create(display_.shm(), r.width, r.height, ShmFormat::Xrgb8888, rows);
    if (!picture) return;  // no memory for it: the old picture stays
    // The old picture's buffer may go at once: its memory is never written
    // again, and the compositor keeps what it still shows.
    if (v.buffer) wl_buffer_destroy(v.buffer);
    v.buffer = picture->makeBuffer(0, 0, r.width, r.height);
    v.attached = false;
    attach(v);
}

void WaylandForm::attach(WaylandView& v) {
    if (!v.configured || !v.buffer || v.attached || !v.surface) return;
    wl_surface_attach(v.surface, v.buffer, 0, 0);
    wl_surface_damage_buffer(v.surface, 0, 0, v.place.width, v.place.height);
    v.attached = true;
    commit(v);
}

void WaylandForm::configured(WaylandView& v, std::uint32_t serial) {
    if (v.layerSurface)
        zwlr_layer_surface_v1_ack_configure(v.layerSurface, serial);
    else if (v.xdgSurface)
        xdg_surface_ack_configure(v.xdgSurface, serial);
    else
        return;
    v.configured = true;
    if (!v.attached)
        attach(v);
    else
        commit(v);
}

void WaylandForm::update(WaylandView& v, bool paced) {
    if (!v.configured || !v.surface) return;
    if (paced && v.frame) {
        v.dirty = true;
        return;
    }
    commit(v, paced);
}

void WaylandForm::updateAll(bool paced) {
    for (const auto& v : views_) update(*v, paced);
    display_.flush();
}

void WaylandForm::commit(WaylandView& v, bool onlyMoves) {
    // A first picture still to come: the surface would show nothing.
    if (!v.configured || !v.attached) return;
    v.dirty = false;
    bool changed = false;
    for (WaylandPictureWindow* p : pictures_) changed = p->place(v) || changed;
    // A commit that changes nothing on the screen would get its frame
    // callback only with the next change, and hold back every move till then.
    if (onlyMoves && !changed) return;
    if (!v.frame) {
        v.frame = wl_surface_frame(v.surface);
        wl_callback_add_listener(v.frame, &kFrameListener, &v.role);
    }
    wl_surface_commit(v.surface);
}

void WaylandForm::frameDone(WaylandView& v) {
    if (v.frame) wl_callback_destroy(v.frame);
    v.frame = nullptr;
    if (v.dirty && !closed_) {
        commit(v, true);
        display_.flush();
    }
}

void WaylandForm::reclaimKeyboard() {
    if (closed_ || kind_ != FormKind::FullScreen) return;
    for (const auto& v : views_) {
        if (!v->layerSurface || !v->configured) continue;
        // A change of the request makes the compositor weigh it anew.
        zwlr_layer_surface_v1_set_keyboard_interactivity(v->layerSurface,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        wl_surface_commit(v->surface);
        zwlr_layer_surface_v1_set_keyboard_interactivity(v->layerSurface,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        wl_surface_commit(v->surface);
    }
}

void WaylandForm::closeRequested() {
    if (closeRequest_ && !closed_) closeRequest_();
}

void WaylandForm::layerClosed(WaylandView& v) {
    // The compositor takes a layer surface away when its output goes, or
    // when it closes the program's surfaces. Which one it was, the output's
    // removal tells, sent with the same events: a round trip later an
    // output still there means the form itself was closed.
    v.closedByCompositor = true;
    if (closeCheck_ || closed_) return;
    closeCheck_ = wl_display_sync(display_.connection());
    wl_callback_add_listener(closeCheck_, &kCloseCheckListener, this);
    display_.flush();
}

void WaylandForm::closeCheckDone() {
    if (closeCheck_) wl_callback_destroy(closeCheck_);
    closeCheck_ = nullptr;
    const bool formClosed = std::any_of(views_.begin(), views_.end(), [this](const auto& v) {
        return v->closedByCompositor && display_.hasOutput(v->outputName);
    });
    if (!formClosed || closed_) return;
    // A wallpaper's surfaces taken away are its host gone; show mode's a
    // request to end.
    if (kind_ == FormKind::Background) {
        if (hostGone_) hostGone_();
    } else {
        closeRequested();
    }
}

// ---- WaylandPictureWindow ----

WaylandPictureWindow::WaylandPictureWindow(WaylandForm& form) : form_(form) { form_.addPicture(this); }

WaylandPictureWindow::~WaylandPictureWindow() {
    form_.removePicture(this);
    while (!pieces_.empty()) removeView(*pieces_.back()->view);
    dropBuffers();
}

void WaylandPictureWindow::addView(WaylandView& view) {
    if (std::any_of(pieces_.begin(), pieces_.end(), [&view](const auto& p) { return p->view == &view; })) return;
    WaylandDisplay& display = form_.display();
    Piece& p = *pieces_.emplace_back(std::make_unique<Piece>());
    p.view = &view;
    p.role = SurfaceRole{&form_, this, &view};
    p.surface = display.makeSurface(&p.role);
    if (display.fractional()) p.viewport = wp_viewporter_get_viewport(display.viewporter(), p.surface);
    if (form_.kind() == FormKind::Background) refuseInput(display.compositor(), p.surface);
    // Synchronized (the default): its picture and place show with the
    // output's surface's next commit.
    p.subsurface = wl_subcompositor_get_subsurface(display.subcompositor(), p.surface, view.surface);
}

void WaylandPictureWindow::removeView(WaylandView& view) {
    const auto it = std::find_if(pieces_.begin(), pieces_.end(), [&view](const auto& p) { return p->view == &view; });
    if (it == pieces_.end()) return;
    Piece& p = **it;
    form_.display().surfaceGone(p.surface);
    wl_subsurface_destroy(p.subsurface);
    if (p.viewport) wp_viewport_destroy(p.viewport);
    wl_surface_destroy(p.surface);
    pieces_.erase(it);
}

void WaylandPictureWindow::dropBuffers() {
    for (auto& [scale, b] : buffers_) wl_buffer_destroy(b.buffer);
    buffers_.clear();
}

const WaylandPictureWindow::Buffer* WaylandPictureWindow::bufferFor(int scale120) {
    if (const auto it = buffers_.find(scale120); it != buffers_.end()) return &it->second;
    if (!surface_ || surface_->width() <= 0 || surface_->height() <= 0) return nullptr;
    // A surface's buffer is a whole number of logical units: the margin that
    // makes it one is transparent.
    const int w = wholeUnitPixels(surface_->width(), scale120);
    const int h = wholeUnitPixels(surface_->height(), scale120);
    const ShmFormat format =
        (w != surface_->width() || h != surface_->height()) ? ShmFormat::Argb8888 : ShmFormat::Xrgb8888;
    std::unique_ptr<ShmPicture> picture = ShmPicture::create(form_.display().shm(), *surface_, w, h, format);
    if (!picture) return nullptr;
    Buffer& b = buffers_[scale120];
    b.buffer = picture->makeBuffer(0, 0, w, h);
    b.units[0] = pixelsToUnits(w, scale120);
    b.units[1] = pixelsToUnits(h, scale120);
    return &b;
}

void WaylandPictureWindow::refresh() {
    if (form_.closed()) return;
    // The pieces show the new picture with their next commit; until then
    // the compositor keeps what the old buffers showed.
    ++generation_;
    dropBuffers();
    form_.updateAll(false);
}

void WaylandPictureWindow::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (!form_.closed()) form_.updateAll(false);
}

void WaylandPictureWindow::move(int left, int top) {
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    if (visible_ && !form_.closed()) form_.updateAll(true);
}

bool WaylandPictureWindow::place(WaylandView& view) {
    const auto it = std::find_if(pieces_.begin(), pieces_.end(), [&view](const auto& p) { return p->view == &view; });
    if (it == pieces_.end()) return false;
    Piece& p = **it;
    bool changed = false;
    // The picture: none while hidden, and none on an output that the sprite
    // lies wholly off, so that no piece of it stays behind there.
    const int w = surface_ ? surface_->width() : 0;
    const int h = surface_ ? surface_->height() : 0;
    const bool onView = visible_ && overlaps(left_, top_, w, h, view.place);
    const Buffer* buffer = onView ? bufferFor(view.scale120) : nullptr;
    const bool show = buffer != nullptr;
    if (show != p.mapped || (show && (p.generation != generation_ || p.scale120 != view.scale120))) {
        if (show) {
            if (isWholeScale(view.scale120)) {
                wl_surface_set_buffer_scale(p.surface, view.scale120 / 120);
                if (p.viewport) wp_viewport_set_destination(p.viewport, -1, -1);
            } else if (p.viewport) {
                wl_surface_set_buffer_scale(p.surface, 1);
                wp_viewport_set_destination(p.viewport, buffer->units[0], buffer->units[1]);
            }
        }
        p.scale120 = view.scale120;
        wl_surface_attach(p.surface, show ? buffer->buffer : nullptr, 0, 0);
        if (show) wl_surface_damage_buffer(p.surface, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(p.surface);
        p.mapped = show;
        p.generation = generation_;
        changed = true;
    }
    // Off this output the piece stays where it was: a move there would damage
    // nothing, and its frame callback would come only with the next change,
    // holding back the moves that bring the sprite back.
    if (!show) return changed;
    // From the form's pixels to the output surface's logical units, on the
    // places that lie on whole pixels: above a scale of 1 the sprite moves in
    // steps of whole units (of two at 1.5).
    const int x = unitsAtOrBefore(left_ - view.place.left, view.scale120);
    const int y = unitsAtOrBefore(top_ - view.place.top, view.scale120);
    if (x != p.placedLeft || y != p.placedTop) {
        p.placedLeft = x;
        p.placedTop = y;
        wl_subsurface_set_position(p.subsurface, x, y);
        changed = true;
    }
    return changed;
}

}  // namespace plorvane::wayland
