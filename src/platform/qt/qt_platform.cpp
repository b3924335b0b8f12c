#include "platform/qt/qt_platform.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

#include "platform/qt/dialog_module.h"
#include "platform/qt/dialog_module_loader.h"
#include "platform/qt/surface_window.h"
#include "platform/task_queue.h"

namespace plorvane {
namespace qt {

class QtPlatform;

// ---- Scheduler: our task queue, woken by one single-shot Qt timer ----

class QtScheduler final : public Scheduler {
public:
    QtScheduler() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.callOnTimeout([this] { runDue(); });
    }

    Micros now() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    TaskId callAt(Micros when, std::function<void()> task) override {
        const TaskId id = queue_.add(when, std::move(task));
        if (!running_) arm();
        return id;
    }
    void cancel(TaskId id) override { queue_.cancel(id); }

    void stop() {
        stopped_ = true;
        timer_.stop();
        queue_.clear();
    }

private:
    void runDue() {
        running_ = true;
        while (!stopped_) {
            auto task = queue_.takeDue(now());
            if (!task) break;
            (*task)();
        }
        running_ = false;
        arm();
    }
    void arm() {
        if (stopped_) return;
        const std::optional<Micros> due = queue_.nextDue();
        if (!due) {
            timer_.stop();
            return;
        }
        const Micros wait = *due - now();
        // Qt's timers count whole milliseconds: wake at or after the task's time.
        const int ms = wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
        timer_.start(ms);
    }

    TaskQueue queue_;
    QTimer timer_;
    bool running_ = false;
    bool stopped_ = false;
};

// ---- Windows ----

class QtForm;

class QtPictureWindow final : public PictureWindow {
public:
    // With `keepBelow`, the window stays below its siblings (the controls
    // of a dialog, which are native windows too).
    QtPictureWindow(QtPlatform& platform, QWindow* parent, bool keepBelow = false);
    ~QtPictureWindow() override;

    void setSurface(const Surface* surface) override {
        window_->setSurface(surface);
        if (surface && surface->width() > 0 && surface->height() > 0)
            window_->setSize(surface->width(), surface->height());
    }
    void refresh() override { window_->refresh(); }
    void setInputHandler(InputHandler handler) override;
    void move(int left, int top) override {
        if (left == left_ && top == top_) return;
        left_ = left;
        top_ = top;
        window_->place(left, top);
    }
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override {
        if (visible == visible_) return;
        visible_ = visible;
        window_->setVisible(visible);
        if (visible && keepBelow_) window_->lower();
    }
    bool visible() const override { return visible_; }

private:
    QtPlatform& platform_;
    std::unique_ptr<SurfaceWindow> window_;
    bool keepBelow_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

class QtForm final : public FormWindow {
public:
    enum class Kind { FullScreen, InsideHost, OnRoot };

    QtForm(QtPlatform& platform, Kind kind, QRect geometry, xcb_window_t host);
    ~QtForm() override;

    int width() const override { return geometry_.width(); }
    int height() const override { return geometry_.height(); }
    void setSurface(const Surface* surface) override { window_->setSurface(surface); }
    void refresh() override { window_->refresh(); }
    void setInputHandler(InputHandler handler) override;
    void show() override;
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override {
        return std::make_unique<QtPictureWindow>(platform_, window_.get());
    }
    void setCloseRequestHandler(std::function<void()> handler) override;
    void setHostGoneHandler(std::function<void()> handler) override { hostGone_ = std::move(handler); }

    xcb_window_t host() const { return host_; }
    xcb_window_t ownWindow() const { return static_cast<xcb_window_t>(window_->winId()); }
    void hostGone();
    // The server reports `window` covered in part or whole by another
    // window; the full-screen form raises itself when it is its own.
    void obscured(xcb_window_t window);
    // The server reports a window on the root mapped or raised to the top,
    // or configured to lie directly above `below`; the full-screen form
    // raises itself when another window may now cover it.
    void topLevelShown(xcb_window_t window);
    void topLevelConfigured(xcb_window_t window, xcb_window_t below);

private:
    void grabInput();
    void watchStacking();
    void raiseSoon();
    void raiseNow();

