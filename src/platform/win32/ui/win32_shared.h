#pragma once
// What the forms of the Windows backend share: showing a surface on a
// device context, UTF-8 text for the wide-character API, and the seam
// between the platform and the dialog's controls. Only files of
// platform/win32/ui include this header.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace plorvane::win32 {

// Shows the part of `surface` that falls inside `clip` (in the device
// context's coordinates) with the surface's top-left pixel at (left, top).
// The colours go to the screen exactly as they are; what lies outside the
// surface is left alone.
void paintSurface(HDC dc, const Surface& surface, int left, int top, const RECT& clip);

// A copy of a surface's pixels, made ready for the screen once, for a
// picture that is shown again and again between changes (a moving sprite).
class SystemOrderPicture {
public:
    // Takes the surface's pixels as they are now.
    void copy(const Surface& surface);
    void clear();
    int width() const { return width_; }
    int height() const { return height_; }
    // As paintSurface, from the copy.
    void paint(HDC dc, int left, int top, const RECT& clip) const;

private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

// Text inside the program is UTF-8; the system's API takes UTF-16. Invalid
// sequences become U+FFFD rather than cutting the text.
std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);

// A window handle as the platform interface carries it, and back.
inline NativeWindowId windowId(HWND window) {
    return static_cast<NativeWindowId>(reinterpret_cast<std::uintptr_t>(window));
}
inline HWND windowHandle(NativeWindowId id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}

// What the platform gives the dialog's controls.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual HINSTANCE instance() const = 0;
    // The event loop is ending: no handler runs any more.
    virtual bool quitting() const = 0;
    // A picture window (the sprite) as a child of `parent`, kept below
    // every other child of `parent`, so that the controls placed there stay
    // on top of it.
    virtual std::unique_ptr<PictureWindow> createPictureWindowBelow(HWND parent) = 0;
};

// The full-screen dialog form with the system's controls (BUTTON, STATIC,
// EDIT, check and option buttons, LISTBOX, a menu bar); null when no window
// can be made.
std::unique_ptr<DialogForm> createDialogForm(DialogHost& host);

}  // namespace plorvane::win32
