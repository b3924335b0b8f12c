#pragma once
// The dialog's controls open and close their handlers with one gate.

#include "platform/event_gate.h"
#include "platform/qt/dialog_host.h"

namespace plorvane::qt {

using EventGate = plorvane::EventGate<DialogHost>;

}  // namespace plorvane::qt