    QtPlatform& platform_;
    Kind kind_;
    QRect geometry_;
    xcb_window_t host_;
    std::unique_ptr<QWindow> foreign_;
    std::unique_ptr<SurfaceWindow> window_;
    std::function<void()> hostGone_;
    // Tries the grabs again while another program holds the keyboard or
    // the pointer.
    QTimer grabRetry_;
    // Raises held back while another window keeps raising itself over the
    // form, so that the two take turns at a bounded rate.
    QTimer raiseLater_;
    std::chrono::steady_clock::time_point lastRaise_{};
    bool closed_ = false;
    bool grabbed_ = false;
    bool gone_ = false;
};

// ---- The platform ----

class QtPlatform final : public DisplayPlatform,
                         private TimeOfDaySource,
                         private QAbstractNativeEventFilter,
                         private DialogHost {
public:
    // With `dialog`, the module's application (widgets) and its dialog
    // forms; `dialogError` says why there are none when it is null.
    QtPlatform(const char* programName, const DialogModule* dialog, std::string dialogError)
        : dialog_(dialog), dialogError_(std::move(dialogError)) {
        // Qt keeps a reference to these for the life of the application.
        argv_[0] = const_cast<char*>(programName);
        argc_ = 1;
        if (dialog_)
            app_.reset(dialog_->makeApplication(argc_, argv_));
        else
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
        scheduler_ = std::make_unique<QtScheduler>();
        if (auto* x11 = app_->nativeInterface<QNativeInterface::QX11Application>()) conn_ = x11->connection();
        if (conn_) root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        app_->installNativeEventFilter(this);
    }
    ~QtPlatform() override {
        app_->removeNativeEventFilter(this);
        scheduler_->stop();
        scheduler_.reset();
        // The process ends right after this. Tearing Qt down would only cost
        // time (its font database starts fontconfig just to shut it down), so
        // the application object is kept, reachable, until the process goes;
        // the X server takes our windows down with the connection.
        if (conn_) xcb_flush(conn_);
        lastApplication_ = app_.release();
    }

    bool ok() const { return conn_ != nullptr; }

    Scheduler& scheduler() override { return *scheduler_; }
    const TimeOfDaySource& timeOfDay() const override { return *this; }

    int showCursor(bool show) override {
        const bool wasVisible = cursorCount_ >= 0;
        cursorCount_ += show ? 1 : -1;
        if ((cursorCount_ >= 0) != wasVisible && !cursorApplyPending_) {
            // Applied once control is back in the event loop, so a count
            // raised and lowered inside one handler never shows the pointer.
            cursorApplyPending_ = true;
            QTimer::singleShot(0, app_.get(), [this] { applyCursor(); });
        }
        return cursorCount_;
    }
    std::optional<ScreenPoint> pointerPosition() const override {
        const QPoint p = QCursor::pos();
        return ScreenPoint{p.x(), p.y()};
    }

    std::unique_ptr<FormWindow> createFullScreenForm() override {
        const QRect all = wholeScreen();
        if (all.isEmpty()) return nullptr;
        return std::make_unique<QtForm>(*this, QtForm::Kind::FullScreen, all, 0);
    }
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) override {
        if (host == 0 || host > 0xFFFFFFFFu || !conn_) return nullptr;
        const auto id = static_cast<xcb_window_t>(host);
        // Watched before it is measured: a host that goes after the
        // measurement is then reported, one that went before is not found.
        if (id != root_ && !watchDestroy(id)) return nullptr;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, id), nullptr);
        if (!g) return nullptr;
        const QRect rect(0, 0, g->width, g->height);
        std::free(g);
        if (id == root_) {
            QScreen* screen = QGuiApplication::primaryScreen();
            return std::make_unique<QtForm>(*this, QtForm::Kind::OnRoot, screen ? screen->geometry() : rect, id);
        }
        return std::make_unique<QtForm>(*this, QtForm::Kind::InsideHost, rect, id);
    }
    std::unique_ptr<DialogForm> createDialogForm() override {
        if (!dialog_) {
            if (!dialogError_.empty()) std::cerr << "plorvane: " << dialogError_ << '\n';
            return nullptr;
        }
        return dialog_->createDialogForm(*this);
    }
    NativeWindowId rootWindow() const override { return root_; }

    int run() override {
        if (quitting_) return status_;
        app_->exec();
        return status_;
    }
    void quit(int status) override {
        if (quitting_) return;
        quitting_ = true;
        status_ = status;
        scheduler_->stop();
        QCoreApplication::exit(status);
    }
    bool quitting() const override { return quitting_; }

    // DialogHost
    xcb_connection_t* connection() const override { return conn_; }
    std::unique_ptr<PictureWindow> createPictureWindowBelow(QWindow* parent) override;

    // Bookkeeping of our windows, for the cursor and the destroy messages.
    void addWindow(SurfaceWindow* w) {
        windows_.push_back(w);
        if (cursorCount_ < 0) w->setCursor(Qt::BlankCursor);
    }
    void removeWindow(SurfaceWindow* w) { std::erase(windows_, w); }
    void addForm(QtForm* f) { forms_.push_back(f); }
    void removeForm(QtForm* f) { std::erase(forms_, f); }

