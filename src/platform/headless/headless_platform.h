#pragma once
// A display platform with no display: a virtual clock that jumps from task to
// task, windows that remember what they were asked to show, and input that
// a test scripts as tasks at chosen times. Everything is exactly repeatable.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display_platform.h"
#include "platform/headless/headless_message.h"
#include "platform/task_queue.h"

namespace plorvane {

class HeadlessPlatform;
class HeadlessDialogForm;

class VirtualScheduler final : public Scheduler {
public:
    Micros now() const override { return now_; }
    TaskId callAt(Micros when, std::function<void()> task) override;
    void cancel(TaskId id) override { queue_.cancel(id); }

    // Runs, in order, every task due up to `until` (the clock stands at each
    // task's due time while it runs), then sets the clock to `until`. Stops
    // early when `stop` becomes true; returns false then.
    bool runUntil(Micros until, const bool* stop = nullptr);
    // Called after every task.
    void setAfterTask(std::function<void()> hook) { afterTask_ = std::move(hook); }
    // Lets time pass inside the task that runs now, as a long handler does.
    void spend(Micros duration) { now_ += duration; }
    std::optional<Micros> nextDue() const { return queue_.nextDue(); }
    std::size_t pendingTasks() const { return queue_.size(); }
    void clear() { queue_.clear(); }

private:
    TaskQueue queue_;
    Micros now_ = 0;
    std::function<void()> afterTask_;
};

// A picture window that records its places.
class HeadlessPictureWindow : public PictureWindow {
public:
    struct Move {
        Micros at;
        int left;
        int top;
    };

    explicit HeadlessPictureWindow(HeadlessPlatform& platform) : platform_(platform) {}

    void setSurface(const Surface* surface) override { surface_ = surface; }
    void refresh() override { ++refreshes_; }
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void move(int left, int top) override;
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }

    // Delivers an input event as the window system would.
    void deliver(const InputEvent& event) {
        if (input_) input_(event);
    }

    const Surface* surface() const { return surface_; }
    int refreshes() const { return refreshes_; }
    // Every change of place, in order; and whether it ever was visible.
    const std::vector<Move>& moves() const { return moves_; }
    bool everVisible() const { return everVisible_; }

private:
    HeadlessPlatform& platform_;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
    bool everVisible_ = false;
    int refreshes_ = 0;
    std::vector<Move> moves_;
};

class HeadlessForm final : public FormWindow, private ComposedView {
public:
    HeadlessForm(HeadlessPlatform& platform, int width, int height, NativeWindowId host);
    ~HeadlessForm() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override {
        surface_ = surface;
        composed_.reset();
    }
    void refresh() override {
        composed_.reset();
        ++refreshes_;
    }
    // As a window system that puts composed pictures together itself (see
    // HeadlessPlatform::setComposesPictures); the test sees them painted.
    ComposedView* composedView() override;
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void show() override { shown_ = true; }
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override;
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    void setHostGoneHandler(std::function<void()> handler) override { hostGone_ = std::move(handler); }
    void setResizeHandler(std::function<void()> handler) override { resized_ = std::move(handler); }

    // Scripted events.
    void deliver(const InputEvent& event) {
        if (input_ && !closed_) input_(event);
    }
    void requestClose() {
        if (closeRequest_ && !closed_) closeRequest_();
    }
    void hostGone() {
        if (hostGone_) hostGone_();
    }
    // The screen takes a new size (a monitor came or went).
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        if (resized_ && !closed_) resized_();
    }

    NativeWindowId host() const { return host_; }
    bool shown() const { return shown_; }
    bool closed() const { return closed_; }
    const Surface* surface() const { return surface_; }
    // What the form shows: the last composed picture, or else its surface.
    const Surface* picture() const { return composed_ ? &*composed_ : surface_; }
    int refreshes() const { return refreshes_; }
    // The picture windows made on this form that still exist, oldest first.
    const std::vector<HeadlessPictureWindow*>& pictureWindows() const { return boxes_; }

private:
    friend class HeadlessPlatform;
    void showComposed(const ComposedPicture& picture) override {
        composed_ = paintComposed(picture);
        ++refreshes_;
    }
class HeadlessDialogForm;
    HeadlessPlatform& platform_;
    int width_;
    int height_;
    NativeWindowId host_;
    const Surface* surface_ = nullptr;
    std::optional<Surface> composed_;
    InputHandler input_;
    std::function<void()> closeRequest_;
    std::function<void()> hostGone_;
    std::function<void()> resized_;
    bool shown_ = false;
    bool closed_ = false;
    int refreshes_ = 0;
    std::vector<HeadlessPictureWindow*> boxes_;
};

class HeadlessPlatform final : public DisplayPlatform, private TimeOfDaySource {
public:
    // What run() returns when the virtual run limit is reached before quit().
    static constexpr int kRunLimitReached = 124;

    HeadlessPlatform(int screenWidth = 800, int screenHeight = 600);
    ~HeadlessPlatform() override;

