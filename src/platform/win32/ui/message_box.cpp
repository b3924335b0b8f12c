#include "platform/win32/ui/message_box.h"

#include <windows.h>

namespace plorvane {

namespace {

std::wstring wide(const std::string& text) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

bool showWin32Message(const std::string& title, const std::string& text) {
    // No owner: the program has no window yet. In front of other windows,
    // since the user started the program and waits for it.
    return ::MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(),
                         MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST) != 0;
}

}  // namespace plorvane
