// The change-password dialog through mpr.dll, looked up at run time: a
// system without the export must still start the program, so it is not
// imported.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/password_change.h"

namespace plorvane {

SystemExportFinder systemExports() {
    return [](const char* library, const char* name) -> void* {
        // A library is looked up by name only in the system folder: a
        // screensaver is often started from a folder anyone can write to.
        const HMODULE module = ::LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return nullptr;
        // The library stays loaded for the life of the process, so the
        // address stays good; "/A" ends right after the call.
        return reinterpret_cast<void*>(::GetProcAddress(module, name));
    };
}

bool changeScreenSaverPassword(std::uint32_t owner, const SystemExportFinder& find) {
    void* found = find ? find("mpr.dll", "PwdChangePasswordA") : nullptr;
    if (!found) return false;
    const auto change = reinterpret_cast<ChangePasswordFunction>(found);
    // "SCRSAVE" is the registry key of the screensaver's password provider.
    change("SCRSAVE", reinterpret_cast<void*>(static_cast<std::uintptr_t>(owner)), 0, 0);
    return true;
}

}  // namespace plorvane