private:
    double secondsSinceMidnight() const override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        const double frac = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                    now.time_since_epoch())
                                                    .count() %
                                                1'000'000) /
                            1e6;
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
    }

    void applyCursor() {
        cursorApplyPending_ = false;
        for (SurfaceWindow* w : windows_) {
            if (cursorCount_ < 0)
                w->setCursor(Qt::BlankCursor);
            else
                w->unsetCursor();
        }
    }

    // The whole X screen: the root window, which holds every monitor (the
    // bounding box of the RandR outputs, or of the Xinerama screens, where
    // Qt may see only the first). Without an answer from the server, the
    // screens that Qt knows of.
    QRect wholeScreen() const {
        xcb_get_geometry_reply_t* g =
            conn_ ? xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, root_), nullptr) : nullptr;
        if (g) {
            const QRect root(0, 0, g->width, g->height);
            std::free(g);
            return root;
        }
        QRect all;
        for (const QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
        return all;
    }

    // Asks the X server to tell us when `window` (another program's) goes.
    // False when there is no such window.
    bool watchDestroy(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, window), nullptr);
        if (!a) return false;
        const std::uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        std::free(a);
        xcb_change_window_attributes(conn_, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = ev->response_type & 0x7f;
        if (kind == XCB_VISIBILITY_NOTIFY) {
            // Only the full-screen form asks for these. The server reports
            // a window covered by other windows, never by its own children:
            // the sprite moving over the form tells nothing.
            const auto* v = reinterpret_cast<const xcb_visibility_notify_event_t*>(ev);
            if (v->state == XCB_VISIBILITY_UNOBSCURED) return false;
            for (QtForm* f : forms_) f->obscured(v->window);
            return false;
        }
        // Windows on the root mapped or restacked: only the full-screen form
        // asks for these. They are kept from Qt, which did not ask for them
        // and would take each such configure for a change of the screens.
        if (kind == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
            if (m->event != root_ || m->window == root_) return false;
            for (QtForm* f : forms_) f->topLevelShown(m->window);
            return true;
        }
        if (kind == XCB_CONFIGURE_NOTIFY) {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
            if (c->event != root_ || c->window == root_) return false;
            for (QtForm* f : forms_) f->topLevelConfigured(c->window, c->above_sibling);
            return true;
        }
        if (kind == XCB_CIRCULATE_NOTIFY) {
            const auto* c = reinterpret_cast<const xcb_circulate_notify_event_t*>(ev);
            if (c->event != root_ || c->window == root_) return false;
            if (c->place == XCB_PLACE_ON_TOP)
                for (QtForm* f : forms_) f->topLevelShown(c->window);
            return true;
        }
        if (kind != XCB_DESTROY_NOTIFY) return false;
        const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
        for (QtForm* f : forms_) {
            if (d->window == f->host() || (f->host() != 0 && d->window == f->ownWindow())) {
                // A task, so that it runs between two steps like any event.
                QtForm* form = f;
                scheduler_->callAt(scheduler_->now(), [this, form] {
                    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) form->hostGone();
                });
            }
        }
        return false;
    }

    const DialogModule* dialog_;
    std::string dialogError_;
    static inline QGuiApplication* lastApplication_ = nullptr;
    static inline int argc_ = 1;
    static inline char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<QtScheduler> scheduler_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    int cursorCount_ = 0;
    bool cursorApplyPending_ = false;
    bool quitting_ = false;
    int status_ = 0;
    std::vector<SurfaceWindow*> windows_;
    std::vector<QtForm*> forms_;
};

