#include "platform/win32/ui/win32_shared.h"

#include <algorithm>
#include <vector>

namespace plorvane::win32 {

namespace {

// A 32-bit top-down bitmap whose pixel is our packed colour as it is:
// red in the low byte, then green, then blue. The masks say so, so rows go
// to the screen without a copy.
struct PackedColourBitmapInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

}  // namespace

void paintSurface(HDC dc, const Surface& surface, int left, int top, const RECT& clip) {
    const int x1 = std::max<int>(clip.left, left);
    const int y1 = std::max<int>(clip.top, top);
    const int x2 = std::min<int>(clip.right, left + surface.width());
    const int y2 = std::min<int>(clip.bottom, top + surface.height());
    if (x1 >= x2 || y1 >= y2) return;

    PackedColourBitmapInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = surface.width();
    info.header.biHeight = -(y2 - y1);  // top-down: the first row is the top one
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0x000000FFu;  // red
    info.masks[1] = 0x0000FF00u;  // green
    info.masks[2] = 0x00FF0000u;  // blue
    // Only the rows in the clip go across: a small repaint stays small.
    ::SetDIBitsToDevice(dc, x1, y1, static_cast<DWORD>(x2 - x1), static_cast<DWORD>(y2 - y1), x1 - left, 0, 0,
                        static_cast<UINT>(y2 - y1), surface.row(y1 - top),
                        reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string utf8FromWide(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string narrow(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr,
                          nullptr);
    return narrow;
}

}  // namespace plorvane::win32
