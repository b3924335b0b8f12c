// The connection, its event loop and the dispatch of X events: one switch,
// a line or two per event, into the forms and windows of xcb_windows.cpp.

#include "platform/xcb/xcb_display.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/screen_density.h"
#include "platform/xcb/xcb_platform.h"

namespace plorvane {

namespace xcb {

XcbDisplay::XcbDisplay(xcb_connection_t* connection, const xcb_screen_t& screen,
                       std::unique_ptr<PixelUploader> uploader)
    : c_(connection),
      uploader_(std::move(uploader)),
      root_(screen.root),
      screenPixelsWide_(screen.width_in_pixels),
      screenMillimetresWide_(screen.width_in_millimeters),
      visual_(screen.root_visual),
      colormap_(screen.default_colormap) {
    loop_.watch(
        xcb_get_file_descriptor(c_), [this] { prepare(); }, [this](bool readable) { dispatch(readable); });
}

XcbDisplay::~XcbDisplay() {
    loop_.cancel(screenTask_);
    loop_.watch(-1, nullptr, nullptr);
    loop_.setEndRequestHandler(nullptr);
    if (blankCursor_) xcb_free_cursor(c_, blankCursor_);
    uploader_.reset();
    // The server takes down whatever windows are left with the connection.
    xcb_disconnect(c_);
}

// ---- The event loop ----

void XcbDisplay::prepare() {
    // Events read from the socket while a request waited for its reply are
    // queued inside xcb: handle them before sleeping.
    while (!loop_.quitting()) {
        xcb_generic_event_t* event = xcb_poll_for_queued_event(c_);
        if (!event) break;
        handle(*event);
        std::free(event);
    }
    if (xcb_connection_has_error(c_)) {
        loop_.connectionLost();
        return;
    }
    xcb_flush(c_);
}

void XcbDisplay::dispatch(bool readable) {
    if (loop_.connectionWasLost()) return;
    if (readable) {
        while (!loop_.quitting()) {
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (!event) break;
            handle(*event);
            std::free(event);
        }
    }
    if (xcb_connection_has_error(c_)) loop_.connectionLost();
}

XcbSurfaceWindow* XcbDisplay::windowOf(xcb_window_t id) const {
    for (XcbSurfaceWindow* w : windows_)
        if (w->id() == id) return w;
    return nullptr;
}

void XcbDisplay::handle(const xcb_generic_event_t& event) {
    const auto deliver = [this](xcb_window_t window, InputKind kind, int x, int y) {
        XcbSurfaceWindow* w = windowOf(window);
        if (w && w->input && !loop_.quitting()) w->input(InputEvent{kind, ScreenPoint{x, y}});
    };
    switch (event.response_type & 0x7f) {
        case 0:
            // A request failed (a window that went away in between, say):
            // what it would have done is left undone.
            return;
        case XCB_KEY_PRESS: {
            const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
            if (XcbMessageWindow* m = messageOf(e.event)) return m->keyPressed(messageKey(e.detail));
            deliver(e.event, InputKind::KeyPressed, e.root_x, e.root_y);
            return;
        }
        case XCB_BUTTON_PRESS: {
            // The wheel is buttons 4 to 7: presses like any other.
            const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
            if (XcbMessageWindow* m = messageOf(e.event)) return m->buttonPressed(e.event_x, e.event_y);
            deliver(e.event, InputKind::ButtonPressed, e.root_x, e.root_y);
            return;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            deliver(e.event, InputKind::MouseMoved, e.root_x, e.root_y);
            return;
        }
        case XCB_EXPOSE: {
            const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
            for (XcbForm* f : forms_)
                if (f->id() == e.window) f->exposed();
            if (XcbMessageWindow* m = messageOf(e.window)) m->exposed();
            return;
        }
        case XCB_VISIBILITY_NOTIFY: {
            // Only the full-screen form asks for these. The server reports a
            // window covered by other windows, never by its own children: the
            // sprite moving over the form tells nothing.
            const auto& e = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
            if (e.state != XCB_VISIBILITY_UNOBSCURED)
                for (XcbForm* f : forms_) f->obscured(e.window);
            return;
        }
        case XCB_MAP_NOTIFY: {
            // Windows on the root mapped or restacked: only the full-screen
            // form asks for these.
            const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (e.event == root_ && e.window != root_)
                for (XcbForm* f : forms_) f->topLevelShown(e.window);
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (e.event != root_) {
                // A host window's own configure event (the structure events
                // selected on it): the form inside it follows its size.
                if (e.window == e.event)
                    for (XcbForm* f : forms_)
                        if (f->host() == e.window) f->hostConfigured(e.width, e.height);
                return;
            }
            if (e.window == root_)
                screenMayHaveChanged();
            else
                for (XcbForm* f : forms_) f->topLevelConfigured(e.window, e.above_sibling);
            return;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
            if (e.event == root_ && e.window != root_ && e.place == XCB_PLACE_ON_TOP)
                for (XcbForm* f : forms_) f->topLevelShown(e.window);
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            // The window of a form, or the host it lies in. A form destroys
            // its own window only after it has left forms_: the window that
            // went here was destroyed by another program.
            const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            if (XcbMessageWindow* m = messageOf(e.window)) {
                loop_.callAt(loop_.now(), [this, m] {
                    if (std::find(messages_.begin(), messages_.end(), m) != messages_.end()) m->destroyed();
                });
            }
            for (XcbForm* f : forms_) {
                if (e.window != f->id() && (f->host() == 0 || e.window != f->host())) continue;
                // A task, so that it runs between two steps like any event.
                loop_.callAt(loop_.now(), [this, f] {
                    if (std::find(forms_.begin(), forms_.end(), f) != forms_.end()) f->hostGone();
                });
            }
            return;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (XcbMessageWindow* m = messageOf(e.window)) m->clientMessage(e);
            return;
        }
        case XCB_MAPPING_NOTIFY:
            // The keyboard's mapping changed: read anew when next needed.
            keySymbols_.clear();
            return;
        default: {
            // RandR's screen change and its notify event (CRTCs, outputs).
            const int kind = event.response_type & 0x7f;
            if (randrFirstEvent_ && (kind == randrFirstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                     kind == randrFirstEvent_ + XCB_RANDR_NOTIFY))
                screenMayHaveChanged();
            return;
        }
    }
}

XcbMessageWindow* XcbDisplay::messageOf(xcb_window_t id) const {
    for (XcbMessageWindow* m : messages_)
        if (m->id() == id) return m;
    return nullptr;
}

MessageKey XcbDisplay::messageKey(xcb_keycode_t code) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    if (keySymbols_.empty()) {
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        if (map) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
            const int perCode = map->keysyms_per_keycode;
            const int length = xcb_get_keyboard_mapping_keysyms_length(map);
            for (int i = 0; perCode > 0 && i < count && i * perCode < length; ++i)
                keySymbols_.push_back(symbols[i * perCode]);
            std::free(map);
        }
    }
    const int index = code - setup->min_keycode;
    if (index < 0 || index >= static_cast<int>(keySymbols_.size())) return MessageKey::Other;
    switch (keySymbols_[static_cast<std::size_t>(index)]) {
        case 0xff0d:  // Return
        case 0xff8d:  // KP_Enter
            return MessageKey::Enter;
        case 0xff1b:  // Escape
            return MessageKey::Escape;
        case 0x0020:  // space
        case 0xff80:  // KP_Space
            return MessageKey::Space;
        default:
            return MessageKey::Other;
    }
}

