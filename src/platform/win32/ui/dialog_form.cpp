#include "platform/win32/ui/dialog_form.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "platform/screen_density.h"

namespace plorvane::win32 {

namespace {

constexpr wchar_t kClassName[] = L"PlorvaneDialogForm";
// The form's caption: no frame shows it, the system's window lists do.
constexpr wchar_t kCaption[] = L"Plorvane Screen-Saver: By Quillmere";

// A popup without a frame: the client area is the window less the menu
// bar. The form paints around its children, never over them.
constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
// Not shown in the task bar.
constexpr DWORD kExtendedStyle = WS_EX_TOOLWINDOW;

POINT pointOf(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool nonEmpty(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

// A call of a system library, looked up when first needed: older systems
// lack some and must still start the program. Null when the system has none.
template <class Function>
Function systemCall(const wchar_t* library, const char* name) {
    HMODULE module = ::GetModuleHandleW(library);
    if (!module) module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The system's density (the "LogPixels" setting): the stock objects and the
// system's metrics are made for it.
int systemDpi() {
    int dpi = 0;
    if (const HDC screen = ::GetDC(nullptr)) {
        dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kStandardDpi;
}

// The density of the monitor that `window` is on: the window's own where
// the system tells it (Windows 10 1607 on), else its monitor's (Windows 8.1
// on), else the system's; kept within the range the other platforms keep.
int windowDpi(HWND window) {
    static const auto forWindow = systemCall<decltype(&::GetDpiForWindow)>(L"user32.dll", "GetDpiForWindow");
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto forMonitor = forWindow ? nullptr : systemCall<ForMonitor>(L"shcore.dll", "GetDpiForMonitor");
    int dpi = 0;
    if (forWindow) {
        dpi = static_cast<int>(forWindow(window));
    } else if (forMonitor) {
        UINT x = 0;
        UINT y = 0;
        constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
        const HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
        if (SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y))) dpi = static_cast<int>(x);
    }
    if (dpi <= 0) dpi = systemDpi();
    return std::clamp(dpi, kSmallestDpi, kLargestDpi);
}

// The drawing area of a form window of `size` at `dpi`: the window less the
// menu bar on one row, at that density's menu height.
SIZE drawingArea(SIZE size, int dpi) {
    static const auto forDpi =
        systemCall<decltype(&::AdjustWindowRectExForDpi)>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame{0, 0, 0, 0};
    if (!forDpi || !forDpi(&frame, kStyle, TRUE, kExtendedStyle, static_cast<UINT>(dpi)))
        ::AdjustWindowRectEx(&frame, kStyle, TRUE, kExtendedStyle);
    return SIZE{std::max<LONG>(0, size.cx - (frame.right - frame.left)),
                std::max<LONG>(0, size.cy - (frame.bottom - frame.top))};
}

constexpr wchar_t kFocusMarkClass[] = L"PlorvaneFocusMark";
constexpr int kFocusMarkWidth = 3;

LRESULT CALLBACK focusMarkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the pointer reaches what lies below
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = ::BeginPaint(window, &ps);
            if (dc) {
                RECT all;
                ::GetClientRect(window, &all);
                ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
                RECT band = all;
                ::InflateRect(&band, -1, -1);
                const HBRUSH yellow = ::CreateSolidBrush(RGB(255, 255, 0));
                if (yellow) {
                    ::FillRect(dc, &band, yellow);
                    ::DeleteObject(yellow);
                }
            }
            ::EndPaint(window, &ps);
            return 0;
        }
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

NativeDialogForm::NativeDialogForm(DialogHost& host) : host_(host), gate_(host) {
    const HINSTANCE instance = host_.instance();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!::GetClassInfoExW(instance, kClassName, &windowClass)) {
        windowClass = WNDCLASSEXW{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &NativeDialogForm::windowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // No background brush: the drawing area paints every pixel itself.
        windowClass.lpszClassName = kClassName;
        if (!::RegisterClassExW(&windowClass)) return;
    }

    // The primary monitor starts at the origin of the virtual screen.
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);

    bar_ = ::CreateMenu();
    // The controls' font: the one the dialog layouts were drawn for, made
    // for the system's density.
    systemDpi_ = systemDpi();
    systemFont_ = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::GetObjectW(systemFont_, sizeof systemFontDescription_, &systemFontDescription_);
    ::CreateWindowExW(kExtendedStyle, kClassName, kCaption, kStyle, 0, 0, screenWidth, screenHeight, nullptr, bar_,
                      instance, this);
    if (!window_ && bar_) {
        ::DestroyMenu(bar_);
        bar_ = nullptr;
    }
    if (!window_) return;
    // Laid out at the density of the monitor the window is on.
    dpi_ = windowDpi(window_);
    useFontAt(dpi_);
    const SIZE area = drawingArea(SIZE{screenWidth, screenHeight}, dpi_);
    width_ = area.cx;
    height_ = area.cy;
    WNDCLASSEXW markClass{};
    markClass.cbSize = sizeof markClass;
    if (!::GetClassInfoExW(instance, kFocusMarkClass, &markClass)) {
        markClass = WNDCLASSEXW{};
        markClass.cbSize = sizeof markClass;
        markClass.lpfnWndProc = &focusMarkProc;
        markClass.hInstance = instance;
        markClass.lpszClassName = kFocusMarkClass;
        ::RegisterClassExW(&markClass);
    }
    // Hidden until a control has the keyboard.
    focusMark_ = ::CreateWindowExW(0, kFocusMarkClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, window_,
                                   nullptr, instance, nullptr);
}

NativeDialogForm::~NativeDialogForm() {
    gate_.close();
    // The controls' windows and the menus shown on the bar go with it; the
    // wrappers, and the menus taken off, go after.
    if (window_) ::DestroyWindow(window_);
    if (noteBrush_) ::DeleteObject(noteBrush_);
    for (const auto& [height, font] : smallerFonts_) ::DeleteObject(font);
    if (font_ != systemFont_) ::DeleteObject(font_);
}

// ---- Messages ----

LRESULT CALLBACK NativeDialogForm::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<NativeDialogForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<NativeDialogForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->message(message, wParam, lParam);
}

LRESULT NativeDialogForm::message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            onPaint();
            return 0;
        case WM_PRINTCLIENT: {
            RECT area;
            ::GetClientRect(window_, &area);
            paint(reinterpret_cast<HDC>(wParam), area);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_COMMAND:
            onCommand(wParam, lParam);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return onControlColour(message, wParam, lParam);
        case WM_KEYDOWN:
            // The keyboard on the form itself: Tab goes to the first control.
            if (wParam == VK_TAB) {
                moveFocus(nullptr, ::GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            keyPressed(wParam);
            break;
        case WM_SYSKEYDOWN:
            keyPressed(wParam);
            break;  // the system's keys (Alt+F4, the menu) work on
        case WM_LBUTTONDOWN:
            onMousePress(1, lParam);
            return 0;
        case WM_RBUTTONDOWN:
            onMousePress(2, lParam);
            return 0;
        case WM_MBUTTONDOWN:
            onMousePress(4, lParam);
            return 0;
        case WM_MOUSEMOVE:
            onMouseMove(lParam);
            return 0;
        case WM_ACTIVATE:
            // Back to the control that had the keyboard when the form was
            // left, as a dialog does.
            if (LOWORD(wParam) == WA_INACTIVE) {
                focusBefore_ = ::GetFocus();
            } else if (focusBefore_ && ::IsChild(window_, focusBefore_) && ::IsWindowVisible(focusBefore_) &&
                       ::IsWindowEnabled(focusBefore_)) {
                ::SetFocus(focusBefore_);
                return 0;
            }
            break;
        case WM_ENTERMENULOOP:
            // A new time in the menus: a note of the last one that comes
            // late is not this one's.
            ++menuLoop_;
            inMenuLoop_ = true;
            openDropDowns_ = 0;
            break;
        case WM_EXITMENULOOP:
            inMenuLoop_ = false;
            openDropDowns_ = 0;
            break;
        case WM_INITMENUPOPUP:
            ++openDropDowns_;
            break;
        case WM_UNINITMENUPOPUP:
            // The last drop-down open went. Another may open in its place
            // while the same key is handled (Left or Right moves from one
            // menu to the next): the posted note comes after that.
            if (openDropDowns_ > 0 && --openDropDowns_ == 0)
                ::PostMessageW(window_, kDropDownsClosed, static_cast<WPARAM>(menuLoop_), 0);
            break;
        case kDropDownsClosed:
            // Still in the menus with no drop-down open (Escape closed the
            // last one): the system would keep the keyboard on the bar with
            // a title highlighted, away from the control that has the focus.
            // The menus end instead; the control and its ring have the keys.
            if (inMenuLoop_ && openDropDowns_ == 0 && wParam == static_cast<WPARAM>(menuLoop_)) ::EndMenu();
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another density (or the monitor's
            // density changed): the controls and fonts are laid out again
            // at the new one, the window takes the place the system offers.
            onDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            // The form decides; the window stays until the form goes.
            gate_.run(closeRequest_);
            return 0;
        case WM_DESTROY:
            // Not by the form (whose gate is closed by then): the window
            // was destroyed under it.
            gate_.run(windowGone_);
            break;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void NativeDialogForm::onPaint() {
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(window_, &ps);
    if (dc) paint(dc, ps.rcPaint);
    ::EndPaint(window_, &ps);
}

void NativeDialogForm::paint(HDC dc, const RECT& area) {
    const auto black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    const int surfaceWidth = surface_ ? surface_->width() : 0;
    const int surfaceHeight = surface_ ? surface_->height() : 0;
    if (surfaceWidth > 0 && surfaceHeight > 0) paintSurface(dc, *surface_, 0, 0, area);
    // Black beyond the surface: the strip at its right, then all below it.
    const RECT right{std::max<LONG>(area.left, surfaceWidth), area.top, area.right,
                     std::min<LONG>(area.bottom, surfaceHeight)};
    if (nonEmpty(right)) ::FillRect(dc, &right, black);
    const RECT below{area.left, std::max<LONG>(area.top, surfaceHeight), area.right, area.bottom};
    if (nonEmpty(below)) ::FillRect(dc, &below, black);
}

void NativeDialogForm::onCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam != 0) {
        const auto found = byWindow_.find(reinterpret_cast<HWND>(lParam));
        if (found != byWindow_.end()) found->second->notified(HIWORD(wParam));
        return;
    }
    if (HIWORD(wParam) != 0) return;  // an accelerator: the form has none
    const auto found = byId_.find(LOWORD(wParam));
    if (found != byId_.end()) found->second->clicked();
}

LRESULT NativeDialogForm::onControlColour(UINT message, WPARAM wParam, LPARAM lParam) {
    if (note_ && reinterpret_cast<HWND>(lParam) == note_ && noteBrush_) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        ::SetBkColor(dc, RGB(255, 255, 0));
        ::SetTextColor(dc, RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(noteBrush_);
    }
    const auto found = byWindow_.find(reinterpret_cast<HWND>(lParam));
    if (found != byWindow_.end()) {
        if (const HBRUSH brush = found->second->backgroundBrush(reinterpret_cast<HDC>(wParam)))
            return reinterpret_cast<LRESULT>(brush);
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

bool NativeDialogForm::keyPressed(WPARAM virtualKey) {
    Key key = Key::Other;
    switch (virtualKey) {
        case VK_ESCAPE: key = Key::Escape; break;
        case VK_RETURN: key = Key::Enter; break;
        case VK_LEFT: key = Key::Left; break;
        case VK_RIGHT: key = Key::Right; break;
        case VK_UP: key = Key::Up; break;
        case VK_DOWN: key = Key::Down; break;
        case VK_SPACE: key = Key::Space; break;
        default: break;
    }
    // With Alt (a system key) or Control, an arrow or Space is not the form's.
    if (key != Key::Other && key != Key::Escape && key != Key::Enter &&
        (::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_CONTROL) < 0))
        key = Key::Other;
    const bool used = gate_.ask(key_, key);
    gate_.run(input_, InputEvent{InputKind::KeyPressed, {}});
    return used;
}

void NativeDialogForm::moveFocus(HWND from, bool backwards) {
    if (!window_) return;
    // The next visible, enabled control with a tab stop, in the order the
    // controls were made; from the form itself, the first (or the last).
    const HWND next = ::GetNextDlgTabItem(window_, from, backwards ? TRUE : FALSE);
    if (!next || next == from) return;
    ::SetFocus(next);
    // A field reached by Tab has its text selected, as in a dialog box: what
    // is typed replaces it.
    if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(next, EM_SETSEL, 0, -1);
}

void NativeDialogForm::focusChanged(HWND control, bool hasFocus) {
    if (!focusMark_ || !window_) return;
    if (!hasFocus) {
        ::ShowWindow(focusMark_, SW_HIDE);
        return;
    }
    RECT around;
    ::GetWindowRect(control, &around);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&around), 2);
    const int band = scaledPixels(kFocusMarkWidth, dpi_);
    ::InflateRect(&around, band, band);
    const int width = around.right - around.left;
    const int height = around.bottom - around.top;
    // The ring alone: the window's shape is its edge, the control shows through.
    const HRGN ring = ::CreateRectRgn(0, 0, width, height);
    const HRGN inside = ::CreateRectRgn(band, band, width - band, height - band);
    if (ring && inside) ::CombineRgn(ring, ring, inside, RGN_DIFF);
    if (inside) ::DeleteObject(inside);
    ::SetWindowPos(focusMark_, HWND_TOP, around.left, around.top, width, height,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The system owns the region from here on.
    if (ring && !::SetWindowRgn(focusMark_, ring, TRUE)) ::DeleteObject(ring);
    ::InvalidateRect(focusMark_, nullptr, TRUE);
}

void NativeDialogForm::onMousePress(int button, LPARAM lParam) {
    const POINT at = pointOf(lParam);
    // A press that a control let through to the form (a disabled control
    // does) is the control's, not the form's.
    const HWND child = ::ChildWindowFromPointEx(window_, at, CWP_SKIPINVISIBLE);
    if (child && child != window_ && byWindow_.count(child) != 0) return;
    gate_.run(mouse_, FormMousePress{button, static_cast<int>(at.x), static_cast<int>(at.y)});
    POINT screen = at;
    ::ClientToScreen(window_, &screen);
    gate_.run(input_, InputEvent{InputKind::ButtonPressed, ScreenPoint{screen.x, screen.y}});
}

void NativeDialogForm::onMouseMove(LPARAM lParam) {
    if (!input_) return;
    POINT screen = pointOf(lParam);
    ::ClientToScreen(window_, &screen);
    // The system also reports a pointer that did not move (a window shown
    // or hidden under it): only a real move counts.
    if (screen.x == lastPointer_.x && screen.y == lastPointer_.y) return;
    lastPointer_ = screen;
    gate_.run(input_, InputEvent{InputKind::MouseMoved, ScreenPoint{screen.x, screen.y}});
}

void NativeDialogForm::releaseFocus(HWND control) {
    const HWND focus = ::GetFocus();
    if (focus && (focus == control || ::IsChild(control, focus))) ::SetFocus(window_);
}

void NativeDialogForm::showNote(HWND control, const std::wstring& note) {
    if (!window_ || !control) return;
    if (!note_) {
        // Not one of the form's controls: no id, no tab stop, no presses.
        note_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0,
                                  0, window_, nullptr, host_.instance(), nullptr);
        if (!note_) return;
        if (!noteBrush_) noteBrush_ = ::CreateSolidBrush(RGB(255, 255, 0));
    }
    ::SendMessageW(note_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ::SetWindowTextW(note_, note.c_str());
    SIZE text{0, 0};
    if (const HDC dc = ::GetDC(note_)) {
        const HGDIOBJ before = ::SelectObject(dc, font_);
        ::GetTextExtentPoint32W(dc, note.c_str(), static_cast<int>(note.size()), &text);
        ::SelectObject(dc, before);
        ::ReleaseDC(note_, dc);
    }
    RECT field;
    ::GetWindowRect(control, &field);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&field), 2);
    // Clear of the focus ring around the field, a few pixels of face each
    // side of the words.
    const int gap = scaledPixels(kFocusMarkWidth + 3, dpi_);
    const int pad = scaledPixels(4, dpi_);
    noteOf_ = control;
    ::SetWindowPos(note_, HWND_TOP, field.right + gap, field.top, text.cx + 2 * pad,
                   field.bottom - field.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(note_, nullptr, TRUE);
}

void NativeDialogForm::hideNote(HWND control) {
    if (!note_ || !noteOf_ || control != noteOf_) return;
    noteOf_ = nullptr;
    ::ShowWindow(note_, SW_HIDE);
}

void NativeDialogForm::useFontAt(int dpi) {
    font_ = systemFont_;
    fontDescription_ = systemFontDescription_;
    if (dpi == systemDpi_ || systemFontDescription_.lfHeight == 0) return;
    LOGFONTW scaled = systemFontDescription_;
    scaled.lfHeight = ::MulDiv(scaled.lfHeight, dpi, systemDpi_);
    scaled.lfWidth = ::MulDiv(scaled.lfWidth, dpi, systemDpi_);
    if (const HFONT font = ::CreateFontIndirectW(&scaled)) {
        font_ = font;
        fontDescription_ = scaled;
    }
}

void NativeDialogForm::onDpiChanged(int dpi, const RECT& suggested) {
    dpi = std::clamp(dpi > 0 ? dpi : windowDpi(window_), kSmallestDpi, kLargestDpi);
    const int width = suggested.right - suggested.left;
    const int height = suggested.bottom - suggested.top;
    const bool densityChanged = dpi != dpi_;
    if (densityChanged) {
        // A note stood beside a field's old place.
        hideNote(noteOf_);
        const HFONT before = font_;
        dpi_ = dpi;
        useFontAt(dpi_);
        for (const auto& [child, place] : places_) {
            const PixelPlace at = pixelPlace(place, dpi_);
            ::SetWindowPos(child, nullptr, at.left, at.top, at.width, at.height,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        // Each control in the new font; a caption takes the font that fits
        // its new room. The old font is no longer shown anywhere after.
        for (const auto& [child, control] : byWindow_) control->densityChanged(font_);
        if (before != systemFont_ && before != font_) ::DeleteObject(before);
    }
    ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // The ring around the control that has the keyboard, at its new place
    // and width.
    const HWND focus = ::GetFocus();
    if (focus && byWindow_.count(focus) != 0) focusChanged(focus, true);
    // The menu bar is as high as the system draws it: at the density it
    // gives the window (the same as `dpi` where the system sent the message).
    // The owner draws its pictures again when either changed: at a new
    // density alone (two monitors of one resolution at 150 % and 200 %)
    // what it draws at the form's density changes too.
    const SIZE area = drawingArea(SIZE{width, height}, windowDpi(window_));
    if (!densityChanged && area.cx == width_ && area.cy == height_) return;
    width_ = area.cx;
    height_ = area.cy;
    gate_.run(resized_);
}

HFONT NativeDialogForm::fontOfHeight(int height) {
    const int fullHeight = fontDescription_.lfHeight < 0 ? -fontDescription_.lfHeight : 0;
    if (height <= 0 || height >= fullHeight) return font_;
    HFONT& smaller = smallerFonts_[height];
    if (!smaller) {
        LOGFONTW description = fontDescription_;
        description.lfHeight = -height;
        description.lfWidth = 0;
        smaller = ::CreateFontIndirectW(&description);
    }
    return smaller ? smaller : font_;
}

namespace {

// `caption` broken into lines no wider than `width` in the font selected
// into `dc`.
std::wstring breakIntoLines(HDC dc, const std::wstring& caption, int width) {
    return captionLines(caption, width, [dc](const std::wstring& text) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    });
}

}  // namespace

std::wstring NativeDialogForm::captionLines(const std::wstring& caption, int width, HFONT font) {
    if (caption.empty() || !window_) return caption;
    const HDC dc = ::GetDC(window_);
    if (!dc) return caption;
    const HGDIOBJ before = font ? ::SelectObject(dc, font) : nullptr;
    std::wstring lines = breakIntoLines(dc, caption, width);
    if (before) ::SelectObject(dc, before);
    ::ReleaseDC(window_, dc);
    return lines;
}

int NativeDialogForm::captionHeight(const std::wstring& caption, SIZE room, const CaptionLayout& layout) {
    const int kSmallestHeight = scaledPixels(8, dpi_);
    const int fullHeight = fontDescription_.lfHeight < 0 ? -fontDescription_.lfHeight : 0;
    if (caption.empty() || !window_ || fullHeight <= kSmallestHeight) return 0;
    const HDC dc = ::GetDC(window_);
    if (!dc) return 0;
    const HGDIOBJ before = ::GetCurrentObject(dc, OBJ_FONT);
    const UINT flags = DT_CALCRECT | DT_WORDBREAK | layout.textFlags;
    int chosen = 0;
    for (int height = fullHeight; height >= kSmallestHeight; --height) {
        const HFONT font = fontOfHeight(height);
        if (height < fullHeight && font == font_) break;  // no smaller font to be had
        chosen = height < fullHeight ? height : 0;
        ::SelectObject(dc, font);
        // The text the control is given: the caption as it is, or broken
        // into its lines for this font.
        const std::wstring text = layout.breakLines ? breakIntoLines(dc, caption, room.cx) : caption;
        RECT needed{0, 0, room.cx, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, flags);
        bool fits = needed.right <= room.cx && needed.bottom <= room.cy;
        if (fits && layout.breakLines) {
            // A button centres the lines it measured, then draws them in a
            // box as wide as measured, where they are laid out anew: no
            // more lines may come of that.
            RECT again{0, 0, std::max<LONG>(1, needed.right), 0};
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &again, flags);
            fits = again.bottom <= needed.bottom;
        }
        if (fits) break;
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(window_, dc);
    return chosen;
}

void NativeDialogForm::fitKind(const ControlWindow& control) {
    const std::type_info& kind = typeid(control);
    // The smallest height any shown caption of the kind needs; 0 counts as
    // the largest (the font as it is).
    int height = 0;
    for (const auto& [child, other] : byWindow_) {
        if (typeid(*other) != kind || !other->showsFittedCaption()) continue;
        const int needs = other->fittedHeight();
        if (needs > 0 && (height == 0 || needs < height)) height = needs;
    }
    const HFONT font = fontOfHeight(height);
    for (const auto& [child, other] : byWindow_) {
        if (typeid(*other) == kind && other->showsFittedCaption()) other->showCaptionFont(font);
    }
}

UINT NativeDialogForm::registerMenuItem(NativeMenuItem& item) {
    const UINT id = nextId_++;
    byId_[id] = &item;
    return id;
}

void NativeDialogForm::menuBarChanged() {
    // An empty bar would take no place: the drawing area would grow for
    // that moment. Its last height stands until a menu comes back.
    if (window_ && ::GetMenuItemCount(bar_) > 0) ::DrawMenuBar(window_);
}

// ---- The form ----

void NativeDialogForm::setSurface(const Surface* surface) {
    surface_ = surface;
    refresh();
}

void NativeDialogForm::refresh() {
    // Painted at the next WM_PAINT, from the surface as it is then.
    if (window_) ::InvalidateRect(window_, nullptr, FALSE);
}

void NativeDialogForm::show() {
    if (!window_ || !gate_.open()) return;
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    const HWND focus = ::GetFocus();
    if (focus != window_ && !::IsChild(window_, focus)) ::SetFocus(window_);
}

void NativeDialogForm::close() {
    gate_.close();
    if (window_) ::ShowWindow(window_, SW_HIDE);
}

std::unique_ptr<PictureWindow> NativeDialogForm::createPictureWindow() {
    return host_.createPictureWindowBelow(window_);
}

// ---- Controls ----

HWND NativeDialogForm::makeChild(const wchar_t* className, DWORD style, DWORD extendedStyle, const TwipRect& place) {
    if (!window_) return nullptr;
    const UINT id = nextId_++;
    // Made at the top of the children: above the picture windows.
    const PixelPlace at = pixelPlace(place, dotsPerInch());
    const HWND child = ::CreateWindowExW(extendedStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                        at.left, at.top, at.width, at.height, window_,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), host_.instance(), nullptr);
    if (child) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Kept for laying the control out again at another density.
    if (child) places_[child] = place;
    return child;
}

template <class T, class... Args>
T& NativeDialogForm::keep(HWND child, Args&&... args) {
    auto control = std::make_unique<T>(static_cast<ControlOwner&>(*this), child, std::forward<Args>(args)...);
    T& ref = *control;
    if (child) byWindow_[child] = &ref;
    controls_.push_back(std::move(control));
    return ref;
}

Button& NativeDialogForm::addButton(const TwipRect& place) {
    return keep<NativeButton>(makeChild(L"BUTTON", BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, 0, place));
}

Label& NativeDialogForm::addLabel(const TwipRect& place) {
    // SS_NOTIFY: the label takes the presses on it, as a control does.
    return keep<NativeLabel>(makeChild(L"STATIC", SS_LEFT | SS_NOTIFY, 0, place));
}

TextField& NativeDialogForm::addTextField(const TwipRect& place) {
    return keep<NativeTextField>(
        makeChild(L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, place));
}

CheckBox& NativeDialogForm::addCheckBox(const TwipRect& place) {
    return keep<NativeCheckBox>(makeChild(L"BUTTON", BS_CHECKBOX | BS_MULTILINE | WS_TABSTOP, 0, place));
}

OptionButton& NativeDialogForm::addOptionButton(const TwipRect& place) {
    return keep<NativeOptionButton>(makeChild(L"BUTTON", BS_RADIOBUTTON | BS_MULTILINE | WS_TABSTOP, 0, place),
                                    options_);
}

ListBox& NativeDialogForm::addListBox(const TwipRect& place) {
    return keep<NativeListBox>(
        makeChild(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, place));
}

MenuItem& NativeDialogForm::addMenu(const std::string& caption) {
    menus_.push_back(std::make_unique<NativeMenuItem>(static_cast<MenuOwner&>(*this), nullptr, caption));
    NativeMenuItem& menu = *menus_.back();
    menu.attach();
    return menu;
}

std::unique_ptr<DialogForm> createDialogForm(DialogHost& host) {
    auto form = std::make_unique<NativeDialogForm>(host);
    if (!form->window()) return nullptr;
    return form;
}

}  // namespace plorvane::win32
