#pragma once
// What a test gives the Windows dialog form in place of the platform: the
// program's instance, a quitting flag, and picture windows as small as they
// get (a child window kept at the bottom of its parent's children).

#include <memory>
#include <vector>

#include "platform/display_platform.h"
#include "platform/win32/ui/win32_shared.h"

namespace plorvane::testing {

class TestPictureWindow final : public PictureWindow {
public:
    explicit TestPictureWindow(HWND parent)
        : window_(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 10, 10, parent, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr)) {
        ::SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ~TestPictureWindow() override {
        if (::IsWindow(window_)) ::DestroyWindow(window_);
    }
    void setSurface(const Surface*) override {}
    void refresh() override {}
    void setInputHandler(InputHandler) override {}
    void move(int left, int top) override {
        left_ = left;
        top_ = top;
        ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override {
        visible_ = visible;
        ::ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
    }
    bool visible() const override { return visible_; }

private:
    HWND window_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

class TestDialogHost final : public win32::DialogHost {
public:
    HINSTANCE instance() const override { return ::GetModuleHandleW(nullptr); }
    bool quitting() const override { return quitNow || (platform != nullptr && platform->quitting()); }
    std::unique_ptr<PictureWindow> createPictureWindowBelow(HWND parent) override {
        parents.push_back(parent);
        return std::make_unique<TestPictureWindow>(parent);
    }

    bool quitNow = false;
    // When set, the host quits with this platform too.
    const DisplayPlatform* platform = nullptr;
    // The parent of every picture window made, in order.
    std::vector<HWND> parents;
};

}  // namespace plorvane::testing
