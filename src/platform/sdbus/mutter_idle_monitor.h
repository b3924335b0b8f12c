#pragma once
// GNOME's idle time: its compositor (mutter) offers no idle protocol to
// Wayland clients but tells the idle time on the session bus, as
// org.gnome.Mutter.IdleMonitor at /org/gnome/Mutter/IdleMonitor/Core. An
// idle watch fires once the session has had no input for a given time, a
// user-active watch at the next input (once). Through sd-bus, loaded at run
// time as for the screensaver service. Applications' holds that GNOME's
// session manager keeps (org.gnome.SessionManager's IsInhibited) hold an idle
// period back; when the last one goes, the period comes after the idle time
// more. This header includes no sd-bus header.

#include <functional>
#include <memory>
#include <string>

#include "platform/idle_session.h"

namespace plorvane {

// The bus's name, which only GNOME's compositor owns.
inline constexpr const char* kMutterIdleMonitorName = "org.gnome.Mutter.IdleMonitor";

// Opens the session bus and checks that the idle monitor answers. Null when
// it does not: no libsystemd, no session bus, or no GNOME (`why` stays
// empty: the watcher then says what the compositor lacks).
std::unique_ptr<IdleTimeSource> openMutterIdleMonitor(
    const std::function<void(int fd, std::function<void()> readable)>& watch, std::string* why);

}  // namespace plorvane
