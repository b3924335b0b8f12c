#include "platform/wayland/connection_pump.h"

#include <cerrno>

namespace plorvane::wayland {

ConnectionPump::ConnectionPump(wl_display* display, PollLoop& loop) : display_(display), loop_(loop) {
    loop_.watch(
        wl_display_get_fd(display_), [this] { prepare(); }, [this](bool readable) { dispatch(readable); });
}

ConnectionPump::~ConnectionPump() {
    loop_.watch(-1, nullptr, nullptr);
    if (reading_) wl_display_cancel_read(display_);
}

void ConnectionPump::prepare() {
    if (loop_.connectionWasLost()) return;
    // Events already read (during a round trip, or queued with others) are
    // handled before sleeping; then the connection is ready to be read.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            loop_.connectionLost();
            return;
        }
        if (loop_.quitting()) return;
    }
    reading_ = true;
    // A full socket keeps the rest for the next wake (at the latest the
    // next frame of the sprite).
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        reading_ = false;
        loop_.connectionLost();
    }
}

void ConnectionPump::dispatch(bool readable) {
    if (loop_.connectionWasLost() || !reading_) return;
    reading_ = false;
    if (readable) {
        if (wl_display_read_events(display_) < 0) {
            loop_.connectionLost();
            return;
        }
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) loop_.connectionLost();
}

void ConnectionPump::flush() {
    if (!loop_.connectionWasLost()) wl_display_flush(display_);
}

}  // namespace plorvane::wayland
