// How the sprite costs less to move on Windows: as a child window that the
// system moves (it copies the sprite's pixels and has the form repaint the
// strip the move uncovered), or as a blit of the sprite's region onto the
// form (the uncovered strips from the form's picture, then the sprite at
// its new place). A 200 x 200 sprite moves one pixel on each axis per step
// over a 1920 x 1080 form; the time per step includes the drawing (GdiFlush).
// Cross-built and run under Wine by bench/windows_measure.sh.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFormWidth = 1920;
constexpr int kFormHeight = 1080;
constexpr int kSprite = 200;
constexpr int kSteps = 2000;

struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
};

struct PackedInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

// The part of `p` inside `clip` with p's top left at (left, top), as the
// display backend shows a surface.
void paint(HDC dc, const Picture& p, int left, int top, RECT clip) {
    const int x1 = std::max<int>(clip.left, left), y1 = std::max<int>(clip.top, top);
    const int x2 = std::min<int>(clip.right, left + p.width), y2 = std::min<int>(clip.bottom, top + p.height);
    if (x1 >= x2 || y1 >= y2) return;
    PackedInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = p.width;
    info.header.biHeight = -(y2 - y1);
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xFF;
    info.masks[1] = 0xFF00;
    info.masks[2] = 0xFF0000;
    ::SetDIBitsToDevice(dc, x1, y1, x2 - x1, y2 - y1, x1 - left, 0, 0, y2 - y1,
                        p.pixels.data() + static_cast<std::size_t>(y1 - top) * p.width,
                        reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

Picture makePicture(int w, int h, std::uint32_t seed) {
    Picture p{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y) * w + x] = (x * 7 + y * 13 + seed) * 2654435761u;
    return p;
}

Picture gForm = makePicture(kFormWidth, kFormHeight, 1);
Picture gSprite = makePicture(kSprite, kSprite, 2);

LRESULT CALLBACK formProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_ERASEBKGND) return 1;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(w, &ps);
        paint(dc, gForm, 0, 0, ps.rcPaint);
        ::EndPaint(w, &ps);
        return 0;
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

LRESULT CALLBACK spriteProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_ERASEBKGND) return 1;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(w, &ps);
        paint(dc, gSprite, 0, 0, ps.rcPaint);
        ::EndPaint(w, &ps);
        return 0;
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

void pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

double seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

HWND makeForm(HINSTANCE inst) {
    HWND form = ::CreateWindowExW(WS_EX_TOPMOST, L"BenchForm", L"", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                  kFormWidth, kFormHeight, nullptr, nullptr, inst, nullptr);
    ::UpdateWindow(form);
    pump();
    return form;
}

}  // namespace

int main() {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.hInstance = inst;
    wc.lpfnWndProc = formProc;
    wc.lpszClassName = L"BenchForm";
    ::RegisterClassExW(&wc);
    wc.lpfnWndProc = spriteProc;
    wc.lpszClassName = L"BenchSprite";
    ::RegisterClassExW(&wc);

    LARGE_INTEGER t0, t1;

    // A child window moved by the system.
    HWND form = makeForm(inst);
    HWND sprite = ::CreateWindowExW(0, L"BenchSprite", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 100, 100, kSprite,
                                    kSprite, form, nullptr, inst, nullptr);
    ::UpdateWindow(sprite);
    pump();
    ::QueryPerformanceCounter(&t0);
    for (int i = 1; i <= kSteps; ++i) {
        ::SetWindowPos(sprite, nullptr, 100 + i % 600, 100 + i % 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::UpdateWindow(form);
        ::GdiFlush();
    }
    ::QueryPerformanceCounter(&t1);
    const double child = seconds(t0, t1) / kSteps;
    ::DestroyWindow(form);
    pump();

    // The sprite blitted onto the form: the two strips it uncovers, then
    // the sprite at its new place.
    form = makeForm(inst);
    HDC dc = ::GetDC(form);
    int x = 100, y = 100;
    paint(dc, gSprite, x, y, RECT{x, y, x + kSprite, y + kSprite});
    ::QueryPerformanceCounter(&t0);
    for (int i = 1; i <= kSteps; ++i) {
        const int nx = 100 + i % 600, ny = 100 + i % 600;
        const RECT old{x, y, x + kSprite, y + kSprite};
        // What the old place shows outside the new one.
        const RECT rows = ny > y ? RECT{old.left, old.top, old.right, ny} : RECT{old.left, ny + kSprite, old.right, old.bottom};
        const RECT cols = nx > x ? RECT{old.left, old.top, nx, old.bottom} : RECT{nx + kSprite, old.top, old.right, old.bottom};
        paint(dc, gForm, 0, 0, rows);
        paint(dc, gForm, 0, 0, cols);
        x = nx;
        y = ny;
        paint(dc, gSprite, x, y, RECT{x, y, x + kSprite, y + kSprite});
        ::GdiFlush();
        pump();
    }
    ::QueryPerformanceCounter(&t1);
    const double blit = seconds(t0, t1) / kSteps;
    ::ReleaseDC(form, dc);
    ::DestroyWindow(form);

    std::printf("sprite move, 200x200 over 1920x1080, per step: child window %.1f us, blit %.1f us\n", child * 1e6,
                blit * 1e6);
    return 0;
}
