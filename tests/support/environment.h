#pragma once
// Sets and removes environment variables of this process, on POSIX systems
// and on Windows alike.

#include <cstdlib>

namespace plorvane::testing {

inline void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

inline void unsetVariable(const char* name) {
#ifdef _WIN32
    ::_putenv_s(name, "");  // an empty value removes the variable
#else
    ::unsetenv(name);
#endif
}

}  // namespace plorvane::testing
