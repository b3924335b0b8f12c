#pragma once
// Finds and loads the dialog module (see dialog_module.h): next to the
// program (the build folder), then where the installation puts it relative
// to the program, then at its installed path.

#include <string>

#include "platform/qt/dialog_module.h"

namespace plorvane::qt {

struct LoadedDialogModule {
    const DialogModule* module = nullptr;  // null when none could be used
    std::string error;                     // why not, when null
};

LoadedDialogModule loadDialogModule();

}  // namespace plorvane::qt
