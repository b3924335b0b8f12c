/*
 * Finds the dialog module on disk, loads it and checks that it matches this build of the program.
 * candidates() gives the paths in the order they are tried, and loadDialogModule() stops at the
 * first one that is a regular file. A file there that fails to load, or that fails the checks,
 * ends the search with an error rather than falling through to a later path. Paths with no file
 * are only collected, for the message that lists where it looked.
 */
#include "platform/qt/dialog_module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plorvane::qt {

namespace {

std::vector<std::filesystem::path> candidates() {
    const std::filesystem::path file = PLORVANE_DIALOG_MODULE_FILE;
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // When the program's own path cannot be read, or is not absolute, only the installed path is
    // tried.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && program.is_absolute()) {
        const std::filesystem::path dir = program.parent_path();
        paths.push_back(dir / file);
        // lexically_normal folds the "." and "name/.." parts the relative folder brings in.
        paths.push_back((dir / PLORVANE_DIALOG_MODULE_FROM_PROGRAM / file).lexically_normal());
    }
    paths.push_back(std::filesystem::path(PLORVANE_DIALOG_MODULE_DIR) / file);
    return paths;
}

}  // namespace

LoadedDialogModule loadDialogModule() {
    LoadedDialogModule loaded;
    std::string tried;
    for (const std::filesystem::path& path : candidates()) {
        std::error_code ec;
        // A path that cannot be examined (ec set) counts as missing too.
        if (!std::filesystem::is_regular_file(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path.string();
            continue;
        }
        // Kept loaded for the life of the process: the forms it makes live
        // that long.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The search ends here: a later candidate is not tried.
        if (!handle) {
            const char* why = ::dlerror();
            loaded.error = "the settings dialog " + path.string() + " cannot be loaded: " + (why ? why : "unknown error");
            return loaded;
        }
        using Entry = const DialogModule* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, PLORVANE_DIALOG_MODULE_ENTRY));
        const DialogModule* module = entry ? entry() : nullptr;
        // Every pointer must be present and the id must match exactly; otherwise the module is
        // rejected.
        if (!module || !module->interfaceId || std::strcmp(module->interfaceId, PLORVANE_DIALOG_INTERFACE) != 0 ||
            !module->openDisplay || !module->openWaylandDisplay ||
            !module->showMessage) {
            loaded.error = "the settings dialog " + path.string() + " belongs to another version of the program";
            return loaded;
        }
        loaded.module = module;
        return loaded;
    }
    // tried holds each path separated by ", ", for example "a, b, c".
    loaded.error = "the settings dialog is not installed (looked for " + tried + ")";
    return loaded;
}

}  // namespace plorvane::qt
