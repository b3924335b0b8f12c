#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/qt/dialog_host.h"
#include "platform/qt/surface_window.h"
#include "platform/qt/widgets/widgets_dialog_form.h"
#include "platform/screen_density.h"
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

// ---- The platform ----

class QtPlatform final : public DisplayPlatform, private TimeOfDaySource, private DialogHost {
public:
    QtPlatform(const char* programName, int dpi) : dpi_(dpi) {
        // Qt keeps a reference to these for the life of the application.
        argv_[0] = const_cast<char*>(programName);
        argc_ = 1;
        auto* app = new QApplication(argc_, argv_);
        app_.reset(app);
        // The form decides when the program ends, not the last window.
        app->setQuitOnLastWindowClosed(false);
        // Dialog layouts are given in twips, laid out at the screen's
        // density: the font goes by the same measure, 11 pixels at 96 dots
        // per inch.
        QFont font = QApplication::font();
        font.setPixelSize(scaledPixels(11, dpi_));
        QApplication::setFont(font);
        scheduler_ = std::make_unique<QtScheduler>();
        if (auto* x11 = app_->nativeInterface<QNativeInterface::QX11Application>()) conn_ = x11->connection();
    }
    ~QtPlatform() override {
        scheduler_->stop();
        scheduler_.reset();
        // The process ends right after this. Tearing Qt down would only cost
        // time (its font database starts fontconfig just to shut it down), so
        // the application object is kept, reachable, until the process goes;
        // the X server takes our windows down with the connection.
        if (conn_) xcb_flush(conn_);
        lastApplication_ = app_.release();
    }

    // Connected: to the X server on X11; on Wayland, Qt runs its Wayland
    // platform.
    bool ok() const {
        return conn_ != nullptr || QGuiApplication::platformName() == QLatin1String("wayland");
    }

    Scheduler& scheduler() override { return *scheduler_; }
    const TimeOfDaySource& timeOfDay() const override { return *this; }

    // The dialog leaves the pointer as it is.
    int showCursor(bool show) override { return cursorCount_ += show ? 1 : -1; }
    std::optional<ScreenPoint> pointerPosition() const override {
        const QPoint p = QCursor::pos();
        return ScreenPoint{p.x(), p.y()};
    }

    // The display modes run on the xcb backend: no display forms here.
    std::unique_ptr<FormWindow> createFullScreenForm() override { return nullptr; }
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId) override { return nullptr; }
    std::unique_ptr<DialogForm> createDialogForm() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return nullptr;
        DialogHost& host = *this;
        return std::make_unique<WidgetDialogForm>(host, *screen, dpi_);
    }
    NativeWindowId rootWindow() const override {
        return conn_ ? xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root : 0;
    }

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

private:
    double secondsSinceMidnight() const override {
        const QTime now = QTime::currentTime();
        return now.msecsSinceStartOfDay() / 1000.0;
    }

    static inline QGuiApplication* lastApplication_ = nullptr;
    static inline int argc_ = 1;
    static inline char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<QtScheduler> scheduler_;
    int dpi_;
    xcb_connection_t* conn_ = nullptr;
    int cursorCount_ = 0;
    bool quitting_ = false;
    int status_ = 0;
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
}

QtPictureWindow::~QtPictureWindow() = default;

void QtPictureWindow::setInputHandler(InputHandler handler) {
    window_->onInput = [this, handler = std::move(handler)](const InputEvent& e) {
        if (handler && !platform_.quitting()) handler(e);
    };
}

std::unique_ptr<PictureWindow> QtPlatform::createPictureWindowBelow(QWindow* parent) {
    if (!parent) return nullptr;
    return std::make_unique<QtPictureWindow>(*this, parent, true);
}

}  // namespace qt

namespace {

void setDefault(const char* name, const char* value) {
    const char* v = std::getenv(name);
    if (!v || !*v) ::setenv(name, value, 1);
}

// The density of the X display's first screen: Xft.dpi from the server's
// resources when the user set it, else what the screen's size tells.
int x11Dpi(xcb_connection_t* c, int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    if (!screen) return kStandardDpi;
    std::optional<int> user;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 18), nullptr);
    if (r) {
        user = xftDpi(std::string_view(static_cast<const char*>(xcb_get_property_value(r)),
                                       static_cast<std::size_t>(xcb_get_property_value_length(r))));
        std::free(r);
    }
    return dialogDpi(user, screenSizeDpi(screen->width_in_pixels, screen->width_in_millimeters));
}

// Whether a Wayland compositor listens where $WAYLAND_DISPLAY says (a name
// in $XDG_RUNTIME_DIR, or a path). Qt would end the process without one.
bool waylandReachable() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string display = name && *name ? name : "wayland-0";
    std::string path = display;
    if (display.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Whether Qt's Wayland platform plug-in is installed where Qt looks for it
// (Qt would end the process without it).
bool waylandPluginInstalled() {
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    if (const char* extra = std::getenv("QT_PLUGIN_PATH"))
        folders += QString::fromLocal8Bit(extra).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        if (QFileInfo::exists(folder + QStringLiteral("/platforms/libqwayland-generic.so"))) return true;
    }
    return false;
}

// What both displays set before Qt starts: no OpenGL, no desktop theme
// plug-in, no accessibility bus: the dialog needs none of them.
void setCommonDefaults() {
    setDefault("QT_QPA_PLATFORMTHEME", "generic");
    setDefault("QT_ACCESSIBILITY", "0");
    setDefault("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "0");
}

}  // namespace

std::unique_ptr<DisplayPlatform> qt::openQtWaylandDialogDisplay(int& argc, char** argv, std::string* why) {
    if (!waylandReachable()) return nullptr;
    if (!waylandPluginInstalled()) {
        if (why) *why = "Qt's Wayland platform is not installed (the package qt6-wayland)";
        return nullptr;
    }
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    // The form draws no frame of its own.
    setDefault("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    setCommonDefaults();
    // The controls are laid out at the standard density in Qt's units, and
    // Qt scales them by the output's scale; the form's pictures are in the
    // output's own pixels (see the dialog form).
    auto platform = std::make_unique<qt::QtPlatform>(argc > 0 ? argv[0] : "plorvane", kStandardDpi);
    if (!platform->ok()) return nullptr;
    return platform;
}

std::unique_ptr<DisplayPlatform> qt::openQtDialogDisplay(int& argc, char** argv) {
    // Is there a display at all? Qt would abort the process without one.
    int screen = 0;
    xcb_connection_t* probe = xcb_connect(nullptr, &screen);
    const bool reachable = probe && xcb_connection_has_error(probe) == 0;
    const int dpi = reachable ? x11Dpi(probe, screen) : kStandardDpi;
    if (probe) xcb_disconnect(probe);
    if (!reachable) return nullptr;

    // One device pixel is one of our pixels: the form lays itself out at
    // the screen's density.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    setDefault("QT_ENABLE_HIGHDPI_SCALING", "0");
    setDefault("QT_XCB_GL_INTEGRATION", "none");
    setCommonDefaults();
    // Qt's styles draw their marks, frames and scroll bars at the density
    // the controls are laid out at, so that they grow together.
    ::setenv("QT_FONT_DPI", std::to_string(dpi).c_str(), 1);

    auto platform = std::make_unique<qt::QtPlatform>(argc > 0 ? argv[0] : "plorvane", dpi);
    if (!platform->ok()) return nullptr;
    return platform;
}

}  // namespace plorvane
