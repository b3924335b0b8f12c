#include "platform/data_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace plorvane {

namespace {

// An absolute path, or nothing.
std::optional<std::filesystem::path> absoluteFolder(const std::optional<std::string>& value) {
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

}  // namespace

DataFolderSources DataFolderSources::system() {
    DataFolderSources s;
    s.variable = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    };
    s.accountHome = []() -> std::optional<std::string> {
        const passwd* entry = ::getpwuid(::getuid());
        if (!entry || !entry->pw_dir) return std::nullopt;
        return std::string(entry->pw_dir);
    };
    return s;
}

DataFolder DataFolder::fromEnvironment() { return fromEnvironment(DataFolderSources::system()); }

DataFolder DataFolder::fromEnvironment(const DataFolderSources& sources) {
    if (const auto own = sources.variable("PLORVANE_HOME"); own && !own->empty()) return DataFolder(*own);
    if (const auto xdg = absoluteFolder(sources.variable("XDG_CONFIG_HOME"))) return DataFolder(*xdg / "plorvane");
    std::optional<std::filesystem::path> home = absoluteFolder(sources.variable("HOME"));
    if (!home && sources.accountHome) home = absoluteFolder(sources.accountHome());
    if (!home) return DataFolder(std::filesystem::path());
    return DataFolder(*home / ".config" / "plorvane");
}

bool DataFolder::ensureExists(std::string* error) const {
    if (isNone()) {
        if (error) *error = "no data folder: HOME is not an absolute path and the user has no home folder";
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(root_, ec)) return true;
    if (root_.has_parent_path()) {
        std::filesystem::create_directories(root_.parent_path(), ec);
        // An error shows up in the mkdir below.
    }
    if (::mkdir(root_.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = root_.string() + ": cannot create the folder: " + std::strerror(errno);
        return false;
    }
    if (!std::filesystem::is_directory(root_, ec)) {
        if (error) *error = root_.string() + ": exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace plorvane
