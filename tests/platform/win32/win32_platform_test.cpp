// The Windows display backend: its scheduler and event loop, which mouse
// messages are moves, and forms inside a host window. Run under Wine.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "drawing/colour.h"
#include "drawing/surface.h"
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

// A form inside a shown host, with a surface of its own and a sprite.
class FormSpriteTest : public Win32PlatformTest {
protected:
    void SetUp() override {
        Win32PlatformTest::SetUp();
        ASSERT_NE(host_.hwnd(), nullptr);
        ::ShowWindow(host_.hwnd(), SW_SHOWNA);
        form_ = platform_->createFormInside(host_.id());
        ASSERT_NE(form_, nullptr);
        // The form's surface leaves a strip of background on the right.
        for (int y = 0; y < formSurface_.height(); ++y)
            for (int x = 0; x < formSurface_.width(); ++x) formSurface_.setPixelAt(x, y, packColour(x * 6, y * 8, 90));
        form_->setSurface(&formSurface_);
        form_->show();
        form_->refresh();
        sprite_ = form_->createPictureWindow();
        ASSERT_NE(sprite_, nullptr);
    }
    static Surface spriteSurface(int width, int height, Colour colour) {
        Surface s(width, height, colour);
        s.setPixelAt(0, 0, 1);
        s.setPixelAt(width - 1, height - 1, packColour(255, 255, 255));
        return s;
    }
    // What the host shows at (x, y): the sprite where it lies, else the
    // form's surface, else the background.
    Colour expected(int x, int y, const Surface* shown) const {
        if (shown && sprite_ && sprite_->visible() && x >= sprite_->left() && y >= sprite_->top() &&
            x < sprite_->left() + shown->width() && y < sprite_->top() + shown->height())
            return shown->pixelAt(x - sprite_->left(), y - sprite_->top());
        if (x < formSurface_.width() && y < formSurface_.height()) return formSurface_.pixelAt(x, y);
        return packColour(0, 0, 0);
    }
    void expectShown(const Surface* shown) {
        HDC dc = ::GetDC(host_.child());
        ASSERT_NE(dc, nullptr);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (static_cast<Colour>(::GetPixel(dc, x, y)) != expected(x, y, shown) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << ::GetPixel(dc, x, y) << " instead of "
                                  << expected(x, y, shown);
        ::ReleaseDC(host_.child(), dc);
    }

    static constexpr int kWidth = 48;
    static constexpr int kHeight = 32;
    HostWindow host_{kWidth, kHeight};
    Surface formSurface_{40, 32};
    std::unique_ptr<FormWindow> form_;
    std::unique_ptr<PictureWindow> sprite_;
};

TEST_F(FormSpriteTest, TheSpriteShowsOverTheFormWhereverItGoesAndTheFormWhereItWas) {
    quitAfter(100'000, 0);
    ASSERT_EQ(platform_->run(), 0);
    const Surface small = spriteSurface(6, 4, packColour(7, 200, 30));
    const Surface large = spriteSurface(10, 8, packColour(250, 3, 140));
    sprite_->setSurface(&small);
    sprite_->move(5, 6);
    expectShown(&small);  // still hidden
    // Each step is drawn at once, with no paint message: the loop has ended.
    struct Step {
        const char* what;
        std::function<void()> act;
        const Surface* shown;
    };
    const Step steps[] = {
        {"shown", [&] { sprite_->setVisible(true); }, &small},
        {"a step of a few pixels", [&] { sprite_->move(8, 4); }, &small},
        {"a jump across the form", [&] { sprite_->move(30, 20); }, &small},
        {"partly off the form's surface and the form", [&] { sprite_->move(44, 29); }, &small},
        {"a larger picture", [&] { sprite_->setSurface(&large); }, &large},
        {"back onto the form", [&] { sprite_->move(2, 1); }, &large},
        {"hidden", [&] { sprite_->setVisible(false); }, &large},
        {"shown again", [&] { sprite_->setVisible(true); }, &large},
        {"gone", [&] { sprite_.reset(); }, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        expectShown(step.shown);
    }
}

TEST_F(FormSpriteTest, ThePaintOfTheFormKeepsTheSpriteOnTop) {
    const Surface small = spriteSurface(6, 4, packColour(7, 200, 30));
    sprite_->setSurface(&small);
    sprite_->move(12, 9);
    sprite_->setVisible(true);
    // A new picture on the form: the whole form is painted again.
    formSurface_.setPixelAt(13, 10, packColour(1, 2, 3));
    formSurface_.setPixelAt(3, 3, packColour(4, 5, 6));
    form_->refresh();
    quitAfter(100'000, 0);
    ASSERT_EQ(platform_->run(), 0);
    expectShown(&small);
}

TEST_F(FormSpriteTest, MouseMessagesOnTheSpriteGoToItsHandlerAndKeysToTheForm) {
    const Surface small = spriteSurface(6, 4, packColour(7, 200, 30));
    sprite_->setSurface(&small);
    sprite_->move(10, 10);
    sprite_->setVisible(true);
    std::vector<std::pair<char, InputKind>> events;
    form_->setInputHandler([&](const InputEvent& e) { events.emplace_back('F', e.kind); });
    sprite_->setInputHandler([&](const InputEvent& e) { events.emplace_back('S', e.kind); });
    const HWND window = host_.child();
    ASSERT_NE(window, nullptr);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(12, 11));    // on the sprite
    ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));      // beside it
    ::PostMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(15, 13));  // its last pixel
    ::PostMessageW(window, WM_RBUTTONDOWN, 0, MAKELPARAM(16, 13));  // just right of it
    ::PostMessageW(window, WM_KEYDOWN, 'A', 0);
    scheduler().callAt(scheduler().now() + 50'000, [&] {
        // Hidden, the sprite takes nothing: the form has the message.
        sprite_->setVisible(false);
        ::PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(12, 12));
    });
    quitAfter(150'000, 0);
    ASSERT_EQ(platform_->run(), 0);
    const std::vector<std::pair<char, InputKind>> want{
        {'S', InputKind::MouseMoved},    {'F', InputKind::MouseMoved}, {'S', InputKind::ButtonPressed},
        {'F', InputKind::ButtonPressed}, {'F', InputKind::KeyPressed}, {'F', InputKind::MouseMoved},
    };
    EXPECT_EQ(events, want);
}

TEST_F(Win32PlatformTest, AMessageThatComesWithATimerTickIsHandledBeforeTheNextTick) {
    // The loop looks for messages only when a message woke it; one posted
    // by the tick's own handler still goes out before the next tick.
    HostWindow host(20, 20);
    ASSERT_NE(host.hwnd(), nullptr);
    std::unique_ptr<FormWindow> form = platform_->createFormInside(host.id());
    ASSERT_NE(form, nullptr);
    int ticks = 0;
    std::vector<int> keysAtTick;
    form->setInputHandler([&](const InputEvent& e) {
        if (e.kind == InputKind::KeyPressed) keysAtTick.push_back(ticks);
    });
    Timer timer(scheduler());
    timer.setHandler([&] {
        ++ticks;
        if (ticks == 3 || ticks == 4) ::PostMessageW(host.child(), WM_KEYDOWN, 'A', 0);
        if (ticks == 8) platform_->quit(0);
    });
    timer.setInterval(1);
    timer.setEnabled(true);
    quitAfter(5 * kMicrosPerSecond, 1);
    ASSERT_EQ(platform_->run(), 0);
    EXPECT_EQ(keysAtTick, (std::vector<int>{3, 4}));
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