void XcbDisplay::screenMayHaveChanged() {
    if (screenTask_) return;
    // One measurement for a burst of events: a new monitor brings a screen
    // change, a root configure and several CRTC and output changes at once.
    screenTask_ = loop_.callAt(loop_.now(), [this] {
        screenTask_ = 0;
        const std::optional<xcb_rectangle_t> all = rootGeometry();
        if (!all || all->width == 0 || all->height == 0) return;
        // A form's resize handler may end the run and so remove forms.
        const std::vector<XcbForm*> forms = forms_;
        for (XcbForm* f : forms)
            if (std::find(forms_.begin(), forms_.end(), f) != forms_.end()) f->rootChanged(*all);
    });
}

// ---- Windows of other programs ----

bool XcbDisplay::listenTo(xcb_window_t window, std::uint32_t events) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    if (!a) return false;
    const std::uint32_t mask = a->your_event_mask | events;
    std::free(a);
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    return true;
}

void XcbDisplay::watchScreenSize() {
    if (watchingScreenSize_) return;
    watchingScreenSize_ = true;
    listenTo(root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // The server sends RandR's newer events only to a client that said it
    // knows them (its version query).
    const std::optional<int> minor = randrMinor();
    if (!minor) return;
    std::uint16_t mask = XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE;
    if (*minor >= 2) mask |= XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE;
    xcb_randr_select_input(c_, root_, mask);
    randrFirstEvent_ = xcb_get_extension_data(c_, &xcb_randr_id)->first_event;
}

std::optional<int> XcbDisplay::randrMinor() const {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_randr_id);
    if (!ext || !ext->present) return std::nullopt;
    xcb_randr_query_version_reply_t* v =
        xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr);
    if (!v) return std::nullopt;
    const int minor = v->major_version > 1 ? 5 : v->major_version == 1 ? static_cast<int>(v->minor_version) : -1;
    std::free(v);
    if (minor < 0) return std::nullopt;
    return minor;
}

