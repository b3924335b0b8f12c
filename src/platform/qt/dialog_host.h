#pragma once
// Inside the dialog module: what the Qt platform gives the dialog's
// controls.

#include <memory>

#include <xcb/xcb.h>

#include "platform/window.h"

class QWindow;

namespace plorvane::qt {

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

}  // namespace plorvane::qt