// ---- QtPictureWindow ----

QtPictureWindow::QtPictureWindow(QtPlatform& platform, QWindow* parent, bool keepBelow)
    : platform_(platform), window_(std::make_unique<SurfaceWindow>(parent, platform.connection())), keepBelow_(keepBelow) {
    window_->setFlags(Qt::FramelessWindowHint);
    window_->setGeometry(0, 0, 1, 1);
    if (keepBelow_) {
        // Made now and put below the siblings made before it; those made
        // later go above it by themselves.
        window_->create();
        window_->lower();
    }
    // Moving the sprite is the server's business alone.
    window_->quietAfterFirstExpose(true);
    platform_.addWindow(window_.get());
}

QtPictureWindow::~QtPictureWindow() { platform_.removeWindow(window_.get()); }

void QtPictureWindow::setInputHandler(InputHandler handler) {
    window_->onInput = [this, handler = std::move(handler)](const InputEvent& e) {
        if (handler && !platform_.quitting()) handler(e);
    };
}

std::unique_ptr<PictureWindow> QtPlatform::createPictureWindowBelow(QWindow* parent) {
    if (!parent) return nullptr;
    return std::make_unique<QtPictureWindow>(*this, parent, true);
}

// ---- QtForm ----

QtForm::QtForm(QtPlatform& platform, Kind kind, QRect geometry, xcb_window_t host)
    : platform_(platform), kind_(kind), geometry_(geometry), host_(host) {
    if (kind_ == Kind::InsideHost) {
        foreign_.reset(QWindow::fromWinId(host));
        window_ = std::make_unique<SurfaceWindow>(foreign_.get(), platform.connection());
        window_->setFlags(Qt::FramelessWindowHint);
    } else {
        window_ = std::make_unique<SurfaceWindow>(nullptr, platform.connection());
        Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
        flags |= kind_ == Kind::FullScreen ? Qt::WindowStaysOnTopHint : Qt::WindowStaysOnBottomHint;
        window_->setFlags(flags);
        window_->setTitle(QStringLiteral("Screen Saver Main Form"));
    }
    window_->setGeometry(geometry_);
    grabRetry_.setInterval(100);
    grabRetry_.callOnTimeout([this] {
        if (!grabbed_ && !closed_ && window_->isExposed()) grabInput();
        if (grabbed_ || closed_) grabRetry_.stop();
    });
    // Uncovered parts (where the sprite was) are repainted by the server.
    window_->quietAfterFirstExpose(false);
    window_->onExposed = [this] {
        if (kind_ == Kind::FullScreen && !grabbed_ && !closed_) grabInput();
    };
    raiseLater_.setSingleShot(true);
    raiseLater_.callOnTimeout([this] { raiseNow(); });
    platform_.addWindow(window_.get());
    platform_.addForm(this);
}

QtForm::~QtForm() {
    platform_.removeForm(this);
    platform_.removeWindow(window_.get());
    window_.reset();
    foreign_.reset();
}

void QtForm::setInputHandler(InputHandler handler) {
    window_->onInput = [this, handler = std::move(handler)](const InputEvent& e) {
        if (handler && !platform_.quitting() && !closed_) handler(e);
    };
}

void QtForm::setCloseRequestHandler(std::function<void()> handler) {
    window_->onCloseRequest = [this, handler = std::move(handler)] {
        if (handler && !platform_.quitting() && !closed_) handler();
    };
}

void QtForm::show() {
    window_->show();
    if (kind_ == Kind::FullScreen) {
        watchStacking();
        window_->raise();
        window_->requestActivate();
        grabInput();
    } else if (kind_ == Kind::OnRoot) {
        window_->lower();
    }
    if (platform_.connection()) xcb_flush(platform_.connection());
}

namespace {

// Adds `events` to what this program hears about `window`.
void addEvents(xcb_connection_t* c, xcb_window_t window, std::uint32_t events) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!a) return;
    const std::uint32_t mask = a->your_event_mask | events;
    std::free(a);
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

