#pragma once
// The seam between the Qt platform and the dialog's controls. The controls
// need Qt Widgets, which the display modes must not pay for: they live in a
// module of their own (plorvane-qt-dialog.so) that the platform loads only
// when the dialog is wanted. The two sides meet through the classes below
// alone, by virtual calls, so the module needs no symbol of the program.

#include <memory>

#include <xcb/xcb.h>

#include "platform/controls.h"
#include "platform/window.h"

class QGuiApplication;
class QWindow;

namespace plorvane::qt {

// What the platform gives the dialog's controls.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The event loop is ending: no handler runs any more.
    virtual bool quitting() const = 0;
    virtual xcb_connection_t* connection() const = 0;
    // A picture window (the sprite) as a native child of `parent`, kept
    // below every other child of `parent`, so that the controls placed
    // there stay on top of it.
    virtual std::unique_ptr<PictureWindow> createPictureWindowBelow(QWindow* parent) = 0;
};

struct DialogModule {
    // Names the build of the interfaces both sides were made with (the
    // version and a digest of the headers they share, given by the build):
    // a module of another build is not used.
    const char* interfaceId = nullptr;
    // The application object of a process that shows widgets (a
    // QApplication); made once, before any window.
    QGuiApplication* (*makeApplication)(int& argc, char** argv) = nullptr;
    // The full-screen dialog form; null when no window can be made.
    std::unique_ptr<DialogForm> (*createDialogForm)(DialogHost& host) = nullptr;
};

}  // namespace plorvane::qt

// The module's one entry point, looked up by this name.
#define PLORVANE_DIALOG_MODULE_ENTRY "plorvane_qt_dialog_module"
extern "C" const plorvane::qt::DialogModule* plorvane_qt_dialog_module();
