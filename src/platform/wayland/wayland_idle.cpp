// The session's idle time on Wayland: the compositor's idle notifications,
// ext_idle_notifier_v1 where it offers them (KDE Plasma 5.27 and 6, sway
// 1.8 and later, Hyprland, niri, COSMIC, labwc), else KDE's
// org_kde_kwin_idle (older KDE Plasma 5, sway 1.7). Both count only the user's input and hold the time
// back while an application inhibits idling. Where the compositor offers
// neither (GNOME's), a source on the session bus may tell the idle time
// instead; the connection then still ends the watcher when the compositor
// goes. A connection of its own, with no surface.

#include <ext-idle-notify-v1-client-protocol.h>
#include <idle-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/idle_session.h"
#include "platform/poll_loop.h"
#include "platform/wayland/connection_pump.h"
#include "platform/wayland/wayland_platform.h"

namespace plorvane {

namespace wayland {

namespace {

// Idle session on a Wayland connection of its own: start() binds a seat and an idle protocol,
// watchIdle() asks for a single notification, and timers, child processes, descriptors and the run
// itself all go to one poll loop, through which the pump also reads the connection.
class WaylandIdleSession final : public IdleSession {
public:
    // The session owns the display from here on. Members are built in declaration order, so loop_
    // exists before the pump that is given it.
    explicit WaylandIdleSession(wl_display* display)
        : display_(display), pump_(std::make_unique<ConnectionPump>(display, loop_)) {}

    // The notification objects go while the connection is still open. The other source and the
    // pump, which both use the loop, go next. The disconnect comes last because every proxy
    // belongs to the display.
    ~WaylandIdleSession() override {
        if (extNotification_) ext_idle_notification_v1_destroy(extNotification_);
        if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
        other_.reset();
        pump_.reset();
        loop_.setEndRequestHandler(nullptr);
        wl_display_disconnect(display_);
    }

    // A single round trip brings in the registry's globals, and globalAdded binds them before any
    // check below. On false, *why (when given) holds the reason.
    bool start(std::string* why, const IdleTimeSourceOpener& otherSource) {
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistryListener, this);
        if (wl_display_roundtrip(display_) < 0) return false;
        // The other source is tried only when neither idle protocol was bound. Its descriptors
        // join this loop, so the pump keeps reading the compositor's connection beside it.
        if (!extNotifier_ && !kdeIdle_ && otherSource) {
            std::string failed;
            const auto watch = [this](int fd, std::function<void()> readable) {
                loop_.watchAlso(fd, std::move(readable));
            };
            other_ = otherSource(watch, &failed);
            // A null source with `failed` still empty means nothing could be opened. The code then
            // falls through, and the Wayland check reports the missing protocol; a non-empty
            // `failed` is returned as the reason instead.
            if (other_) return true;
            if (!failed.empty()) {
                if (why) *why = failed;
                return false;
            }
        }
        // Reached also when an idle protocol is present but no seat was announced, since both
        // requests need a seat.
        if (!seat_ || (!extNotifier_ && !kdeIdle_)) {
            if (why)
                *why = seat_ ? "the Wayland compositor tells no idle time (it offers neither ext_idle_notifier_v1 "
                               "nor org_kde_kwin_idle)"
                             : "the Wayland compositor has no seat";
            return false;
        }
        return true;
    }

    std::string source() const override {
        // The precedence is the one watchIdle uses: the other source first, then
        // ext_idle_notifier_v1 when both protocols were bound, and KDE's last.
        return other_ ? other_->name() : extNotifier_ ? "ext_idle_notifier_v1" : "org_kde_kwin_idle";
    }

    // The callbacks are kept here and are called only from the listeners, through becameIdle and
    // becameActive.
    void watchIdle(std::uint32_t timeoutMs, std::function<void()> idle, std::function<void()> active) override {
        if (other_) {
            other_->watchIdle(timeoutMs, std::move(idle), std::move(active));
            return;
        }
        idle_ = std::move(idle);
        active_ = std::move(active);
        if (extNotifier_) {
            extNotification_ = ext_idle_notifier_v1_get_idle_notification(extNotifier_, timeoutMs, seat_);
            ext_idle_notification_v1_add_listener(extNotification_, &kExtListener, this);
        } else {
            kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeoutMs);
            org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeListener, this);
        }
        // The request is sent now rather than on the loop's next pass, so the compositor starts
        // counting at once.
        pump_->flush();
    }

    void watchChild(int pid, std::function<void(int status)> ended) override {
        loop_.watchChild(pid, std::move(ended));
    }
    void watchDescriptor(int fd, std::function<void()> readable) override { loop_.watchAlso(fd, std::move(readable)); }
    Scheduler& scheduler() override { return loop_; }
    void setEndRequestHandler(std::function<void(int status)> handler) override {
        loop_.setEndRequestHandler(std::move(handler));
    }
    int run() override { return loop_.run(); }
    void quit(int status) override { loop_.quit(status); }

private:
    // Only the first global of each interface is bound, at version 1; any later one of the same
    // kind is ignored, and the advertised version is unused.
    void globalAdded(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
        if (is(wl_seat_interface) && !seat_)
            seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (is(ext_idle_notifier_v1_interface) && !extNotifier_)
            extNotifier_ =
                static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        else if (is(org_kde_kwin_idle_interface) && !kdeIdle_)
            kdeIdle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
    void becameIdle() {
        if (idle_) idle_();
    }
    void becameActive() {
        if (active_) active_();
    }

    // Every listener here receives this session as its user data.
    static WaylandIdleSession& of(void* data) { return *static_cast<WaylandIdleSession*>(data); }
    // global_remove does nothing, so a global that goes away later goes unnoticed here.
    static constexpr wl_registry_listener kRegistryListener = {
        .global = [](void* d, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t version) {
            of(d).globalAdded(r, name, interface, version);
        },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    static constexpr ext_idle_notification_v1_listener kExtListener = {
        .idled = [](void* d, ext_idle_notification_v1*) { of(d).becameIdle(); },
        .resumed = [](void* d, ext_idle_notification_v1*) { of(d).becameActive(); },
    };
    static constexpr org_kde_kwin_idle_timeout_listener kKdeListener = {
        .idle = [](void* d, org_kde_kwin_idle_timeout*) { of(d).becameIdle(); },
        .resumed = [](void* d, org_kde_kwin_idle_timeout*) { of(d).becameActive(); },
    };

    wl_display* display_;
    PollLoop loop_;
    std::unique_ptr<ConnectionPump> pump_;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* extNotifier_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    // At most one notification object exists, made by watchIdle under whichever protocol was
    // bound; the destructor releases it.
    ext_idle_notification_v1* extNotification_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    // When set, watchIdle and source() use it, and of the Wayland objects only the connection
    // stays in use.
    std::unique_ptr<IdleTimeSource> other_;
    std::function<void()> idle_;
    std::function<void()> active_;
};

}  // namespace

}  // namespace wayland

// Returns null when no compositor can be reached or start() fails; in the second case the
// session's destructor disconnects the display.
std::unique_ptr<IdleSession> openWaylandIdleSession(std::string* why, const IdleTimeSourceOpener& otherSource) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    auto session = std::make_unique<wayland::WaylandIdleSession>(display);
    if (!session->start(why, otherSource)) return nullptr;
    return session;
}

}  // namespace plorvane
