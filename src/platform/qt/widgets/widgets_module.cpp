// The entry point of the dialog module: the Qt platform with the dialog's
// controls, for the program that loads this module.

#include "platform/qt/dialog_module.h"
#include "platform/qt/qt_platform.h"

namespace plorvane::qt {
namespace {

const DialogModule kModule{PLORVANE_DIALOG_INTERFACE, &openQtDialogDisplay, &openQtWaylandDialogDisplay,
                          &showQtMessage};

}  // namespace
}  // namespace plorvane::qt

extern "C" __attribute__((visibility("default"))) const plorvane::qt::DialogModule* plorvane_qt_dialog_module() {
    return &plorvane::qt::kModule;
}