void QtForm::watchStacking() {
    // The form is above everything for the whole run: an override-redirect
    // window mapped later (a notification, a panel raising itself) would
    // otherwise cover it. The server says when the form becomes covered,
    // and the form raises itself again.
    // Where Xinerama joins several screens, a form across them counts as
    // partly covered from the start and hears of no change after that; so
    // the form also hears of every window mapped or restacked on the root.
    xcb_connection_t* c = platform_.connection();
    if (!c) return;
    addEvents(c, ownWindow(), XCB_EVENT_MASK_VISIBILITY_CHANGE);
    addEvents(c, static_cast<xcb_window_t>(platform_.rootWindow()), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

void QtForm::obscured(xcb_window_t window) {
    if (window == ownWindow()) raiseSoon();
}

void QtForm::topLevelShown(xcb_window_t window) {
    if (window != ownWindow()) raiseSoon();
}

void QtForm::topLevelConfigured(xcb_window_t window, xcb_window_t below) {
    // A window moved or resized under the form leaves it on top; one raised
    // over the form, which is on top, lands right above it.
    if (window != ownWindow() && below == ownWindow()) raiseSoon();
}

void QtForm::raiseSoon() {
    if (kind_ != Kind::FullScreen || closed_ || raiseLater_.isActive()) return;
    // At most one raise every 20 ms: a window that raises itself whenever
    // it is covered would otherwise keep both programs busy.
    constexpr auto kGap = std::chrono::milliseconds(20);
    const auto since = std::chrono::steady_clock::now() - lastRaise_;
    if (since >= kGap)
        raiseNow();
    else
        raiseLater_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(kGap - since).count()));
}

void QtForm::raiseNow() {
    xcb_connection_t* c = platform_.connection();
    if (closed_ || !c) return;
    lastRaise_ = std::chrono::steady_clock::now();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, ownWindow(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
}

void QtForm::grabInput() {
    // An override-redirect window gets no focus from a window manager: the
    // keyboard and the pointer are grabbed instead. A grab fails until the
    // window is viewable; the first expose tries again.
    // Another program may hold a grab for a while (an open menu): then the
    // grabs are tried again until they succeed, as the keys would otherwise
    // go to whichever window has the focus.
    const bool keyboard = window_->setKeyboardGrabEnabled(true);
    const bool pointer = window_->setMouseGrabEnabled(true);
    grabbed_ = keyboard && pointer;
    if (!grabbed_ && !grabRetry_.isActive()) grabRetry_.start();
}

void QtForm::close() {
    if (closed_) return;
    closed_ = true;
    grabRetry_.stop();
    raiseLater_.stop();
    if (grabbed_) {
        window_->setKeyboardGrabEnabled(false);
        window_->setMouseGrabEnabled(false);
    }
    window_->hide();
    if (platform_.connection()) xcb_flush(platform_.connection());
}

void QtForm::hostGone() {
    if (gone_) return;
    gone_ = true;
    if (hostGone_) hostGone_();
}

}  // namespace qt

namespace {

void setDefault(const char* name, const char* value) {
    const char* v = std::getenv(name);
    if (!v || !*v) ::setenv(name, value, 1);
}

}  // namespace

std::unique_ptr<DisplayPlatform> openQtDisplay(int& argc, char** argv, QtDisplayKind kind) {
    // Is there a display at all? Qt would abort the process without one.
    int screen = 0;
    xcb_connection_t* probe = xcb_connect(nullptr, &screen);
    const bool reachable = probe && xcb_connection_has_error(probe) == 0;
    if (probe) xcb_disconnect(probe);
    if (!reachable) return nullptr;

    // X11 window ids are the currency of the preview and of xscreensaver;
    // one device pixel is one of our pixels; no OpenGL, no desktop theme
    // plug-in, no accessibility bus: a screensaver needs none of them.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    setDefault("QT_ENABLE_HIGHDPI_SCALING", "0");
    setDefault("QT_XCB_GL_INTEGRATION", "none");
    setDefault("QT_QPA_PLATFORMTHEME", "generic");
    setDefault("QT_ACCESSIBILITY", "0");
    setDefault("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "0");

    // Qt Widgets only for the dialog: the display modes never load it.
    qt::LoadedDialogModule dialog;
    if (kind == QtDisplayKind::Dialog) dialog = qt::loadDialogModule();
    auto platform =
        std::make_unique<qt::QtPlatform>(argc > 0 ? argv[0] : "plorvane", dialog.module, std::move(dialog.error));
    if (!platform->ok()) return nullptr;
    return platform;
}

}  // namespace plorvane
