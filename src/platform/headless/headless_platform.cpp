/*
 * Implements the virtual clock, picture windows and forms that log what they were asked to do, and
 * the platform that tracks forms, host windows, cursor visibility and the end of a run. Control
 * runs through run(), which drains the scheduler's queue up to the run limit or until quit() sets
 * the stop flag. After every task the scheduler's hook samples the cursor count. Forms and picture
 * windows remove themselves from their owner's list when destroyed. A destroyed host window
 * reaches its forms as a queued task rather than at once.
 */
#include "platform/headless/headless_platform.h"

#include "platform/headless/headless_dialog.h"

#include <algorithm>
#include <cmath>

namespace plorvane {

// ---- VirtualScheduler ----

Scheduler::TaskId VirtualScheduler::callAt(Micros when, std::function<void()> task) {
    // A past time is raised to now, so the clock never runs backward: with now at 500 and `when`
    // at 200, the task is due at 500.
    return queue_.add(std::max(when, now_), std::move(task));
}

bool VirtualScheduler::runUntil(Micros until, const bool* stop) {
    // The flag is checked before each task, so a quit() inside a task ends the loop right after
    // that task and its hook.
    while (!(stop && *stop)) {
        const std::optional<Micros> due = queue_.nextDue();
        if (!due || *due > until) break;
        // spend() may have pushed the clock past the next due time; then the task runs at the
        // later time (now 1200, due 1000: it runs at 1200).
        now_ = std::max(now_, *due);
        auto task = queue_.takeDue(now_);
        if (task) (*task)();
        if (afterTask_) afterTask_();
    }
    if (stop && *stop) return false;
    // After a full run the clock moves up to `until`, but stays later if spend() pushed it past.
    now_ = std::max(now_, until);
    return true;
}

// ---- HeadlessPictureWindow ----

void HeadlessPictureWindow::move(int left, int top) {
    // An unchanged place records nothing, so moves() holds only real changes.
    if (left == left_ && top == top_) return;
    left_ = left;
    top_ = top;
    moves_.push_back({platform_.now(), left, top});
}

void HeadlessPictureWindow::setVisible(bool visible) {
    visible_ = visible;
    // everVisible stays true once set, even after the window is hidden.
    everVisible_ = everVisible_ || visible;
}

// ---- HeadlessForm ----

HeadlessForm::HeadlessForm(HeadlessPlatform& platform, int width, int height, NativeWindowId host)
    : platform_(platform), width_(width), height_(height), host_(host) {}

ComposedView* HeadlessForm::composedView() { return platform_.composesPictures() ? this : nullptr; }

// Removing the form from the platform's list keeps lastForm() and host notices away from destroyed
// forms.
HeadlessForm::~HeadlessForm() { platform_.forget(this); }

void HeadlessForm::close() {
    closed_ = true;
    shown_ = false;
}

std::unique_ptr<PictureWindow> HeadlessForm::createPictureWindow() {
    // The box takes itself off the list when it goes.
    struct OwnedBox final : HeadlessPictureWindow {
        OwnedBox(HeadlessPlatform& p, std::vector<HeadlessPictureWindow*>& list)
            : HeadlessPictureWindow(p), list_(list) {
            list_.push_back(this);
        }
        ~OwnedBox() override { std::erase(list_, static_cast<HeadlessPictureWindow*>(this)); }
        std::vector<HeadlessPictureWindow*>& list_;
    };
    return std::make_unique<OwnedBox>(platform_, boxes_);
}

// ---- HeadlessPlatform ----

HeadlessPlatform::HeadlessPlatform(int screenWidth, int screenHeight)
    : screenWidth_(screenWidth), screenHeight_(screenHeight) {
    scheduler_.setAfterTask([this] { sampleCursor(); });
}

HeadlessPlatform::~HeadlessPlatform() {
    // Forms still alive (a test keeps one) must not call back into us.
    scheduler_.setAfterTask({});
}

int HeadlessPlatform::showCursor(bool show) {
    // Hide lowers and show raises the count; the cursor counts as visible at 0 or above: from 0,
    // hide gives -1 (hidden), then show gives 0 (visible).
    cursorCount_ += show ? 1 : -1;
    return cursorCount_;
}

void HeadlessPlatform::sampleCursor() {
    const bool visible = cursorCount_ >= 0;
    // back() always has an entry because the list starts with the visible state at time 0; only
    // changes are appended.
    if (cursorChanges_.back().visible != visible) cursorChanges_.push_back({now(), visible});
}

std::unique_ptr<FormWindow> HeadlessPlatform::createFullScreenForm() {
    return createFormOfSize(screenWidth_, screenHeight_);
}

std::unique_ptr<HeadlessForm> HeadlessPlatform::createFormOfSize(int width, int height) {
    auto form = std::make_unique<HeadlessForm>(*this, width, height, 0);
    forms_.push_back(form.get());
    ++formsCreated_;
    return form;
}

std::unique_ptr<DialogForm> HeadlessPlatform::createDialogForm() {
    // With dialogs switched off, null is returned and lastDialog_ is left as it was.
    if (!dialogsAvailable_) return nullptr;
    auto dialog = std::make_unique<HeadlessDialogForm>(*this, screenWidth_, screenHeight_, dialogDpi_);
    lastDialog_ = dialog.get();
    return dialog;
}

std::unique_ptr<FormWindow> HeadlessPlatform::createFormInside(NativeWindowId host) {
    int w = 0, h = 0;
    if (host == kRootWindow) {
        w = screenWidth_;
        h = screenHeight_;
    } else {
        const auto it = hosts_.find(host);
        // Id 0 and unregistered ids give no form.
        if (host == 0 || it == hosts_.end()) return nullptr;
        w = it->second.first;
        h = it->second.second;
    }
    auto form = std::make_unique<HeadlessForm>(*this, w, h, host);
    forms_.push_back(form.get());
    ++formsCreated_;
    return form;
}

void HeadlessPlatform::forget(HeadlessForm* form) { std::erase(forms_, form); }

void HeadlessPlatform::addHostWindow(NativeWindowId id, int width, int height) {
    hosts_[id] = {width, height};
}

void HeadlessPlatform::destroyHostWindow(NativeWindowId id) {
    // An unknown id does nothing; otherwise the forms are told in a task due now, not during this
    // call.
    if (hosts_.erase(id) == 0) return;
    scheduler_.callAt(now(), [this, id] {
        // A copy: a handler may destroy the form.
        const std::vector<HeadlessForm*> forms = forms_;
        for (HeadlessForm* f : forms) {
            if (std::find(forms_.begin(), forms_.end(), f) == forms_.end()) continue;
            if (f->host() == id && !f->closed()) f->hostGone();
        }
    });
}

int HeadlessPlatform::run() {
    // After quit() the stored status is returned; otherwise the clock reached the run limit.
    if (!scheduler_.runUntil(runLimit_, &quitting_) || quitting_) return status_;
    return kRunLimitReached;
}

void HeadlessPlatform::quit(int status) {
    // Only the first quit() counts; later statuses are ignored.
    if (quitting_) return;
    quitting_ = true;
    status_ = status;
}

double HeadlessPlatform::secondsSinceMidnight() const {
    const double t = todAtStart_ + static_cast<double>(now()) / kMicrosPerSecond;
    // Start 43200 s plus 50400 s of virtual time gives 93600, which wraps to 7200 after midnight.
    return std::fmod(t, 86400.0);
}

}  // namespace plorvane
