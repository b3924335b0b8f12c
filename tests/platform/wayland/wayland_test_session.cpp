/*
 * Provides helpers for the Wayland end-to-end sessions: choosing the user the session runs as and
 * giving it files, decoding a P6 screenshot into packed pixels, keeping only the tail of a log,
 * merging environment entries, and running a private dbus-daemon. startSessionBus uses lastLines
 * to turn the bus log into its failure message. stopSessionBus ends a bus that startSessionBus
 * returned, signalling its whole process group first.
 */
#include "wayland_test_session.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace plorvane::testing {

std::optional<ProcessUser> sessionUser() {
    // When not root, the session keeps the current ids with no switch, so giveTo leaves ownership
    // alone.
    if (::geteuid() != 0) return ProcessUser{::getuid(), ::getgid(), false};
    const passwd* pw = ::getpwnam("plorvane-test");
    if (!pw) return std::nullopt;
    return ProcessUser{pw->pw_uid, pw->pw_gid, true};
}

void giveTo(const std::filesystem::path& path, const ProcessUser& user) {
    if (user.switchTo && ::chown(path.c_str(), user.uid, user.gid) != 0) std::abort();
}

Screenshot readPpm(const std::filesystem::path& file) {
    Screenshot shot;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Skips the single whitespace byte after maxval so the read starts at the first pixel byte.
    in.get();
    if (!in || magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return shot;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h * 3);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return shot;
    shot.width = w;
    shot.height = h;
    shot.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    return shot;
}

std::string lastLines(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    // For "a\nb\nc\n" and 2 lines, at goes 6→5→3→1, and substr(2) gives "b\nc\n". With too few
    // newlines, rfind gives npos and the whole text is kept.
    for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
    return text.substr(at == std::string::npos ? 0 : at + 1);
}

std::vector<std::string> withEntries(std::vector<std::string> env, const std::vector<std::string>& extra) {
    for (const std::string& x : extra) {
        // The name keeps its '=', so "PATH=" does not also remove "PATHX=" entries.
        const std::string name = x.substr(0, x.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(x);
    }
    return env;
}

Process startSessionBus(const std::string& daemon, const ProcessUser& user, const std::filesystem::path& runtime,
                        const std::vector<std::string>& env, const std::filesystem::path& log, std::string* why) {
    Process bus(user,
                {daemon, "--session", "--nofork", "--nopidfile",
                 "--address=unix:path=" + (runtime / "bus").string()},
                env, log);
    // The start counts as failed if the wait times out or the daemon has already exited, even when
    // the socket appeared.
    if (!waitUntil([&] { return bus.poll() || std::filesystem::exists(runtime / "bus"); }) || bus.poll()) {
        std::ifstream in(log);
        *why = "the session bus did not start: " + lastLines(std::string(std::istreambuf_iterator<char>(in), {}), 10);
        bus.signal(SIGKILL);
        bus.wait();
    }
    return bus;
}

void stopSessionBus(Process& bus) {
    // Only a bus that is still running gets SIGTERM, sent to its process group so its children end
    // too.
    if (bus.pid() > 0 && !bus.poll()) ::kill(-bus.pid(), SIGTERM);
    if (!bus.wait(std::chrono::seconds(5))) bus.signal(SIGKILL);
    bus.wait();
}

}  // namespace plorvane::testing
