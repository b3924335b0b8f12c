/*
 * Each window writes its own address into a slot that its creator passes in, so the creator can
 * find the newest window, and clears that slot when destroyed. Setters only store handlers and
 * surfaces, and refresh() only counts calls. The scripted pressKey, click and requestClose calls
 * pass events to the stored handlers until close() is called.
 */
#pragma once
// The headless backend's message window: it remembers what it was asked to
// show, and a test scripts its keys, clicks and close requests.

#include <functional>
#include <string>
#include <utility>

#include "platform/message_window.h"

namespace plorvane {

class HeadlessMessageWindow final : public MessageWindow {
public:
    // `last` must point to a valid slot that outlives the window; each new window overwrites it,
    // so it names the newest.
    HeadlessMessageWindow(int width, int height, std::string title, HeadlessMessageWindow** last)
        : width_(width), height_(height), title_(std::move(title)), last_(last) {
        *last_ = this;
    }
    ~HeadlessMessageWindow() override {
        // The slot is cleared only if it still names this window, so destroying an older window
        // leaves the newer one recorded.
        if (*last_ == this) *last_ = nullptr;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override { surface_ = surface; }
    void refresh() override { ++refreshes_; }
    void show() override { shown_ = true; }
    void close() override { closed_ = true; }
    void setKeyHandler(std::function<void(MessageKey)> handler) override { key_ = std::move(handler); }
    void setClickHandler(std::function<void(int, int)> handler) override { click_ = std::move(handler); }
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }

    // Scripted events.
    void pressKey(MessageKey key) {
        // With no handler set, or after close(), the event is dropped without effect.
        if (key_ && !closed_) key_(key);
    }
    void click(int x, int y) {
        if (click_ && !closed_) click_(x, y);
    }
    void requestClose() {
        if (closeRequest_ && !closed_) closeRequest_();
    }

    const std::string& title() const { return title_; }
    const Surface* surface() const { return surface_; }
    int refreshes() const { return refreshes_; }
    bool shown() const { return shown_; }
    bool closed() const { return closed_; }

private:
    int width_;
    int height_;
    std::string title_;
    HeadlessMessageWindow** last_;
    const Surface* surface_ = nullptr;
    std::function<void(MessageKey)> key_;
    std::function<void(int, int)> click_;
    std::function<void()> closeRequest_;
    int refreshes_ = 0;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace plorvane
