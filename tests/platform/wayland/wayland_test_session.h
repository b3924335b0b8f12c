#pragma once
// What the private compositors of the Wayland end-to-end tests (sway and
// KWin) share: the user their sessions run as, their screenshots, and the
// tail of a log for a failure's message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace plorvane::testing {

// The user the session's programs run as; nothing when running as root and
// the test user is missing.
std::optional<ProcessUser> sessionUser();

// Gives a file or folder to the session's user (a no-op when the tests run
// as that user).
void giveTo(const std::filesystem::path& path, const ProcessUser& user);

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A binary PPM (P6, 8 bits a channel) read from `file`; empty when it is
// missing or of another kind.
Screenshot readPpm(const std::filesystem::path& file);

// The last `lines` lines of `text`.
std::string lastLines(const std::string& text, std::size_t lines);

// `env` with `extra` added, an entry of `extra` taking the place of one of
// the same name.
std::vector<std::string> withEntries(std::vector<std::string> env, const std::vector<std::string>& extra);

// A session bus of its own for a compositor's session (`daemon`: the path
// of dbus-daemon), as `user`, at the place its clients look for by default
// ($XDG_RUNTIME_DIR/bus, `runtime` being that folder), its output to `log`.
// Returned once it listens; when it did not start, a process that has
// ended, and `why` says so.
Process startSessionBus(const std::string& daemon, const ProcessUser& user, const std::filesystem::path& runtime,
                        const std::vector<std::string>& env, const std::filesystem::path& log, std::string* why);
// Ends the bus and what it may have started, in its process group.
void stopSessionBus(Process& bus);

}  // namespace plorvane::testing
