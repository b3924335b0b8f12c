#pragma once
// The density of a screen in dots per inch, as the dialog lays its controls
// out at: what the user set for the desktop's fonts (on X11 the resource
// Xft.dpi) or, when nothing is set, what the screen's size tells.

#include <optional>
#include <string_view>

namespace plorvane {

// The densities a dialog is laid out at: anything outside is brought in.
inline constexpr int kSmallestDpi = 48;
inline constexpr int kLargestDpi = 960;

// The value of Xft.dpi in the X server's resources (the text of the root
// window's RESOURCE_MANAGER property, one "name:\tvalue" a line), rounded to
// a whole number; nothing when the resources set none, or nothing usable.
std::optional<int> xftDpi(std::string_view resources);

// The density of a screen `pixels` wide and `millimetres` wide, in steps of
// a quarter of the standard 96 (96, 120, 144, 168, 192, ...): a monitor that
// tells its size a little wrong, or a server that makes one up, still gets
// the density it was meant for. Nothing when the size is unknown (0).
std::optional<int> screenSizeDpi(int pixels, int millimetres);

// The dialog's density: the user's setting, else the screen's, else 96;
// kept within kSmallestDpi to kLargestDpi.
int dialogDpi(std::optional<int> userSetting, std::optional<int> screenSize);

}  // namespace plorvane
