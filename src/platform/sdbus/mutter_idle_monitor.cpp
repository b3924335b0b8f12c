#include "platform/sdbus/mutter_idle_monitor.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>

#include "platform/sdbus/sd_bus_library.h"

namespace plorvane {

namespace {

using sdbus::loadSdBus;
using sdbus::sd;

constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";
// GNOME's session manager keeps applications' holds on the idle time
// (GTK's inhibit, the desktop portal's Inhibit); mutter's idle time does
// not count them.
constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
// IsInhibited's flag for "the session marked idle".
constexpr std::uint32_t kInhibitIdle = 8;

class MutterIdleMonitor final : public IdleTimeSource {
public:
    explicit MutterIdleMonitor(sd_bus* bus) : bus_(bus) {}
    ~MutterIdleMonitor() override {
        if (fired_) sd().slot_unref(fired_);
        if (removed_) sd().slot_unref(removed_);
        sd().flush_close_unref(bus_);
    }

    // Whether the monitor answers on this bus; the signals of its watches
    // and of the holds' end.
    bool start() {
        if (!idleTime()) return false;
        return sd().match_signal(bus_, &fired_, kMutterIdleMonitorName, kPath, kInterface, "WatchFired", watchFired,
                                 this) >= 0 &&
               sd().match_signal(bus_, &removed_, kSessionManager, kSessionManagerPath, kSessionManager,
                                 "InhibitorRemoved", inhibitorRemoved, this) >= 0;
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
        timeoutMs_ = timeoutMs;
        // The idle watch stays: it fires at every idle period that reaches
        // the time.
        idleWatch_ = addIdleWatch(timeoutMs);
    }

private:
    // Calls a method of `interface` at `destination`, with arguments as
    // sd_bus_call_method takes them; the reply goes to `reply` when given,
    // else it is released.
    template <typename... Args>
    bool call(sd_bus_message** reply, const char* destination, const char* path, const char* interface,
              const char* method, const char* types, Args... args) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* answer = nullptr;
        const int r = sd().call_method(bus_, destination, path, interface, method, &error, &answer, types, args...);
        sd().error_free(&error);
        if (reply && r >= 0)
            *reply = answer;
        else if (answer)
            sd().message_unref(answer);
        return r >= 0;
    }

    // The one value a method answers with, of the D-Bus type `replyType`;
    // nothing when the call fails.
    template <typename T, typename... Args>
    std::optional<T> value(const char* replyType, const char* destination, const char* path, const char* interface,
                           const char* method, const char* types, Args... args) {
        sd_bus_message* reply = nullptr;
        if (!call(&reply, destination, path, interface, method, types, args...)) return std::nullopt;
        T v{};
        const bool read = sd().message_read(reply, replyType, &v) >= 0;
        sd().message_unref(reply);
        return read ? std::optional<T>(v) : std::nullopt;
    }

    // A new watch's id, 0 when it could not be added (mutter's ids start at 1).
    std::uint32_t addIdleWatch(std::uint64_t intervalMs) {
        return value<std::uint32_t>("u", kMutterIdleMonitorName, kPath, kInterface, "AddIdleWatch", "t", intervalMs)
            .value_or(0);
    }
    std::uint32_t addActiveWatch() {
        return value<std::uint32_t>("u", kMutterIdleMonitorName, kPath, kInterface, "AddUserActiveWatch", "")
            .value_or(0);
    }
    void removeWatch(std::uint32_t& id) {
        if (id) call(nullptr, kMutterIdleMonitorName, kPath, kInterface, "RemoveWatch", "u", id);
        id = 0;
    }
    // In milliseconds; nothing when the monitor does not answer.
    std::optional<std::uint64_t> idleTime() {
        return value<std::uint64_t>("t", kMutterIdleMonitorName, kPath, kInterface, "GetIdletime", "");
    }

    // Whether an application holds the idle time back; without GNOME's
    // session manager nothing does.
    bool held() {
        return value<int>("b", kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited", "u",
                          kInhibitIdle)
                   .value_or(0) != 0;
    }

    void idlePeriod() {
        // The next input: a user-active watch fires once, so one is added
        // at each idle period.
        if (!activeWatch_) activeWatch_ = addActiveWatch();
        held_ = held();
        if (!held_ && idle_) idle_();
    }

    // The last hold went while the session is still idle: a whole idle time
    // more from now, as if the hold had been input.
    void holdRemoved() {
        if (!held_ || held()) return;
        held_ = false;
        removeWatch(afterHold_);
        afterHold_ = addIdleWatch(idleTime().value_or(0) + timeoutMs_);
    }

    void userActive() {
        activeWatch_ = 0;
        held_ = false;
        removeWatch(afterHold_);
        if (active_) active_();
    }

    static MutterIdleMonitor& of(void* data) { return *static_cast<MutterIdleMonitor*>(data); }

    static int watchFired(sd_bus_message* m, void* data, sd_bus_error*) {
        MutterIdleMonitor& self = of(data);
        std::uint32_t id = 0;
        if (sd().message_read(m, "u", &id) < 0 || id == 0) return 0;
        if (id == self.idleWatch_) {
            self.idlePeriod();
        } else if (id == self.afterHold_) {
            self.removeWatch(self.afterHold_);
            self.idlePeriod();
        } else if (id == self.activeWatch_) {
            self.userActive();
        }
        return 0;
    }

    static int inhibitorRemoved(sd_bus_message*, void* data, sd_bus_error*) {
        of(data).holdRemoved();
        return 0;
    }

    sd_bus* bus_;
    sd_bus_slot* fired_ = nullptr;
    sd_bus_slot* removed_ = nullptr;
    std::uint32_t timeoutMs_ = 0;
    std::uint32_t idleWatch_ = 0;
    std::uint32_t activeWatch_ = 0;
    std::uint32_t afterHold_ = 0;  // the idle watch that follows a hold's end
    bool held_ = false;            // an idle period held back, not yet ended by input
    std::function<void()> idle_;
    std::function<void()> active_;
};

}  // namespace

std::unique_ptr<IdleTimeSource> openMutterIdleMonitor(
    const std::function<void(int fd, std::function<void()> readable)>& watch, std::string*) {
    // Without libsystemd or a session bus the compositor's own lack is what
    // the user hears about.
    if (!loadSdBus()) return nullptr;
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
