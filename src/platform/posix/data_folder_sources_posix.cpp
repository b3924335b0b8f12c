// Where the data folder is looked up on POSIX systems: the environment and
// the password database.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/data_folder_sources.h"

namespace plorvane {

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

}  // namespace plorvane
