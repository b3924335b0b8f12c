#include "platform/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace plorvane {

namespace {
const char* envValue(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}
}  // namespace

DataFolder DataFolder::fromEnvironment() {
    if (const char* home = envValue("PLORVANE_HOME")) return DataFolder(home);
    if (const char* xdg = envValue("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return DataFolder(std::filesystem::path(xdg) / "plorvane");
    const char* home = envValue("HOME");
    return DataFolder(std::filesystem::path(home ? home : ".") / ".config" / "plorvane");
}

bool DataFolder::ensureExists(std::string* error) const {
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
