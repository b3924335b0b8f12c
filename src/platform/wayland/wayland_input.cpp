// Input: the seat's keyboard and pointer. Keys, buttons, the wheel and
// pointer moves over our surfaces become the input events of the form or
// picture window that the surface stands for; the pointer gets no image
// over them while the cursor is hidden.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/wayland/wayland_display.h"
#include "platform/xkb_keymap.h"

namespace plorvane::wayland {

namespace {

WaylandDisplay& displayOf(void* data) { return *static_cast<WaylandDisplay*>(data); }

const wl_seat_listener kSeatListener = {
    .capabilities = [](void* d, wl_seat*, std::uint32_t capabilities) { displayOf(d).seatCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener kPointerListener = {
    .enter = [](void* d, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        displayOf(d).pointerEntered(serial, surface, x, y);
    },
    .leave = [](void* d, wl_pointer*, std::uint32_t, wl_surface* surface) { displayOf(d).pointerLeft(surface); },
    .motion = [](void* d, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) { displayOf(d).pointerMoved(x, y); },
    .button = [](void* d, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
        displayOf(d).pointerButton(state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    // The wheel is a button on X11: a turn of it is a press like any other.
    .axis = [](void* d, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t value) {
        if (value != 0) displayOf(d).pointerButton(true);
    },
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_keyboard_listener kKeyboardListener = {
    // Any key ends the run; only a message window tells keys apart.
    .keymap = [](void* d, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        displayOf(d).keymapReceived(format, fd, size);
    },
    .enter = [](void* d, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        displayOf(d).keyboardEntered(surface);
    },
    .leave = [](void* d, wl_keyboard*, std::uint32_t, wl_surface* surface) { displayOf(d).keyboardLeft(surface); },
    .key = [](void* d, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) displayOf(d).keyPressed(key);
    },
    // A modifier alone (shift, control) is a key as well; its press comes
    // as a key event too.
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

}  // namespace

void WaylandDisplay::listenToSeat() { wl_seat_add_listener(seat_, &kSeatListener, this); }

void WaylandDisplay::seatCapabilities(std::uint32_t capabilities) {
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!pointer && pointer_) {
        // Released where the seat knows the request (version 3), else only
        // forgotten here.
        if (seatVersion_ >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(pointer_);
        else
            wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        pointerSurface_ = nullptr;
    }
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!keyboard && keyboard_) {
        if (seatVersion_ >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        keyboardSurface_ = nullptr;
    }
}

std::optional<ScreenPoint> WaylandDisplay::formPoint(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) const {
    const auto* role = static_cast<const SurfaceRole*>(wl_surface_get_user_data(surface));
    // A message window's surface: its buffer's pixels, `scale` a logical unit.
    if (role && role->message) {
        const int scale = role->message->scale();
        return ScreenPoint{static_cast<int>(std::floor(wl_fixed_to_double(x) * scale)),
                           static_cast<int>(std::floor(wl_fixed_to_double(y) * scale))};
    }
    if (!role || !role->form) return std::nullopt;
    // Surface-local logical units to the form's pixels, from the surface's
    // top left: the output's, or the picture window's.
    if (!role->view) return std::nullopt;
    const double scale = role->view->scale120 / 120.0;
    const int px = static_cast<int>(std::floor(wl_fixed_to_double(x) * scale));
    const int py = static_cast<int>(std::floor(wl_fixed_to_double(y) * scale));
    if (role->picture) return ScreenPoint{role->picture->left() + px, role->picture->top() + py};
    return ScreenPoint{role->view->place.left + px, role->view->place.top + py};
}

void WaylandDisplay::deliver(wl_surface* surface, InputKind kind, std::optional<ScreenPoint> at) {
    if (!surface || loop_.quitting()) return;
    const auto* role = static_cast<const SurfaceRole*>(wl_surface_get_user_data(surface));
    if (!role || !role->form || role->form->closed()) return;
    const InputHandler& handler = role->picture ? role->picture->input() : role->form->input();
    if (handler) handler(InputEvent{kind, at.value_or(ScreenPoint{})});
}

void WaylandDisplay::pointerEntered(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    // A surface destroyed in the meantime arrives as none.
    if (!surface) return;
    pointerSurface_ = surface;
    pointerSerial_ = serial;
    // Entering is not a move: a surface put under a still pointer gives one.
    pointerAt_ = formPoint(surface, x, y);
    if (cursor_.hidden()) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

void WaylandDisplay::pointerLeft(wl_surface* surface) {
    if (surface == pointerSurface_ || !surface) pointerSurface_ = nullptr;
}

void WaylandDisplay::pointerMoved(wl_fixed_t x, wl_fixed_t y) {
    if (!pointerSurface_) return;
    // A motion to where the pointer entered or last moved to (which some
    // compositors send after an enter) is no move.
    const std::optional<ScreenPoint> at = formPoint(pointerSurface_, x, y);
    if (at == pointerAt_) return;
    pointerAt_ = at;
    deliver(pointerSurface_, InputKind::MouseMoved, pointerAt_);
}

void WaylandDisplay::pointerButton(bool pressed) {
    if (!pressed || !pointerSurface_) return;
    const auto* role = static_cast<const SurfaceRole*>(wl_surface_get_user_data(pointerSurface_));
    if (role && role->message) {
        if (pointerAt_ && !loop_.quitting()) role->message->buttonPressed(pointerAt_->x, pointerAt_->y);
        return;
    }
    deliver(pointerSurface_, InputKind::ButtonPressed, pointerAt_);
}

void WaylandDisplay::keyboardEntered(wl_surface* surface) { keyboardSurface_ = surface; }

void WaylandDisplay::keyboardLeft(wl_surface* surface) {
    const auto* role = surface ? static_cast<const SurfaceRole*>(wl_surface_get_user_data(surface)) : nullptr;
    if (surface == keyboardSurface_ || !surface) keyboardSurface_ = nullptr;
    // The keys left a show-mode form of the overlay layer. Some compositors
    // hand them to a window opened beneath it although the form asked for
    // them alone; once the events read with this one are in (the keys may
    // only have moved to the form's surface on another output), the form
    // asks for them again. A screen locker of the session-lock protocol
    // keeps them all the same.
    if (!role || !role->form || role->form->closed() || role->form->kind() != FormKind::FullScreen) return;
    WaylandForm* form = role->form;
    loop_.callAt(loop_.now(), [this, form] {
        if (keyboardSurface_ || std::find(forms_.begin(), forms_.end(), form) == forms_.end()) return;
        form->reclaimKeyboard();
        flush();
    });
}

void WaylandDisplay::keyPressed(std::uint32_t key) {
    if (!keyboardSurface_) return;
    const auto* role = static_cast<const SurfaceRole*>(wl_surface_get_user_data(keyboardSurface_));
    if (role && role->message) {
        if (!loop_.quitting()) role->message->keyPressed(messageKey(key));
        return;
    }
    deliver(keyboardSurface_, InputKind::KeyPressed, pointerAt_);
}

void WaylandDisplay::keymapReceived(std::uint32_t format, int fd, std::uint32_t size) {
    // Kept unread: only a message window needs it, when a key comes.
    if (keymapFd_ >= 0) ::close(keymapFd_);
    keymapFd_ = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? fd : -1;
    keymapSize_ = size;
    if (keymapFd_ < 0) ::close(fd);
    messageKeys_.reset();
}

MessageKey WaylandDisplay::messageKey(std::uint32_t key) {
    if (!messageKeys_) {
        messageKeys_.emplace();
        keymapRead_ = false;
        if (keymapFd_ >= 0 && keymapSize_ > 0) {
            // Mapped privately, as the protocol asks: the compositor may
            // share one file with every client.
            void* text = ::mmap(nullptr, keymapSize_, PROT_READ, MAP_PRIVATE, keymapFd_, 0);
            if (text != MAP_FAILED) {
                *messageKeys_ = messageKeysOfKeymap(std::string_view(static_cast<const char*>(text), keymapSize_));
                ::munmap(text, keymapSize_);
                keymapRead_ = true;
            }
        }
    }
    if (!keymapRead_) {
        // No keymap: Linux's key codes as a standard keyboard sends them.
        return key == 28 || key == 96 ? MessageKey::Enter
               : key == 1             ? MessageKey::Escape
               : key == 57            ? MessageKey::Space
                                      : MessageKey::Other;
    }
    const auto found = messageKeys_->find(key + 8);  // XKB's codes are Linux's + 8
    return found == messageKeys_->end() ? MessageKey::Other : found->second;
}

void WaylandDisplay::surfaceGone(wl_surface* surface) {
    if (pointerSurface_ == surface) pointerSurface_ = nullptr;
    if (keyboardSurface_ == surface) keyboardSurface_ = nullptr;
}

}  // namespace plorvane::wayland
