#pragma once
// "/A": the system's dialog for changing the screensaver password, where the
// system still has one. Windows kept it in the multiple-provider router
// library "mpr" as PwdChangePasswordA in the days of screensaver passwords;
// a system without that export has nothing to show.

#include <cstdint>
#include <functional>

namespace plorvane {

// PwdChangePasswordA: the password provider's registry key name, the owner
// window and two reserved words; its result says nothing we act on.
using ChangePasswordFunction = unsigned long(__stdcall*)(const char* provider, void* owner, unsigned long, unsigned long);

// Finds the export `name` of the system library `library`; null when the
// library or the export is missing.
using SystemExportFinder = std::function<void*(const char* library, const char* name)>;

// Looks in the system folder's own copy of the library, never in the
// current or the program's folder.
SystemExportFinder systemExports();

// Shows the change-password dialog of the screensaver's password provider,
// owned by `owner`, and waits until the user closes it. Returns false when
// the system has no such dialog (nothing is shown then; that is no error).
bool changeScreenSaverPassword(std::uint32_t owner, const SystemExportFinder& find = systemExports());

}  // namespace plorvane
