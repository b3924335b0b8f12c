#include "platform/win32/ui/win32_platform.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/task_queue.h"
#include "platform/win32/ui/pointer_moves.h"
#include "platform/win32/ui/win32_shared.h"

// (older SDK headers lack this flag; the system ignores what it does not know)
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace plorvane {
namespace win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"PlorvaneSurfaceWindow";
constexpr wchar_t kFormCaption[] = L"Screen Saver Main Form";
// What shows where a window has no surface to show: the form's background.
constexpr COLORREF kBackground = RGB(0, 0, 0);

RECT virtualScreen() {
    RECT r;
    r.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    r.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    r.right = r.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    r.bottom = r.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (r.right <= r.left || r.bottom <= r.top) {
        // A system without the virtual-screen metrics: the primary monitor.
        r.left = r.top = 0;
        r.right = ::GetSystemMetrics(SM_CXSCREEN);
        r.bottom = ::GetSystemMetrics(SM_CYSCREEN);
    }
    return r;
}

// Where the pointer of a mouse message is, in the window and on the screen.
POINT clientPoint(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
ScreenPoint screenPoint(HWND window, LPARAM lParam) {
    POINT p = clientPoint(lParam);
    ::ClientToScreen(window, &p);
    return ScreenPoint{p.x, p.y};
}

}  // namespace

// ---- Scheduler: our task queue; the event loop sleeps until the next task ----

class Win32Scheduler final : public Scheduler {
public:
    Win32Scheduler() {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        frequency_ = f.QuadPart > 0 ? f.QuadPart : 1;
        // The display's timers tick on a 1/64 s grid, the length of the
        // system's default clock tick. A wait counted in that tick could wake
        // a whole tick late and so miss a grid step: a high-resolution timer
        // wakes on time. Where the system has none, a plain one.
        wake_ = ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
        if (!wake_) wake_ = ::CreateWaitableTimerW(nullptr, FALSE, nullptr);
    }
    ~Win32Scheduler() override {
        if (wake_) ::CloseHandle(wake_);
    }
    Win32Scheduler(const Win32Scheduler&) = delete;
    Win32Scheduler& operator=(const Win32Scheduler&) = delete;

    Micros now() const override {
        LARGE_INTEGER c;
        ::QueryPerformanceCounter(&c);
        // In two parts, so that the product cannot overflow.
        const std::int64_t whole = c.QuadPart / frequency_;
        const std::int64_t part = c.QuadPart % frequency_;
        return whole * kMicrosPerSecond + part * kMicrosPerSecond / frequency_;
    }
    TaskId callAt(Micros when, std::function<void()> task) override {
        return queue_.add(when, std::move(task));
    }
    void cancel(TaskId id) override { queue_.cancel(id); }

    // Runs every task that is due, in order, until none is or the loop ends.
    void runDue() {
        while (!stopped_) {
            std::optional<std::function<void()>> task = queue_.takeDue(now());
            if (!task) return;
            (*task)();
        }
    }

    // Sleeps until the next task is due or a message comes. False when it
    // woke for the task's time alone, so that no message needs looking for:
    // each look costs a call to the system (under Wine a request to its
    // server), and the sprite's frames wake it 64 times a second. A message
    // that came at the same moment makes the next wait return at once.
    bool wait() {
        if (stopped_) return true;
        const std::optional<Micros> due = queue_.nextDue();
        if (!due) {
            ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            return true;
        }
        const Micros left = *due - now();
        if (left <= 0) return true;
        if (wake_) {
            // A message woke the last wait before the timer went off: the
            // timer still stands for the same task time and is not set again.
            bool armed = armedFor_ && *armedFor_ == *due;
            if (!armed) {
                LARGE_INTEGER in;
                in.QuadPart = -left * 10;  // relative, in 100 ns units
                armed = ::SetWaitableTimer(wake_, &in, 0, nullptr, nullptr, FALSE) != FALSE;
                if (armed) armedFor_ = *due;
            }
            if (armed) {
                const DWORD woke =
                    ::MsgWaitForMultipleObjectsEx(1, &wake_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                if (woke != WAIT_OBJECT_0) return true;
                armedFor_.reset();
                return false;
            }
        }
        // Whole milliseconds, rounded up: never before the task's time.
        const DWORD ms = static_cast<DWORD>(std::min<Micros>((left + 999) / 1000, 0x7FFFFFFF));
        return ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT;
    }

    void stop() {
        stopped_ = true;
        queue_.clear();
    }

private:
    TaskQueue queue_;
    std::int64_t frequency_ = 1;
    HANDLE wake_ = nullptr;
    // The task time the waitable timer is set for, until it goes off.
    std::optional<Micros> armedFor_;
    bool stopped_ = false;
};

class Win32Platform;

// ---- A window of ours that shows a surface ----

// The part common to forms and picture windows: the window procedure calls
// handle() of the object whose window it is.
class SurfaceWindowBase {
public:
    explicit SurfaceWindowBase(Win32Platform& platform) : platform_(platform) {}
    virtual ~SurfaceWindowBase() { destroyWindow(); }
    SurfaceWindowBase(const SurfaceWindowBase&) = delete;
    SurfaceWindowBase& operator=(const SurfaceWindowBase&) = delete;

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Makes the window; false when the system would not.
    bool createWindow(DWORD exStyle, DWORD style, const wchar_t* caption, const RECT& place, HWND parent);
    void destroyWindow() {
        if (!hwnd_) return;
        destroying_ = true;
        if (ownDc_) ::ReleaseDC(hwnd_, ownDc_);
        ownDc_ = nullptr;
        ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    // The window's own device context (the class has CS_OWNDC), taken once
    // and kept for the window's life: drawing outside a paint message needs
    // no context from the system's cache, which it would reset on release.
    HDC ownDc() {
        if (!ownDc_ && hwnd_) ownDc_ = ::GetDC(hwnd_);
        return ownDc_;
    }

    void showSurface(const Surface* surface) {
        surface_ = surface;
        invalidate();
    }
    void invalidate() {
        if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
    }
    void deliver(const InputHandler& input, const InputEvent& event);

    // Messages the window handles in its own way; nothing: the common ones.
    virtual std::optional<LRESULT> handleOwn(UINT, WPARAM, LPARAM) { return std::nullopt; }
    // The window is being destroyed without our asking (its parent went).
    virtual void destroyedFromOutside() {}
    // Shows the final pixels of `area` (client coordinates) on `dc`: the
    // surface, and the background where the surface does not reach.
    virtual void drawArea(HDC dc, const RECT& area);
    // Whose handler a mouse message at `client` goes to.
    virtual const InputHandler& inputAt(POINT /*client*/) const { return input_; }

    Win32Platform& platform_;
    HWND hwnd_ = nullptr;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    bool destroying_ = false;

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();

    HDC ownDc_ = nullptr;
};

// A picture in a child window of its own, kept below the other children of
// its parent: the dialog's sprite, under the dialog's controls.
class Win32PictureWindow final : public PictureWindow, public SurfaceWindowBase {
public:
    Win32PictureWindow(Win32Platform& platform, HWND parent) : SurfaceWindowBase(platform) {
        RECT place{0, 0, 1, 1};
        createWindow(0, WS_CHILD | WS_CLIPSIBLINGS, L"", place, parent);
        toBottom();
    }
    ~Win32PictureWindow() override { destroyWindow(); }

    bool ok() const { return hwnd_ != nullptr; }

    void setSurface(const Surface* surface) override {
        if (surface && surface->width() > 0 && surface->height() > 0 && hwnd_)
            ::SetWindowPos(hwnd_, nullptr, 0, 0, surface->width(), surface->height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        showSurface(surface);
    }
    void refresh() override { invalidate(); }
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void move(int left, int top) override {
        if (left == left_ && top == top_) return;
        left_ = left;
        top_ = top;
        // The system copies the window's pixels to the new place and has
        // the parent repaint only what the move uncovered: no flicker.
        if (hwnd_)
            ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override {
        if (visible == visible_) return;
        visible_ = visible;
        if (!hwnd_) return;
        ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
        if (visible) toBottom();
    }
    bool visible() const override { return visible_; }

private:
    void toBottom() {
        if (hwnd_)
            ::SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

class Win32Form;

// The sprite of a form: a picture that the form draws over its own surface,
// not a child window. Moving a child window costs the system a window move,
// a new visible region and a paint message for the strip it uncovers; here
// a move draws the uncovered strip and the sprite at its new place at once,
// each pixel once and with its final colour, so nothing flickers. The form
// hands the sprite the mouse messages that fall on it.
class Win32FormSprite final : public PictureWindow {
public:
    explicit Win32FormSprite(Win32Form& form) : form_(&form) {}
    ~Win32FormSprite() override;
    Win32FormSprite(const Win32FormSprite&) = delete;
    Win32FormSprite& operator=(const Win32FormSprite&) = delete;

    void setSurface(const Surface* surface) override;
    void refresh() override;
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void move(int left, int top) override;
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }

    // Where the sprite shows on the form; empty while it shows nothing.
    RECT place() const;
    // Shows the part of the sprite inside `clip`.
    void paint(HDC dc, const RECT& clip) const { shown_.paint(dc, left_, top_, clip); }
    const InputHandler& input() const { return input_; }
    // The form is going: nothing is drawn any more.
    void formGone() { form_ = nullptr; }

private:
    // Shows the final pixels of what the sprite covered before (`before`)
    // and of what it covers now.
    void redraw(const RECT& before);

    Win32Form* form_;
    const Surface* surface_ = nullptr;
    // The surface's pixels as last refreshed, ready for the screen: the
    // sprite is drawn 64 times a second and changes only with a new picture.
    SystemOrderPicture shown_;
    InputHandler input_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

class Win32Form final : public FormWindow, public SurfaceWindowBase {
public:
    enum class Kind { FullScreen, InsideHost, OnDesktop };

    Win32Form(Win32Platform& platform, Kind kind, HWND host);
    ~Win32Form() override;

    bool ok() const { return hwnd_ != nullptr; }

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override { showSurface(surface); }
    void refresh() override { invalidate(); }
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void show() override;
    void close() override {
        closed_ = true;
        destroyWindow();
    }
    std::unique_ptr<PictureWindow> createPictureWindow() override {
        if (!hwnd_) return nullptr;
        auto sprite = std::make_unique<Win32FormSprite>(*this);
        sprites_.push_back(sprite.get());
        return sprite;
    }
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    void setHostGoneHandler(std::function<void()> handler) override { hostGone_ = std::move(handler); }

    // Shows the final pixels of `area` now, without waiting for a paint
    // message.
    void redrawArea(const RECT& area) {
        if (HDC dc = ownDc()) drawArea(dc, area);
    }
    void forget(const Win32FormSprite* sprite) { std::erase(sprites_, sprite); }

private:
    std::optional<LRESULT> handleOwn(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyedFromOutside() override;
    void drawArea(HDC dc, const RECT& area) override;
    const InputHandler& inputAt(POINT client) const override;

    Kind kind_;
    // The sprites, drawn in the order they were made, each over the last.
    std::vector<Win32FormSprite*> sprites_;
    int width_ = 0;
    int height_ = 0;
    std::function<void()> closeRequest_;
    std::function<void()> hostGone_;
    bool closed_ = false;
    // Tells the handlers whether the form still exists when a task runs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- The platform ----

class Win32Platform final : public DisplayPlatform, public DialogHost, private TimeOfDaySource {
public:
    explicit Win32Platform(HINSTANCE instance) : instance_(instance) {}

    // The window class of our windows; false when it cannot be had.
    bool registerWindowClass() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Each window keeps its own device context: the sprite is drawn
        // outside paint messages, and a context from the system's cache is
        // reset on every release (under Wine that costs a look-up of the X
        // resources each time).
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = &SurfaceWindowBase::windowProcedure;
        wc.hInstance = instance_;
        wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = nullptr;  // each paint covers the whole update area
        wc.lpszClassName = kWindowClass;
        if (::RegisterClassExW(&wc)) return true;
        return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

    Scheduler& scheduler() override { return scheduler_; }
    const TimeOfDaySource& timeOfDay() const override { return *this; }

    int showCursor(bool show) override { return ::ShowCursor(show ? TRUE : FALSE); }
    std::optional<ScreenPoint> pointerPosition() const override {
        POINT p;
        if (!::GetCursorPos(&p)) return std::nullopt;
        return ScreenPoint{p.x, p.y};
    }

    std::unique_ptr<FormWindow> createFullScreenForm() override {
        pointerMoves_.reset(pointerPosition());
        auto form = std::make_unique<Win32Form>(*this, Win32Form::Kind::FullScreen, nullptr);
        if (!form->ok()) return nullptr;
        return form;
    }
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) override {
        if (host == 0) return nullptr;
        const HWND window = windowHandle(host);
        if (!::IsWindow(window)) return nullptr;
        pointerMoves_.reset(pointerPosition());
        const auto kind = window == ::GetDesktopWindow() ? Win32Form::Kind::OnDesktop : Win32Form::Kind::InsideHost;
        auto form = std::make_unique<Win32Form>(*this, kind, window);
        if (!form->ok()) return nullptr;
        return form;
    }
    // The configuration dialog, with the system's own controls.
    std::unique_ptr<DialogForm> createDialogForm() override { return win32::createDialogForm(*this); }
    NativeWindowId rootWindow() const override { return windowId(::GetDesktopWindow()); }

    int run() override {
        bool messagesMayWait = true;
        while (!quitting_) {
            scheduler_.runDue();
            MSG msg;
            while (messagesMayWait && !quitting_ && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // Someone else ended the loop (a window of the dialog).
                    quit(static_cast<int>(msg.wParam));
                    break;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
                // A stream of messages does not hold the tasks up.
                scheduler_.runDue();
            }
            if (quitting_) break;
            messagesMayWait = scheduler_.wait();
        }
        // The quit message of quit() has done its work; a later loop on
        // this thread must not find it.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return status_;
    }
    void quit(int status) override {
        if (quitting_) return;
        quitting_ = true;
        status_ = status;
        scheduler_.stop();
        // Ends any loop of the system's that runs now (a menu, a message
        // box), so that control comes back to run().
        ::PostQuitMessage(status);
    }
    bool quitting() const override { return quitting_; }

    // DialogHost
    HINSTANCE instance() const override { return instance_; }
    std::unique_ptr<PictureWindow> createPictureWindowBelow(HWND parent) override {
        if (!parent || !::IsWindow(parent)) return nullptr;
        auto picture = std::make_unique<Win32PictureWindow>(*this, parent);
        if (!picture->ok()) return nullptr;
        return picture;
    }

    PointerMoves& pointerMoves() { return pointerMoves_; }

private:
    double secondsSinceMidnight() const override {
        SYSTEMTIME t;
        ::GetLocalTime(&t);
        return t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
    }

    HINSTANCE instance_;
    Win32Scheduler scheduler_;
    PointerMoves pointerMoves_;
    bool quitting_ = false;
    int status_ = 0;
};

// ---- SurfaceWindowBase ----

bool SurfaceWindowBase::createWindow(DWORD exStyle, DWORD style, const wchar_t* caption, const RECT& place,
                                     HWND parent) {
    // The window procedure learns its object from the creation data, so
    // that the first messages already find it.
    hwnd_ = ::CreateWindowExW(exStyle, kWindowClass, caption, style, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent, nullptr,
                              platform_.instance(), this);
    return hwnd_ != nullptr;
}

LRESULT CALLBACK SurfaceWindowBase::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<SurfaceWindowBase*>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = window;
    }
    auto* self = reinterpret_cast<SurfaceWindowBase*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT SurfaceWindowBase::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::optional<LRESULT> own = handleOwn(message, wParam, lParam)) return *own;
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything: no flash of background
        case WM_PAINT:
            paint();
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            deliver(input_, InputEvent{InputKind::KeyPressed, {}});
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            deliver(inputAt(clientPoint(lParam)), InputEvent{InputKind::ButtonPressed, screenPoint(hwnd_, lParam)});
            return message == WM_XBUTTONDOWN ? TRUE : 0;
        case WM_MOUSEMOVE: {
            const ScreenPoint where = screenPoint(hwnd_, lParam);
            if (platform_.pointerMoves().moved(where))
                deliver(inputAt(clientPoint(lParam)), InputEvent{InputKind::MouseMoved, where});
            return 0;
        }
        case WM_DESTROY:
            if (!destroying_) destroyedFromOutside();
            return 0;
        default:
            return ::DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

void SurfaceWindowBase::paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd_, &ps);
    if (!dc) return;
    drawArea(dc, ps.rcPaint);
    ::EndPaint(hwnd_, &ps);
}

void SurfaceWindowBase::drawArea(HDC dc, const RECT& area) {
    RECT covered{0, 0, 0, 0};
    if (surface_ && surface_->width() > 0 && surface_->height() > 0) {
        paintSurface(dc, *surface_, 0, 0, area);
        covered.right = surface_->width();
        covered.bottom = surface_->height();
    }
    // What the surface does not cover shows the background.
    if (area.left >= covered.left && area.top >= covered.top && area.right <= covered.right &&
        area.bottom <= covered.bottom)
        return;
    HRGN rest = ::CreateRectRgnIndirect(&area);
    HRGN pictured = ::CreateRectRgnIndirect(&covered);
    if (rest && pictured && ::CombineRgn(rest, rest, pictured, RGN_DIFF) != NULLREGION) {
        HBRUSH brush = ::CreateSolidBrush(kBackground);
        if (brush) {
            ::FillRgn(dc, rest, brush);
            ::DeleteObject(brush);
        }
    }
    if (rest) ::DeleteObject(rest);
    if (pictured) ::DeleteObject(pictured);
}

void SurfaceWindowBase::deliver(const InputHandler& input, const InputEvent& event) {
    if (!input || platform_.quitting() || destroying_) return;
    // A copy: the handler may replace itself or close the window.
    InputHandler handler = input;
    handler(event);
}

// ---- Win32Form ----

Win32Form::Win32Form(Win32Platform& platform, Kind kind, HWND host) : SurfaceWindowBase(platform), kind_(kind) {
    RECT place{0, 0, 0, 0};
    switch (kind_) {
        case Kind::FullScreen:
            // Every monitor, above every other window, the task bar included;
            // not shown in the task bar.
            place = virtualScreen();
            createWindow(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP | WS_CLIPCHILDREN, kFormCaption, place, nullptr);
            break;
        case Kind::OnDesktop:
            // On the desktop itself: the whole screen, below every other
            // window, never taking the focus.
            place = virtualScreen();
            createWindow(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_POPUP | WS_CLIPCHILDREN, kFormCaption, place,
                         nullptr);
            break;
        case Kind::InsideHost: {
            // A child of the host (another program's window), over its whole
            // client area. The system destroys it with its host.
            if (!::GetClientRect(host, &place)) return;
            createWindow(0, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, L"", place, host);
            break;
        }
    }
    width_ = place.right - place.left;
    height_ = place.bottom - place.top;
}

Win32Form::~Win32Form() {
    *alive_ = false;
    closed_ = true;
    for (Win32FormSprite* sprite : sprites_) sprite->formGone();
    destroyWindow();
}

void Win32Form::drawArea(HDC dc, const RECT& area) {
    // The form's own pixels where no sprite lies over them, then the
    // sprites: each pixel is drawn once, with its final colour. When the
    // sprite moves by a few pixels, the form so draws only the thin strips
    // it uncovered.
    std::vector<RECT> bare{area};
    for (const Win32FormSprite* sprite : sprites_) {
        const RECT covered = sprite->place();
        if (::IsRectEmpty(&covered)) continue;
        std::vector<RECT> rest;
        for (const RECT& r : bare) {
            RECT common;
            if (!::IntersectRect(&common, &r, &covered)) {
                rest.push_back(r);
                continue;
            }
            // What lies above, below, left and right of the sprite.
            const RECT pieces[] = {{r.left, r.top, r.right, common.top},
                                   {r.left, common.bottom, r.right, r.bottom},
                                   {r.left, common.top, common.left, common.bottom},
                                   {common.right, common.top, r.right, common.bottom}};
            for (const RECT& piece : pieces)
                if (!::IsRectEmpty(&piece)) rest.push_back(piece);
        }
        bare = std::move(rest);
    }
    for (const RECT& r : bare) SurfaceWindowBase::drawArea(dc, r);
    for (const Win32FormSprite* sprite : sprites_) {
        const RECT covered = sprite->place();
        RECT part;
        if (::IntersectRect(&part, &covered, &area)) sprite->paint(dc, part);
    }
}

const InputHandler& Win32Form::inputAt(POINT client) const {
    // The sprite on top is the one under the pointer.
    for (auto it = sprites_.rbegin(); it != sprites_.rend(); ++it) {
        const RECT r = (*it)->place();
        if (::PtInRect(&r, client)) return (*it)->input();
    }
    return input_;
}

void Win32Form::show() {
    if (!hwnd_ || closed_) return;
    switch (kind_) {
        case Kind::FullScreen:
            ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            ::SetForegroundWindow(hwnd_);
            ::SetFocus(hwnd_);
            break;
        case Kind::OnDesktop:
            ::SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            break;
        case Kind::InsideHost:
            ::ShowWindow(hwnd_, SW_SHOWNA);
            break;
    }
}

std::optional<LRESULT> Win32Form::handleOwn(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The close message: the form's handler decides; the window
            // stays until the form closes it.
            if (closeRequest_ && !closed_ && !platform_.quitting()) {
                std::function<void()> handler = closeRequest_;
                handler();
            }
            return 0;
        case WM_WINDOWPOSCHANGING:
            if (kind_ == Kind::OnDesktop) {
                // Stays below every other window, whoever raises it.
                auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
                if (!(pos->flags & SWP_NOZORDER)) pos->hwndInsertAfter = HWND_BOTTOM;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void Win32Form::destroyedFromOutside() {
    // The host went, and with it our window, its child. The handler runs
    // as a task, between two events like any other.
    if (closed_) return;
    closed_ = true;
    Scheduler& scheduler = platform_.scheduler();
    scheduler.callAt(scheduler.now(), [this, alive = alive_] {
        if (*alive && hostGone_ && !platform_.quitting()) {
            std::function<void()> handler = hostGone_;
            handler();
        }
    });
}

// ---- Win32FormSprite ----

Win32FormSprite::~Win32FormSprite() {
    if (!form_) return;
    const RECT before = place();
    form_->forget(this);
    // What the sprite covered shows the form again.
    if (!::IsRectEmpty(&before)) form_->redrawArea(before);
}

RECT Win32FormSprite::place() const {
    if (!visible_ || shown_.width() <= 0 || shown_.height() <= 0) return RECT{0, 0, 0, 0};
    return RECT{left_, top_, left_ + shown_.width(), top_ + shown_.height()};
}

void Win32FormSprite::setSurface(const Surface* surface) {
    const RECT before = place();
    surface_ = surface;
    if (surface_)
        shown_.copy(*surface_);
    else
        shown_.clear();
    redraw(before);
}

void Win32FormSprite::refresh() {
    if (surface_) shown_.copy(*surface_);
    redraw(place());
}

void Win32FormSprite::move(int left, int top) {
    if (left == left_ && top == top_) return;
    const RECT before = place();
    left_ = left;
    top_ = top;
    redraw(before);
}

void Win32FormSprite::setVisible(bool visible) {
    if (visible == visible_) return;
    const RECT before = place();
    visible_ = visible;
    redraw(before);
}

void Win32FormSprite::redraw(const RECT& before) {
    if (!form_) return;
    const RECT now = place();
    RECT both;
    ::UnionRect(&both, &before, &now);
    const auto area = [](const RECT& r) {
        return static_cast<std::int64_t>(r.right - r.left) * (r.bottom - r.top);
    };
    // A step of a few pixels: one area holding the old place and the new.
    // A jump: each place on its own, rather than all that lies between.
    if (area(both) <= area(before) + area(now)) {
        if (!::IsRectEmpty(&both)) form_->redrawArea(both);
        return;
    }
    if (!::IsRectEmpty(&before)) form_->redrawArea(before);
    if (!::IsRectEmpty(&now)) form_->redrawArea(now);
}

}  // namespace win32

std::unique_ptr<DisplayPlatform> openWin32Display() {
    // One pixel of ours is one pixel of the screen, on every monitor.
    ::SetProcessDPIAware();
    auto platform = std::make_unique<win32::Win32Platform>(::GetModuleHandleW(nullptr));
    if (!platform->registerWindowClass()) return nullptr;
    return platform;
}

}  // namespace plorvane
