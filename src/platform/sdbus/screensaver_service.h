#pragma once
// The session bus's org.freedesktop.ScreenSaver inhibitions, served by the
// idle watcher through sd-bus (libsystemd's client, on every system with
// systemd, and without a main loop of its own: its one descriptor joins the
// watcher's poll). libsystemd is loaded at run time, for the watcher alone.
// This header includes no sd-bus header.

#include <functional>
#include <memory>
#include <string>

#include "platform/idle_inhibitions.h"

namespace plorvane {

// Takes the name org.freedesktop.ScreenSaver on the session bus and serves
// Inhibit and UnInhibit on /org/freedesktop/ScreenSaver and /ScreenSaver;
// an inhibition goes with its UnInhibit or when its caller leaves the bus.
// `watch(fd, readable)` is asked to call `readable` whenever the bus's
// descriptor can be read. Null, with `why`, when there is no session bus or
// another program owns the name (it then holds the saver back itself, as
// the desktop's own does).
std::unique_ptr<IdleInhibitions> serveScreenSaverInhibitions(
    const std::function<void(int fd, std::function<void()> readable)>& watch, std::string* why);

}  // namespace plorvane
