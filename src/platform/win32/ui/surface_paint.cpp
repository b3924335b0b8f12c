#include "platform/win32/ui/win32_shared.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace plorvane::win32 {

namespace {

// Pixels go to the system as 32-bit rows in its own order, blue in the low
// byte: that order is copied to the screen as it is, while any other (our
// colours, red in the low byte, described by colour masks) is converted by
// the system pixel by pixel, which under Wine cost about a quarter of the
// program's time with a moving sprite. So the rows are reordered here, a
// band at a time, in a loop the compiler vectorises.
constexpr int kBandPixels = 64 * 1024;

inline std::uint32_t systemOrder(Colour c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace

void paintSurface(HDC dc, const Surface& surface, int left, int top, const RECT& clip) {
    const int x1 = std::max<int>(clip.left, left);
    const int y1 = std::max<int>(clip.top, top);
    const int x2 = std::min<int>(clip.right, left + surface.width());
    const int y2 = std::min<int>(clip.bottom, top + surface.height());
    if (x1 >= x2 || y1 >= y2) return;

    const int width = x2 - x1;
    const int bandRows = std::max(1, kBandPixels / width);
    // One band for the whole program: everything is drawn on one thread.
    static std::vector<std::uint32_t> band;
    band.resize(static_cast<std::size_t>(width) * std::min(bandRows, y2 - y1));

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    for (int y = y1; y < y2;) {
        const int rows = std::min(bandRows, y2 - y);
        std::uint32_t* out = band.data();
        for (int r = 0; r < rows; ++r) {
            const Colour* in = surface.row(y + r - top) + (x1 - left);
            for (int i = 0; i < width; ++i) out[i] = systemOrder(in[i]);
            out += width;
        }
        info.bmiHeader.biHeight = -rows;  // top-down: the first row is the top one
        ::SetDIBitsToDevice(dc, x1, y, static_cast<DWORD>(width), static_cast<DWORD>(rows), 0, 0, 0,
                            static_cast<UINT>(rows), band.data(), &info, DIB_RGB_COLORS);
        y += rows;
    }
}

void SystemOrderPicture::copy(const Surface& surface) {
    width_ = std::max(surface.width(), 0);
    height_ = std::max(surface.height(), 0);
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
    std::uint32_t* out = pixels_.data();
    for (int y = 0; y < height_; ++y) {
        const Colour* in = surface.row(y);
        for (int x = 0; x < width_; ++x) out[x] = systemOrder(in[x]);
        out += width_;
    }
}

void SystemOrderPicture::clear() {
    width_ = height_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

void SystemOrderPicture::paint(HDC dc, int left, int top, const RECT& clip) const {
    const int x1 = std::max<int>(clip.left, left);
    const int y1 = std::max<int>(clip.top, top);
    const int x2 = std::min<int>(clip.right, left + width_);
    const int y2 = std::min<int>(clip.bottom, top + height_);
    if (x1 >= x2 || y1 >= y2) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -(y2 - y1);  // top-down, from the clip's first row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc, x1, y1, static_cast<DWORD>(x2 - x1), static_cast<DWORD>(y2 - y1), x1 - left, 0, 0,
                        static_cast<UINT>(y2 - y1), pixels_.data() + static_cast<std::size_t>(y1 - top) * width_,
                        &info, DIB_RGB_COLORS);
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
