#include "platform/sdbus/screensaver_service.h"

#include <dlfcn.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <type_traits>

namespace plorvane {

namespace {

// libsystemd is loaded when the watcher serves the bus, not with the
// program: every other mode would otherwise map it and the libraries it
// needs (compression, cryptography) for nothing. These are the calls used.
struct SdBus {
    decltype(&::sd_bus_open_user) open_user;
    decltype(&::sd_bus_add_object_vtable) add_object_vtable;
    decltype(&::sd_bus_request_name) request_name;
    decltype(&::sd_bus_get_fd) get_fd;
    decltype(&::sd_bus_process) process;
    decltype(&::sd_bus_flush) flush;
    decltype(&::sd_bus_flush_close_unref) flush_close_unref;
    decltype(&::sd_bus_slot_unref) slot_unref;
    decltype(&::sd_bus_message_read) message_read;
    decltype(&::sd_bus_reply_method_return) reply_method_return;
    decltype(&::sd_bus_track_new) track_new;
    decltype(&::sd_bus_track_add_sender) track_add_sender;
    decltype(&::sd_bus_track_unref) track_unref;
    // What the library checks a vtable's layout against.
    const unsigned* vtableFormat;
};

// The library's calls, or null when it is not there.
const SdBus* loadSdBus() {
    static const SdBus* const loaded = []() -> const SdBus* {
        void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static SdBus calls;
        bool all = true;
        const auto load = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
            all = all && call;
        };
        load(calls.open_user, "sd_bus_open_user");
        load(calls.add_object_vtable, "sd_bus_add_object_vtable");
        load(calls.request_name, "sd_bus_request_name");
        load(calls.get_fd, "sd_bus_get_fd");
        load(calls.process, "sd_bus_process");
        load(calls.flush, "sd_bus_flush");
        load(calls.flush_close_unref, "sd_bus_flush_close_unref");
        load(calls.slot_unref, "sd_bus_slot_unref");
        load(calls.message_read, "sd_bus_message_read");
        load(calls.reply_method_return, "sd_bus_reply_method_return");
        load(calls.track_new, "sd_bus_track_new");
        load(calls.track_add_sender, "sd_bus_track_add_sender");
        load(calls.track_unref, "sd_bus_track_unref");
        calls.vtableFormat = static_cast<const unsigned*>(::dlsym(library, "sd_bus_object_vtable_format"));
        all = all && calls.vtableFormat;
        return all ? &calls : nullptr;
    }();
    return loaded;
}

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
// Applications call it on either path.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// The loaded library; only called once it loaded.
const SdBus& sd() { return *loadSdBus(); }

class ScreenSaverService final : public IdleInhibitions {
public:
    explicit ScreenSaverService(sd_bus* bus) : bus_(bus) {}
    ~ScreenSaverService() override {
        for (auto& [cookie, track] : holds_) sd().track_unref(track);
        for (sd_bus_slot* slot : slots_) sd().slot_unref(slot);
        sd().flush_close_unref(bus_);
    }

    bool start(std::string* why) {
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
        if (int r = sd().message_read(m, "ss", &application, &reason); r < 0) return r;
        // The hold lasts while its caller stays on the bus.
        sd_bus_track* track = nullptr;
        if (int r = sd().track_new(s.bus_, &track, callerLeft, data); r < 0) return r;
        if (int r = sd().track_add_sender(track, m); r < 0) {
            sd().track_unref(track);
            return r;
        }
        const std::uint32_t cookie = s.next_++;
        s.holds_[cookie] = track;
        return sd().reply_method_return(m, "u", cookie);
    }

    static int uninhibit(sd_bus_message* m, void* data, sd_bus_error*) {
        ScreenSaverService& s = of(data);
        std::uint32_t cookie = 0;
        if (int r = sd().message_read(m, "u", &cookie); r < 0) return r;
        const int r = sd().reply_method_return(m, "");
        s.release(s.holds_.find(cookie));
        return r;
    }

    static int callerLeft(sd_bus_track* track, void* data) {
        ScreenSaverService& s = of(data);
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
    s->process();
    return service;
}

}  // namespace plorvane