    // DisplayPlatform
    Scheduler& scheduler() override { return scheduler_; }
    const TimeOfDaySource& timeOfDay() const override { return *this; }
    int showCursor(bool show) override;
    std::optional<ScreenPoint> pointerPosition() const override { return pointer_; }
    std::unique_ptr<FormWindow> createFullScreenForm() override;
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) override;
    std::unique_ptr<DialogForm> createDialogForm() override;
    std::unique_ptr<MessageWindow> createMessageWindow(int width, int height, const std::string& title) override {
        if (!messagesAvailable_) return nullptr;
        return std::make_unique<HeadlessMessageWindow>(width, height, title, &lastMessage_);
    }
    int dotsPerInch() const override { return dialogDpi_; }
    NativeWindowId rootWindow() const override { return kRootWindow; }
    void setEndRequestHandler(std::function<void(int status)> handler) override {
        endRequest_ = std::move(handler);
    }
    int run() override;
    void quit(int status) override;
    bool quitting() const override { return quitting_; }

    // The system asks the program to end (a signal, a lost connection):
    // the form's handler runs, or without one the run ends with `status`.
    void requestEnd(int status) {
        if (quitting_) return;
        if (endRequest_)
            endRequest_(status);
        else
            quit(status);
    }

    // The virtual clock: run() stops at this time when nothing called quit().
    void setRunLimit(Micros limit) { runLimit_ = limit; }
    // Runs tasks up to `until`; false when quit() was called on the way.
    bool runUntil(Micros until) { return scheduler_.runUntil(until, &quitting_) && !quitting_; }
    Micros now() const { return scheduler_.now(); }
    // When the next task is due; nothing when none is waiting.
    std::optional<Micros> nextDue() const { return scheduler_.nextDue(); }
    // Lets time pass inside the running task (a slow generator, say).
    void spend(Micros duration) { scheduler_.spend(duration); }
    // Runs `task` at virtual time `when`.
    void at(Micros when, std::function<void()> task) { scheduler_.callAt(when, std::move(task)); }

    // The time of day at virtual time 0; it runs on with the clock and falls
    // back to 0 at midnight.
    void setTimeOfDayAtStart(double seconds) { todAtStart_ = seconds; }

    // Input helpers: the pointer's position (moves change it).
    void setPointer(ScreenPoint p) { pointer_ = p; }

    // Windows of other programs, for forms inside a host.
    static constexpr NativeWindowId kRootWindow = 1;
    void addHostWindow(NativeWindowId id, int width, int height);
    // Destroys a host window: the forms inside it hear of it as a task.
    void destroyHostWindow(NativeWindowId id);

    int cursorCount() const { return cursorCount_; }
    // The pointer's visibility as the screen showed it: sampled after every
    // task, so a count raised and lowered again inside one handler never
    // shows. One entry per change, with its time; the first entry is the
    // state at time 0 (visible).
    struct CursorChange {
        Micros at;
        bool visible;
    };
    const std::vector<CursorChange>& cursorChanges() const { return cursorChanges_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // Forms that exist now, oldest first.
    const std::vector<HeadlessForm*>& forms() const { return forms_; }
    HeadlessForm* lastForm() const { return forms_.empty() ? nullptr : forms_.back(); }
    // The dialog made last, while it exists.
    HeadlessDialogForm* lastDialog() const { return lastDialog_; }
    // The message window made last, while it exists; when false,
    // createMessageWindow() fails as a backend without one does.
    HeadlessMessageWindow* lastMessage() const { return lastMessage_; }
    void setMessagesAvailable(bool available) { messagesAvailable_ = available; }
    // When false, createDialogForm() fails as a display without controls does.
    void setDialogsAvailable(bool available) { dialogsAvailable_ = available; }
    // The screen's density (kStandardDpi at first): what dotsPerInch()
    // tells, and what dialogs made from now on lay their controls out at.
    void setDialogDpi(int dpi) { dialogDpi_ = dpi; }
    // Whether the forms put composed pictures together themselves, as the
    // X11 display does (the default), or have them painted for them.
    void setComposesPictures(bool composes) { composesPictures_ = composes; }
    bool composesPictures() const { return composesPictures_; }
    // A plain full-screen form of the given size (the dialog's drawing area).
    std::unique_ptr<HeadlessForm> createFormOfSize(int width, int height);
    int formsCreated() const { return formsCreated_; }
    std::optional<int> exitStatus() const {
        return quitting_ ? std::optional<int>(status_) : std::nullopt;
    }

private:
    friend class HeadlessForm;
    friend class HeadlessDialogForm;
    double secondsSinceMidnight() const override;
    void forget(HeadlessForm* form);
    void sampleCursor();

    VirtualScheduler scheduler_;
    int screenWidth_;
    int screenHeight_;
    bool composesPictures_ = true;
    Micros runLimit_ = 3600 * kMicrosPerSecond;
    bool quitting_ = false;
    int status_ = 0;
    double todAtStart_ = 12 * 3600.0;
    std::optional<ScreenPoint> pointer_ = ScreenPoint{0, 0};
    int cursorCount_ = 0;
    std::vector<CursorChange> cursorChanges_{{0, true}};
    std::map<NativeWindowId, std::pair<int, int>> hosts_;
    std::vector<HeadlessForm*> forms_;
    int formsCreated_ = 0;
    HeadlessDialogForm* lastDialog_ = nullptr;
    bool dialogsAvailable_ = true;
    int dialogDpi_ = kStandardDpi;
    HeadlessMessageWindow* lastMessage_ = nullptr;
    bool messagesAvailable_ = true;
    std::function<void(int)> endRequest_;
};

}  // namespace plorvane
