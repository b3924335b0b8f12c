// Where the data folder is on POSIX systems: the XDG configuration folder.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "files/data_folder.h"

namespace plorvane {

// The reason that goes with the empty path that fromEnvironment returns when it finds no home.
const char* const DataFolder::kNoFolderReason =
    "no data folder: HOME is not an absolute path and the user has no home folder";

namespace {

// An absolute path, or nothing.
std::optional<std::filesystem::path> absoluteFolder(const std::optional<std::string>& value) {
    // Unset, empty or relative values give nothing: "config" is refused, "/home/u" is kept.
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

}  // namespace

DataFolderSources DataFolderSources::system() {
    DataFolderSources s;
    // An unset variable gives nothing; a variable set to an empty string gives that empty string.
    s.variable = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
    s.accountHome = []() -> std::optional<std::string> {
        const passwd* entry = ::getpwuid(::getuid());
        // The password database entry of the real user; asked only when HOME is not an absolute
        // path.
        if (!entry || !entry->pw_dir) return std::nullopt;
        return std::string(entry->pw_dir);
    };
    return s;
}

DataFolder DataFolder::fromEnvironment(const DataFolderSources& sources) {
    // The order of choice is PLORVANE_HOME as given (even a relative one), then
    // XDG_CONFIG_HOME/plorvane, then HOME/.config/plorvane, then the account's
    // home/.config/plorvane.
    if (const auto own = sources.variable("PLORVANE_HOME"); own && !own->empty()) return DataFolder(*own);
    if (const auto xdg = absoluteFolder(sources.variable("XDG_CONFIG_HOME"))) return DataFolder(*xdg / "plorvane");
    std::optional<std::filesystem::path> home = absoluteFolder(sources.variable("HOME"));
    if (!home && sources.accountHome) home = absoluteFolder(sources.accountHome());
    // The empty path stands for no data folder.
    if (!home) return DataFolder(std::filesystem::path());
    return DataFolder(*home / ".config" / "plorvane");
}

}  // namespace plorvane
