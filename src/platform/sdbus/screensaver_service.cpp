/*
 * Serves the freedesktop screensaver inhibitions on the session bus. ScreenSaverService registers
 * Inhibit and UnInhibit on both paths and then takes the name. Each Inhibit keeps a bus track of
 * its caller under a new cookie, and UnInhibit or the caller leaving drops it; when the last one
 * goes, the released handler runs. All bus work happens in process(), which the watcher calls when
 * the bus descriptor is readable.
 */
#include "platform/sdbus/screensaver_service.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/sdbus/sd_bus_library.h"

namespace plorvane {

namespace {

using sdbus::loadSdBus;
using sdbus::sd;

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
// Applications call it on either path.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

class ScreenSaverService final : public IdleInhibitions {
public:
    explicit ScreenSaverService(sd_bus* bus) : bus_(bus) {}
    // Tracks and slots are dropped before the bus they were made on is flushed and closed.
    ~ScreenSaverService() override {
        for (auto& [cookie, track] : holds_) sd().track_unref(track);
        for (sd_bus_slot* slot : slots_) sd().slot_unref(slot);
        sd().flush_close_unref(bus_);
    }

    bool start(std::string* why) {
        // Entry 0 is the start and entries 1 to 3 copy kMethods with its end marker, which fills
        // vtable_'s four entries exactly.
        vtable_[0].type = _SD_BUS_VTABLE_START;
        vtable_[0].x.start.element_size = sizeof(sd_bus_vtable);
        vtable_[0].x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
        vtable_[0].x.start.vtable_format_reference = sd().vtableFormat;
        std::copy(std::begin(kMethods), std::end(kMethods), vtable_ + 1);
        for (std::size_t i = 0; i < 2; ++i)
            if (sd().add_object_vtable(bus_, &slots_[i], kPaths[i], kInterface, vtable_, this) < 0) {
                if (why) *why = "the session bus refused the screensaver's object";
                return false;
            }
        // With no flags the name is not taken from a current owner, and the call then fails with
        // -EEXIST.
        const int r = sd().request_name(bus_, kName, 0);
        if (r < 0) {
            if (why)
                *why = r == -EEXIST ? "another program owns org.freedesktop.ScreenSaver on the session bus"
                                    : std::string("the session bus refused the name org.freedesktop.ScreenSaver: ") +
                                          std::strerror(-r);
            return false;
        }
        return true;
    }

    int fd() const { return sd().get_fd(bus_); }

    void process() {
        // sd_bus_process returns a positive value while it did work, so this handles every waiting
        // message; the flush then sends the queued replies.
        while (sd().process(bus_, nullptr) > 0) {
        }
        sd().flush(bus_);
    }

    bool held() const override { return !holds_.empty(); }
    void setReleasedHandler(std::function<void()> handler) override { released_ = std::move(handler); }

private:
    static ScreenSaverService& of(void* data) { return *static_cast<ScreenSaverService*>(data); }

    static int inhibit(sd_bus_message* m, void* data, sd_bus_error*) {
        ScreenSaverService& s = of(data);
        const char* application = nullptr;
        const char* reason = nullptr;
        // A negative return goes back to sd-bus, which answers the caller with an error.
        if (int r = sd().message_read(m, "ss", &application, &reason); r < 0) return r;
        // The hold lasts while its caller stays on the bus.
        sd_bus_track* track = nullptr;
        if (int r = sd().track_new(s.bus_, &track, callerLeft, data); r < 0) return r;
        // When the sender cannot be tracked, the new track is released and no cookie is handed
        // out.
        if (int r = sd().track_add_sender(track, m); r < 0) {
            sd().track_unref(track);
            return r;
        }
        // Cookies count up from 1. Two Inhibit calls from one caller get two cookies and two
        // tracks.
        const std::uint32_t cookie = s.next_++;
        s.holds_[cookie] = track;
        return sd().reply_method_return(m, "u", cookie);
    }

    static int uninhibit(sd_bus_message* m, void* data, sd_bus_error*) {
        ScreenSaverService& s = of(data);
        std::uint32_t cookie = 0;
        if (int r = sd().message_read(m, "u", &cookie); r < 0) return r;
        // The reply goes out before the release, so the caller is answered before the released
        // handler runs. An unknown cookie still gets an empty reply.
        const int r = sd().reply_method_return(m, "");
        s.release(s.holds_.find(cookie));
        return r;
    }

    static int callerLeft(sd_bus_track* track, void* data) {
        ScreenSaverService& s = of(data);
        // Holds are keyed by cookie, so the track whose caller left is found by a linear search.
        for (auto it = s.holds_.begin(); it != s.holds_.end(); ++it)
            if (it->second == track) {
                s.release(it);
                break;
            }
        return 0;
    }

    void release(std::map<std::uint32_t, sd_bus_track*>::iterator it) {
        if (it == holds_.end()) return;
        sd().track_unref(it->second);
        holds_.erase(it);
        // The handler runs only when the last hold goes, not on every release.
        if (holds_.empty() && released_) released_();
    }

    // The methods; the vtable's start, which names the library's layout
    // (SD_BUS_VTABLE_START takes its address at link time), is made once the
    // library is loaded.
    static const sd_bus_vtable kMethods[3];
    sd_bus_vtable vtable_[4] = {};

    sd_bus* bus_;
    sd_bus_slot* slots_[2] = {nullptr, nullptr};
    std::map<std::uint32_t, sd_bus_track*> holds_;
    std::uint32_t next_ = 1;
    std::function<void()> released_;
};

const sd_bus_vtable ScreenSaverService::kMethods[3] = {
    SD_BUS_METHOD("Inhibit", "ss", "u", ScreenSaverService::inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", ScreenSaverService::uninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Each failure returns null with `why` set. A failed start destroys the service, which closes the
// bus.
std::unique_ptr<IdleInhibitions> serveScreenSaverInhibitions(
    const std::function<void(int fd, std::function<void()> readable)>& watch, std::string* why) {
    if (!loadSdBus()) {
        if (why) *why = "libsystemd cannot be loaded for the session bus";
        return nullptr;
    }
    sd_bus* bus = nullptr;
    if (sd().open_user(&bus) < 0) {
        if (why) *why = "there is no session bus";
        return nullptr;
    }
    auto service = std::make_unique<ScreenSaverService>(bus);
    if (!service->start(why)) return nullptr;
    ScreenSaverService* s = service.get();
    watch(s->fd(), [s] { s->process(); });
    // Handles anything already waiting before the watcher's first poll.
    s->process();
    return service;
}

}  // namespace plorvane