xcb_atom_t XcbDisplay::atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!r) return 0;
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}

std::optional<xcb_rectangle_t> XcbDisplay::rootGeometry() const {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr);
    if (!g) return std::nullopt;
    const xcb_rectangle_t r{0, 0, g->width, g->height};
    std::free(g);
    return r;
}

xcb_rectangle_t XcbDisplay::primaryMonitor(xcb_rectangle_t root) const {
    // RandR 1.5 lists the monitors; the primary one, else the first. A
    // server without it shows the whole root.
    const std::optional<int> minor = randrMinor();
    if (!minor || *minor < 5) return root;
    xcb_randr_get_monitors_reply_t* m = xcb_randr_get_monitors_reply(c_, xcb_randr_get_monitors(c_, root_, 1), nullptr);
    if (!m) return root;
    std::optional<xcb_rectangle_t> found;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(m); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_rectangle_t r{it.data->x, it.data->y, it.data->width, it.data->height};
        if (!found || it.data->primary) found = r;
        if (it.data->primary) break;
    }
    std::free(m);
    return found && found->width > 0 && found->height > 0 ? *found : root;
}

// ---- Forms ----

std::unique_ptr<FormWindow> XcbDisplay::createFullScreenForm() {
    // The whole X screen: the root window, which holds every monitor.
    const std::optional<xcb_rectangle_t> all = rootGeometry();
    if (!all || all->width == 0 || all->height == 0) return nullptr;
    return std::make_unique<XcbForm>(*this, XcbForm::Kind::FullScreen, *all, 0);
}

std::unique_ptr<FormWindow> XcbDisplay::createFormInside(NativeWindowId host) {
    if (host == 0 || host > 0xFFFFFFFFu) return nullptr;
    const auto id = static_cast<xcb_window_t>(host);
    if (id == root_) {
        const std::optional<xcb_rectangle_t> all = rootGeometry();
        if (!all) return nullptr;
        return std::make_unique<XcbForm>(*this, XcbForm::Kind::OnRoot, primaryMonitor(*all), id);
    }
    // Its structure events alone (another program's window): its end, and
    // its new sizes, which the form follows. Watched before it is measured:
    // a host that goes or changes size after the measurement is then
    // reported, one that went before is not found.
    if (!listenTo(id, XCB_EVENT_MASK_STRUCTURE_NOTIFY)) return nullptr;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr);
    if (!g) return nullptr;
    const xcb_rectangle_t inside{0, 0, g->width, g->height};
    std::free(g);
    return std::make_unique<XcbForm>(*this, XcbForm::Kind::InsideHost, inside, id);
}

