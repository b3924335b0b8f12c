#pragma once
// The system's message box, for "/C" when it cannot open its dialog. This
// header includes no system header.

#include <string>

namespace plorvane {

// Shows `text` under `title` (both UTF-8) in the system's message box with
// an error icon and an OK button, and returns once it is closed; false when
// it could not be shown.
bool showWin32Message(const std::string& title, const std::string& text);

}  // namespace plorvane
