#pragma once
// The few keys a message window tells apart, read from a keymap in XKB's
// text form, as a Wayland compositor sends it with the keyboard. A key's
// code means nothing without its keymap: a virtual keyboard (an on-screen
// one, a remote desktop, a test's) sends codes of a keymap of its own.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "platform/message_window.h"

namespace plorvane {

// For every key of `keymap` whose first symbol is Return, KP_Enter, Escape,
// space or KP_Space: its XKB key code (the Linux key code + 8) and which
// key it is. Empty for a text that is no keymap.
std::map<std::uint32_t, MessageKey> messageKeysOfKeymap(std::string_view keymap);

}  // namespace plorvane
