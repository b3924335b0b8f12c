// The Windows display backend: its scheduler and event loop, which mouse
// messages are moves, and forms inside a host window. Run under Wine.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/colour.h"
#include "platform/surface.h"
#include "platform/timer.h"
#include "platform/win32/ui/pointer_moves.h"
#include "platform/win32/ui/win32_platform.h"
#include "platform/win32/ui/win32_shared.h"

namespace plorvane {
namespace {

TEST(PointerMovesTest, OnlyAChangeOfPlaceIsAMove) {
    struct Case {
        const char* what;
        std::optional<ScreenPoint> start;
        std::vector<ScreenPoint> messages;
        std::vector<bool> moves;
    };
    const Case cases[] = {
        {"a window appears under the still pointer", ScreenPoint{5, 5}, {{5, 5}, {5, 5}}, {false, false}},
        {"the pointer goes and comes back", ScreenPoint{5, 5}, {{6, 5}, {5, 5}, {5, 5}}, {true, true, false}},
        {"no place known before: the first message counts", std::nullopt, {{0, 0}, {0, 0}, {0, 1}},
         {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win32::PointerMoves moves;
        moves.reset(c.start);
        for (std::size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(moves.moved(c.messages[i]), c.moves[i]) << i;
    }
}

class Win32PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = openWin32Display();
        ASSERT_NE(platform_, nullptr);
    }
    Scheduler& scheduler() { return platform_->scheduler(); }
    // Ends the loop with `status` after `micros`, should nothing else end it.
    void quitAfter(Micros micros, int status) {
        scheduler().callAt(scheduler().now() + micros, [this, status] { platform_->quit(status); });
    }

    std::unique_ptr<DisplayPlatform> platform_;
};

TEST_F(Win32PlatformTest, TasksRunInOrderOfTimeThenOfGivingAndNeverEarly) {
    std::vector<int> order;
    std::vector<Micros> late;
    Scheduler& s = scheduler();
    const Micros start = s.now();
    auto at = [&](Micros offset, int tag) {
        const Micros due = start + offset;
        return s.callAt(due, [&, due, tag] {
            order.push_back(tag);
            late.push_back(s.now() - due);
        });
    };
    at(40'000, 3);
    at(20'000, 1);
    at(20'000, 2);
    const Scheduler::TaskId cancelled = at(30'000, 99);
    at(0, 0);
    s.cancel(cancelled);
    s.cancel(12345);  // no such task: nothing happens
    quitAfter(60'000, 5);

    EXPECT_EQ(platform_->run(), 5);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    for (Micros l : late) EXPECT_GE(l, 0);
}

TEST_F(Win32PlatformTest, QuitStopsEveryLaterTaskAndRunGivesItsStatus) {
    int ran = 0;
    Scheduler& s = scheduler();
    const Micros now = s.now();
    s.callAt(now, [&] {
        ++ran;
        platform_->quit(3);
        platform_->quit(9);  // the first status holds
    });
    s.callAt(now, [&] { ++ran; });
    s.callAt(now + 10'000, [&] { ++ran; });
    EXPECT_EQ(platform_->run(), 3);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(platform_->quitting());
    // A task given after the end never runs; run() returns at once.
    s.callAt(s.now(), [&] { ++ran; });
    EXPECT_EQ(platform_->run(), 3);
    EXPECT_EQ(ran, 1);
}

TEST_F(Win32PlatformTest, AOneMillisecondTimerTicksOnEveryGridStep) {
    // The slow sprite moves one pixel per tick: a tick late by a grid step
    // would slow it down. Each tick comes at its grid step or after it, and
    // the ticks follow one another step by step while nothing holds the
    // loop up.
    std::vector<Micros> dues;
    std::vector<Micros> times;
    Timer timer(scheduler());
    timer.setHandler([&] {
        times.push_back(scheduler().now());
        if (times.size() == 16) platform_->quit(0);
        dues.push_back(timer.nextTick());
    });
    timer.setInterval(1);
    timer.setEnabled(true);
    const Micros first = timer.nextTick();
    quitAfter(5 * kMicrosPerSecond, 1);
    ASSERT_EQ(platform_->run(), 0);
    ASSERT_EQ(times.size(), 16u);
    EXPECT_GE(times[0], first);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i], dues[i - 1]) << i;
    // 16 ticks of one step each take 15 steps from the first: a tick missed
    // by a late wake makes it more.
    const Micros spent = times.back() - times.front();
    EXPECT_LT(spent, 15 * kTimerGrid + kTimerGrid / 2) << "ticks were missed";
}

// A plain top-level window, as the display-properties window would be.
class HostWindow {
public:
    HostWindow(int width, int height) {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"PlorvaneTestHost";
            return ::RegisterClassExW(&wc) != 0;
        }();
        if (!registered) return;
        // Frameless: no window manager is asked to place it (none runs).
        hwnd_ = ::CreateWindowExW(0, L"PlorvaneTestHost", L"host", WS_POPUP, 10, 10, width, height, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    }
    ~HostWindow() { destroy(); }
    void destroy() {
        if (hwnd_) ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    HWND hwnd() const { return hwnd_; }
    NativeWindowId id() const { return win32::windowId(hwnd_); }
    HWND child() const { return ::GetWindow(hwnd_, GW_CHILD); }

private:
    HWND hwnd_ = nullptr;
};

TEST_F(Win32PlatformTest, AFormInsideAHostCoversItsClientAreaAsItsChild) {
    HostWindow host(160, 120);
    ASSERT_NE(host.hwnd(), nullptr);
    std::unique_ptr<FormWindow> form = platform_->createFormInside(host.id());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->width(), 160);
    EXPECT_EQ(form->height(), 120);
    const HWND child = host.child();
    ASSERT_NE(child, nullptr);
    RECT r;
    ASSERT_TRUE(::GetClientRect(child, &r));
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 120);
    // Closing the form lets its window go.
    form->close();
    EXPECT_EQ(host.child(), nullptr);
}

TEST_F(Win32PlatformTest, NoFormInsideAWindowThatIsNone) {
    EXPECT_EQ(platform_->createFormInside(0), nullptr);
    HWND gone = nullptr;
    {
        HostWindow host(10, 10);
        gone = host.hwnd();
    }
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(platform_->createFormInside(win32::windowId(gone)), nullptr);
    EXPECT_EQ(platform_->rootWindow(), win32::windowId(::GetDesktopWindow()));
}

TEST_F(Win32PlatformTest, TheHostGoingAwayIsReportedOnceUnlessTheFormClosedFirst) {
    struct Case {
        const char* what;
        bool closeFirst;
        int status;     // what run() gives
        int reports;    // host-gone reports
    };
    const Case cases[] = {
        {"the host is destroyed under the form", false, 7, 1},
        {"the form was closed before", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        HostWindow host(80, 60);
        ASSERT_NE(host.hwnd(), nullptr);
        std::unique_ptr<FormWindow> form = platform_->createFormInside(host.id());
        ASSERT_NE(form, nullptr);
        int reports = 0;
        form->setHostGoneHandler([&] {
            ++reports;
            platform_->quit(7);
        });
        form->show();
        if (c.closeFirst) form->close();
        scheduler().callAt(scheduler().now() + 10'000, [&] { host.destroy(); });
        quitAfter(300'000, 1);
        EXPECT_EQ(platform_->run(), c.status);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(Win32PlatformTest, MessagesToTheFormReachItsHandlers) {
    HostWindow host(100, 100);
    ASSERT_NE(host.hwnd(), nullptr);
    std::unique_ptr<FormWindow> form = platform_->createFormInside(host.id());
    ASSERT_NE(form, nullptr);
    std::vector<InputEvent> events;
    int closeRequests = 0;
    form->setInputHandler([&](const InputEvent& e) { events.push_back(e); });
    form->setCloseRequestHandler([&] { ++closeRequests; });
    form->show();
    const HWND child = host.child();
    ASSERT_NE(child, nullptr);
    POINT origin{0, 0};
    ::ClientToScreen(child, &origin);
    // The pointer stands still while the window appears: its mouse-move
    // messages at one place make one move at most; a key and a button.
    ::PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(20, 30));
    ::PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(20, 30));
    ::PostMessageW(child, WM_KEYDOWN, VK_SHIFT, 0);
    ::PostMessageW(child, WM_RBUTTONDOWN, 0, MAKELPARAM(3, 4));
    ::PostMessageW(child, WM_CLOSE, 0, 0);
    quitAfter(200'000, 0);
    EXPECT_EQ(platform_->run(), 0);

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputKind::MouseMoved);
    EXPECT_EQ(events[0].pointer, (ScreenPoint{origin.x + 20, origin.y + 30}));
    EXPECT_EQ(events[1].kind, InputKind::KeyPressed);
    EXPECT_EQ(events[2].kind, InputKind::ButtonPressed);
    EXPECT_EQ(events[2].pointer, (ScreenPoint{origin.x + 3, origin.y + 4}));
    EXPECT_EQ(closeRequests, 1);
    // The close message leaves the window to the form.
    EXPECT_NE(host.child(), nullptr);
}

TEST_F(Win32PlatformTest, AFormShowsItsSurfaceExactlyAndTheBackgroundBesideIt) {
    HostWindow host(8, 6);
    ASSERT_NE(host.hwnd(), nullptr);
    ::ShowWindow(host.hwnd(), SW_SHOWNA);
    std::unique_ptr<FormWindow> form = platform_->createFormInside(host.id());
    ASSERT_NE(form, nullptr);
    // Colours the generator tells apart by their exact value: the border
    // colour 1, white, and colours whose red and blue differ.
    Surface surface(4, 3, packColour(10, 20, 30));
    surface.setPixelAt(0, 0, 1);
    surface.setPixelAt(3, 0, packColour(255, 255, 255));
    surface.setPixelAt(1, 2, packColour(200, 0, 7));
    form->setSurface(&surface);
    form->show();
    form->refresh();
    quitAfter(100'000, 0);
    ASSERT_EQ(platform_->run(), 0);

    HDC dc = ::GetDC(host.child());
    ASSERT_NE(dc, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // A pixel reads as 0x00BBGGRR: the packing of our colours.
            const Colour want = x < 4 && y < 3 ? surface.pixelAt(x, y) : packColour(0, 0, 0);
            EXPECT_EQ(static_cast<Colour>(::GetPixel(dc, x, y)), want) << x << ", " << y;
        }
    ::ReleaseDC(host.child(), dc);
}

TEST_F(Win32PlatformTest, APictureWindowBelowStaysUnderTheOtherChildrenOfItsParent) {
    // The dialog's sprite under the dialog's controls, which are child
    // windows of the same parent, made before and after it.
    auto* dialogHost = dynamic_cast<win32::DialogHost*>(platform_.get());
    ASSERT_NE(dialogHost, nullptr);
    HostWindow parent(200, 100);
    ASSERT_NE(parent.hwnd(), nullptr);
    auto control = [&](int left) {
        return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, left, 0, 20, 20, parent.hwnd(), nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    };
    const HWND before = control(0);
    std::unique_ptr<PictureWindow> picture = dialogHost->createPictureWindowBelow(parent.hwnd());
    ASSERT_NE(picture, nullptr);
    const HWND after = control(40);
    ASSERT_TRUE(before && after);
    Surface surface(30, 20);
    picture->setSurface(&surface);
    picture->move(5, 6);
    picture->setVisible(true);
    const HWND bottom = ::GetWindow(parent.hwnd(), GW_CHILD) ? ::GetWindow(::GetWindow(parent.hwnd(), GW_CHILD), GW_HWNDLAST)
                                                             : nullptr;
    ASSERT_NE(bottom, nullptr);
    EXPECT_NE(bottom, before);
    EXPECT_NE(bottom, after);
    EXPECT_TRUE(::GetWindowLongW(bottom, GWL_STYLE) & WS_VISIBLE);
    RECT r;
    ASSERT_TRUE(::GetWindowRect(bottom, &r));
    POINT topLeft{r.left, r.top};
    ::ScreenToClient(parent.hwnd(), &topLeft);
    EXPECT_EQ(topLeft.x, 5);
    EXPECT_EQ(topLeft.y, 6);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(dialogHost->createPictureWindowBelow(nullptr), nullptr);
}

}  // namespace
}  // namespace plorvane
