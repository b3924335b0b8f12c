#pragma once
// Where the data folder is looked up: the process's environment and, on
// POSIX systems, the user's entry in the password database. The system's
// own sources live in platform/posix/ and platform/win32/; tests give their
// own.

#include <functional>
#include <optional>
#include <string>

namespace plorvane {

struct DataFolderSources {
    // The value of an environment variable; nothing when it is not set.
    std::function<std::optional<std::string>(const char* name)> variable;
    // The home folder of the user who runs the program, from the password
    // database; nothing when the user has no entry there. Not used on Windows.
    std::function<std::optional<std::string>()> accountHome;

    // The process's environment and getpwuid(getuid()); on Windows the
    // environment alone, its values in UTF-8.
    static DataFolderSources system();
};

}  // namespace plorvane