xcb_window_t XcbDisplay::makeWindow(xcb_window_t parent, xcb_rectangle_t geometry, bool overrideRedirect,
                                    std::uint32_t events) {
    const xcb_window_t id = xcb_generate_id(c_);
    // In the order of the value mask's bits. A border pixel and a colormap
    // of our own let the window differ in depth from its parent.
    const std::uint32_t values[] = {0, 0, overrideRedirect ? 1u : 0u, events, colormap_};
    xcb_create_window(c_, 24, id, parent, geometry.x, geometry.y, std::max<std::uint16_t>(geometry.width, 1),
                      std::max<std::uint16_t>(geometry.height, 1), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                          XCB_CW_COLORMAP,
                      values);
    return id;
}

std::unique_ptr<MessageWindow> XcbDisplay::createMessageWindow(int width, int height, const std::string& title) {
    const std::optional<xcb_rectangle_t> all = rootGeometry();
    if (!all || width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff) return nullptr;
    const xcb_rectangle_t monitor = primaryMonitor(*all);
    const xcb_rectangle_t place{static_cast<std::int16_t>(monitor.x + (monitor.width - width) / 2),
                                static_cast<std::int16_t>(monitor.y + (monitor.height - height) / 2),
                                static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    return std::make_unique<XcbMessageWindow>(*this, place, title);
}

int XcbDisplay::dotsPerInch() const {
    std::optional<int> user;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 18), nullptr);
    if (r) {
        user = xftDpi(std::string_view(static_cast<const char*>(xcb_get_property_value(r)),
                                       static_cast<std::size_t>(xcb_get_property_value_length(r))));
        std::free(r);
    }
    return dialogDpi(user, screenSizeDpi(screenPixelsWide_, screenMillimetresWide_));
}

// ---- The pointer ----

std::optional<ScreenPoint> XcbDisplay::pointerPosition() const {
    xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr);
    if (!p) return std::nullopt;
    const ScreenPoint at{p->root_x, p->root_y};
    std::free(p);
    return at;
}

int XcbDisplay::showCursor(bool show) { return cursor_.change(show); }

xcb_cursor_t XcbDisplay::blankCursor() {
    if (blankCursor_) return blankCursor_;
    // A cursor of one pixel whose mask lets nothing through.
    const xcb_pixmap_t bits = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 1, bits, root_, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    const std::uint32_t zero = 0;
    xcb_create_gc(c_, gc, bits, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c_, bits, gc, 1, &pixel);
    blankCursor_ = xcb_generate_id(c_);
    xcb_create_cursor(c_, blankCursor_, bits, bits, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c_, gc);
    xcb_free_pixmap(c_, bits);
    return blankCursor_;
}

void XcbDisplay::applyCursor() {
    const xcb_cursor_t cursor = cursorHidden() ? blankCursor() : XCB_NONE;
    for (XcbSurfaceWindow* w : windows_) xcb_change_window_attributes(c_, w->id(), XCB_CW_CURSOR, &cursor);
    xcb_flush(c_);
}

void XcbDisplay::addWindow(XcbSurfaceWindow* window) {
    windows_.push_back(window);
    if (cursorHidden()) {
        const xcb_cursor_t cursor = blankCursor();
        xcb_change_window_attributes(c_, window->id(), XCB_CW_CURSOR, &cursor);
    }
}

void XcbDisplay::removeWindow(XcbSurfaceWindow* window) { std::erase(windows_, window); }

}  // namespace xcb

std::unique_ptr<DisplayPlatform> openXcbDisplay(std::string* why) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    std::unique_ptr<xcb::PixelUploader> uploader =
        screens.rem ? xcb::PixelUploader::create(c, *screens.data) : nullptr;
    if (!uploader) {
        if (why) *why = "the display is not in 24-bit true colour, the only pixel format shown here";
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<xcb::XcbDisplay>(c, *screens.data, std::move(uploader));
}

}  // namespace plorvane
