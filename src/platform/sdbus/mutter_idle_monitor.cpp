#include "platform/sdbus/mutter_idle_monitor.h"

#include <systemd/sd-bus.h>

#include <cstdint>

#include "platform/sdbus/sd_bus_library.h"

namespace plorvane {

namespace {

using sdbus::loadSdBus;
using sdbus::sd;

constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

class MutterIdleMonitor final : public IdleTimeSource {
public:
    explicit MutterIdleMonitor(sd_bus* bus) : bus_(bus) {}
    ~MutterIdleMonitor() override {
        if (fired_) sd().slot_unref(fired_);
        sd().flush_close_unref(bus_);
    }

    // Whether the monitor answers on this bus, and the signal of its watches.
    bool start() {
        std::uint64_t idleMs = 0;
        sd_bus_message* reply = nullptr;
        if (!call("GetIdletime", &reply)) return false;
        const bool read = sd().message_read(reply, "t", &idleMs) >= 0;
        sd().message_unref(reply);
        if (!read) return false;
        return sd().match_signal(bus_, &fired_, kMutterIdleMonitorName, kPath, kInterface, "WatchFired", watchFired,
                                 this) >= 0;
    }

    int fd() const { return sd().get_fd(bus_); }

    void process() {
        while (sd().process(bus_, nullptr) > 0) {
        }
        sd().flush(bus_);
    }

    std::string name() const override { return kMutterIdleMonitorName; }

    void watchIdle(std::uint32_t timeoutMs, std::function<void()> idle, std::function<void()> active) override {
        idle_ = std::move(idle);
        active_ = std::move(active);
        // The idle watch stays: it fires at every idle period that reaches
        // the time.
        idleWatch_ = addWatch("AddIdleWatch", timeoutMs);
    }

private:
    // Calls a method of the monitor without arguments; the reply is the
    // caller's to release.
    bool call(const char* method, sd_bus_message** reply) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd().call_method(bus_, kMutterIdleMonitorName, kPath, kInterface, method, &error, reply, "");
        sd().error_free(&error);
        return r >= 0;
    }

    // The id of a new watch, or 0 (mutter's ids start at 1).
    std::uint32_t addWatch(const char* method, std::uint64_t intervalMs = 0) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int r = intervalMs
                          ? sd().call_method(bus_, kMutterIdleMonitorName, kPath, kInterface, method, &error, &reply,
                                             "t", intervalMs)
                          : sd().call_method(bus_, kMutterIdleMonitorName, kPath, kInterface, method, &error, &reply,
                                             "");
        sd().error_free(&error);
        std::uint32_t id = 0;
        if (r >= 0 && sd().message_read(reply, "u", &id) < 0) id = 0;
        if (reply) sd().message_unref(reply);
        return id;
    }

    static int watchFired(sd_bus_message* m, void* data, sd_bus_error*) {
        auto& self = *static_cast<MutterIdleMonitor*>(data);
        std::uint32_t id = 0;
        if (sd().message_read(m, "u", &id) < 0 || id == 0) return 0;
        if (id == self.idleWatch_) {
            // The next input: a user-active watch fires once, so one is
            // added at each idle period.
            if (!self.activeWatch_) self.activeWatch_ = self.addWatch("AddUserActiveWatch");
            if (self.idle_) self.idle_();
        } else if (id == self.activeWatch_) {
            self.activeWatch_ = 0;
            if (self.active_) self.active_();
        }
        return 0;
    }

    sd_bus* bus_;
    sd_bus_slot* fired_ = nullptr;
    std::uint32_t idleWatch_ = 0;
    std::uint32_t activeWatch_ = 0;
    std::function<void()> idle_;
    std::function<void()> active_;
};

}  // namespace

std::unique_ptr<IdleTimeSource> openMutterIdleMonitor(
    const std::function<void(int fd, std::function<void()> readable)>& watch, std::string* why) {
    if (!loadSdBus()) {
        if (why) *why = "libsystemd cannot be loaded for the session bus";
        return nullptr;
    }
    sd_bus* bus = nullptr;
    if (sd().open_user(&bus) < 0) return nullptr;
    auto monitor = std::make_unique<MutterIdleMonitor>(bus);
    if (!monitor->start()) return nullptr;
    MutterIdleMonitor* m = monitor.get();
    watch(m->fd(), [m] { m->process(); });
    m->process();
    return monitor;
}

}  // namespace plorvane
