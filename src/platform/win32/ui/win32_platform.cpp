#include "platform/win32/ui/win32_platform.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// Where the pointer of a mouse message is, on the screen.
ScreenPoint screenPoint(HWND window, LPARAM lParam) {
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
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

    // Sleeps until the next task is due or a message comes.
    void wait() {
        if (stopped_) return;
        const std::optional<Micros> due = queue_.nextDue();
        if (!due) {
            ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            return;
        }
        const Micros left = *due - now();
        if (left <= 0) return;
        if (wake_) {
            LARGE_INTEGER in;
            in.QuadPart = -left * 10;  // relative, in 100 ns units
            if (::SetWaitableTimer(wake_, &in, 0, nullptr, nullptr, FALSE)) {
                ::MsgWaitForMultipleObjectsEx(1, &wake_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
                return;
            }
        }
        // Whole milliseconds, rounded up: never before the task's time.
        const DWORD ms = static_cast<DWORD>(std::min<Micros>((left + 999) / 1000, 0x7FFFFFFF));
        ::MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    void stop() {
        stopped_ = true;
        queue_.clear();
    }

private:
    TaskQueue queue_;
    std::int64_t frequency_ = 1;
    HANDLE wake_ = nullptr;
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
        ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }

    void showSurface(const Surface* surface) {
        surface_ = surface;
        invalidate();
    }
    void invalidate() {
        if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
    }
    void deliver(const InputEvent& event);

    // Messages the window handles in its own way; nothing: the common ones.
    virtual std::optional<LRESULT> handleOwn(UINT, WPARAM, LPARAM) { return std::nullopt; }
    // The window is being destroyed without our asking (its parent went).
    virtual void destroyedFromOutside() {}

    Win32Platform& platform_;
    HWND hwnd_ = nullptr;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    bool destroying_ = false;

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
};

class Win32PictureWindow final : public PictureWindow, public SurfaceWindowBase {
public:
    Win32PictureWindow(Win32Platform& platform, HWND parent, bool keepBelow)
        : SurfaceWindowBase(platform), keepBelow_(keepBelow) {
        RECT place{0, 0, 1, 1};
        createWindow(0, WS_CHILD | WS_CLIPSIBLINGS, L"", place, parent);
        if (keepBelow_) toBottom();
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
        if (visible && keepBelow_) toBottom();
    }
    bool visible() const override { return visible_; }

private:
    void toBottom() {
        if (hwnd_)
            ::SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    bool keepBelow_;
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
        auto picture = std::make_unique<Win32PictureWindow>(platform_, hwnd_, false);
        if (!picture->ok()) return nullptr;
        return picture;
    }
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    void setHostGoneHandler(std::function<void()> handler) override { hostGone_ = std::move(handler); }

private:
    std::optional<LRESULT> handleOwn(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyedFromOutside() override;

    Kind kind_;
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
        while (!quitting_) {
            scheduler_.runDue();
            MSG msg;
            while (!quitting_ && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
            scheduler_.wait();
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
        auto picture = std::make_unique<Win32PictureWindow>(*this, parent, true);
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
            deliver(InputEvent{InputKind::KeyPressed, {}});
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            deliver(InputEvent{InputKind::ButtonPressed, screenPoint(hwnd_, lParam)});
            return message == WM_XBUTTONDOWN ? TRUE : 0;
        case WM_MOUSEMOVE: {
            const ScreenPoint where = screenPoint(hwnd_, lParam);
            if (platform_.pointerMoves().moved(where)) deliver(InputEvent{InputKind::MouseMoved, where});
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
    RECT covered{0, 0, 0, 0};
    if (surface_ && surface_->width() > 0 && surface_->height() > 0) {
        paintSurface(dc, *surface_, 0, 0, ps.rcPaint);
        covered.right = surface_->width();
        covered.bottom = surface_->height();
    }
    // What the surface does not cover shows the background.
    HRGN rest = ::CreateRectRgnIndirect(&ps.rcPaint);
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
    ::EndPaint(hwnd_, &ps);
}

void SurfaceWindowBase::deliver(const InputEvent& event) {
    if (!input_ || platform_.quitting() || destroying_) return;
    // A copy: the handler may replace itself or close the window.
    InputHandler handler = input_;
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
    destroyWindow();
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

}  // namespace win32

std::unique_ptr<DisplayPlatform> openWin32Display() {
    // One pixel of ours is one pixel of the screen, on every monitor.
    ::SetProcessDPIAware();
    auto platform = std::make_unique<win32::Win32Platform>(::GetModuleHandleW(nullptr));
    if (!platform->registerWindowClass()) return nullptr;
    return platform;
}

}  // namespace plorvane
