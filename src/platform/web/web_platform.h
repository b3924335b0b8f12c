#pragma once
// The display backend of the web page: the display form on a canvas that
// covers the browser's window, the sprite drawn onto it or moved over it as
// a canvas of its own, input from the window, and a scheduler driven by the browser's
// animation frames. The browser runs the event loop: nothing here blocks,
// and quit() hands the status to a handler instead of returning from run().
//
// The scheduler asks for an animation frame only while a task falls due
// within about a frame (the drifting shape's frame timer); a longer wait (a
// pattern standing until the next picture) is a timeout, so a tab showing a
// pattern draws no frames between pictures.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cursor_count.h"
#include "platform/display_platform.h"
#include "platform/task_queue.h"

namespace plorvane {

// How the sprite reaches the screen: a canvas element of its own that the
// browser moves over the form's canvas (Element), or drawn onto the form's
// canvas at each place, the form's picture repainted where it was (Draw).
// Measured in Chromium (bench/web_measure.sh), Draw costs a little less.
enum class WebSpriteDrawing { Element, Draw };

class WebScheduler final : public Scheduler {
public:
    WebScheduler() = default;
    ~WebScheduler() override;
    WebScheduler(const WebScheduler&) = delete;
    WebScheduler& operator=(const WebScheduler&) = delete;

    Micros now() const override;
    TaskId callAt(Micros when, std::function<void()> task) override;
    void cancel(TaskId id) override;

    // Forgets every task and wakes no more.
    void stop();

    // What it asked the browser for, for the page's measurements.
    std::int64_t framesRequested() const { return framesRequested_; }
    std::int64_t timeoutsSet() const { return timeoutsSet_; }
    // The times (ms, the frames' own clock) of the last frames it ran.
    const std::vector<double>& frameTimes() const { return frameTimes_; }

private:
    static int onFrame(double time, void* self);
    static void onTimeout(void* self);
    void runDue(Micros until);
    void arm();

    TaskQueue queue_;
    bool stopped_ = false;
    bool inRun_ = false;
    long frameId_ = 0;
    long timeoutId_ = 0;
    Micros timeoutDue_ = 0;
    Micros clock_ = 0;  // the due time of the last task run, when ahead of real time
    std::int64_t framesRequested_ = 0;
    std::int64_t timeoutsSet_ = 0;
    std::vector<double> frameTimes_;
};

class WebTimeOfDay final : public TimeOfDaySource {
public:
    double secondsSinceMidnight() const override;
};

class WebPlatform final : public DisplayPlatform {
public:
    explicit WebPlatform(WebSpriteDrawing spriteDrawing = WebSpriteDrawing::Draw);
    ~WebPlatform() override;

    Scheduler& scheduler() override { return scheduler_; }
    const WebScheduler& webScheduler() const { return scheduler_; }
    const TimeOfDaySource& timeOfDay() const override { return timeOfDay_; }
    int showCursor(bool show) override { return cursor_.change(show); }
    std::optional<ScreenPoint> pointerPosition() const override;
    // The form covers the browser's window (made full screen by the page).
    std::unique_ptr<FormWindow> createFullScreenForm() override;
    // A page has no windows of other programs to go inside.
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId) override { return nullptr; }
    NativeWindowId rootWindow() const override { return 0; }

    // The browser runs the event loop; run() returns at once with 0.
    int run() override { return 0; }
    void quit(int status) override;
    bool quitting() const override { return quitting_; }
    // Runs once, as a task of its own, when quit() was called.
    void setQuitHandler(std::function<void(int status)> handler) { quitHandler_ = std::move(handler); }
    // The page closes the form, as a window system's close request does
    // (the page left full screen). The form sets what that calls.
    void requestClose();
    void setCloseRequester(std::function<void()> requester) { closeRequester_ = std::move(requester); }

private:
    WebScheduler scheduler_;
    WebTimeOfDay timeOfDay_;
    DeferredCursorCount cursor_;
    WebSpriteDrawing spriteDrawing_;
    bool quitting_ = false;
    std::function<void(int)> quitHandler_;
    std::function<void()> closeRequester_;
};

// Shows `surface` on the page's canvas element `canvasId`, sized to it. The
// surface is used up: its pixels are turned into the canvas's bytes.
void showSurfaceOnCanvas(const std::string& canvasId, Surface&& surface);
// Tells the page's script that a run ended (Module.onShowEnded(status)).
void tellPageShowEnded(int status);
// Shows one line on the page (Module.onReport) and in the browser's console.
void reportOnPage(const std::string& line);

}  // namespace plorvane
