#include "platform/qt/widgets/widgets_dialog_form.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "platform/qt/widgets/widgets_controls.h"

namespace plorvane::qt {

namespace {

ScreenPoint globalPoint(const QPointF& p) {
    return ScreenPoint{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

// Our button numbers: 1 left, 2 right, 4 middle; 0 for the others.
int buttonNumber(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

// The top-level window: the menu bar over the drawing area; the window
// manager's close goes to the form, which decides.
class WidgetDialogForm::TopWindow final : public QWidget {
public:
    TopWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    std::function<void()> onCloseRequest;
    std::function<void()> onResize;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onCloseRequest) onCloseRequest();
    }
    void resizeEvent(QResizeEvent*) override {
        if (onResize) onResize();
    }
};

// Shows the form's surface at its top left, black beyond it, and reports the
// mouse presses that land on no control.
class WidgetDialogForm::DrawingArea final : public QWidget {
public:
    explicit DrawingArea(QWidget* parent) : QWidget(parent) {
        if (controlsAreWindows()) setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    const Surface* surface = nullptr;
    std::function<void(const QMouseEvent&)> onPress;
    std::function<void(const QMouseEvent&)> onMove;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect area = event->rect();
        painter.fillRect(area, Qt::black);
        if (!surface || surface->width() <= 0 || surface->height() <= 0) return;
        // Our colours are red + 256 green + 65536 blue in 32 bits: in memory
        // the bytes R, G, B, 0, which is RGBX8888. No copy.
        QImage image(reinterpret_cast<const uchar*>(surface->row(0)), surface->width(), surface->height(),
                     surface->width() * 4, QImage::Format_RGBX8888);
        const qreal ratio = devicePixelRatioF();
        if (ratio != 1) {
            // The surface is in the screen's pixels (a scaled Wayland
            // output): one of its pixels is one of the screen's.
            image.setDevicePixelRatio(ratio);
            painter.drawImage(QPointF(0, 0), image);
            return;
        }
        const QRect part = area & image.rect();
        if (!part.isEmpty()) painter.drawImage(part.topLeft(), image, part);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A press that a control let through (a label's, say) is the
        // control's, not the form's.
        if (childAt(event->position().toPoint()) != nullptr) return;
        event->accept();
        if (onPress) onPress(*event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (onMove) onMove(*event);
    }
};

// Every key pressed while the form has the keyboard, seen once, as it
// reaches one of the form's native windows (a text field's included); not
// while a menu is open or the menu bar has the keyboard (after Alt or F10),
// where Escape leaves the menu.
class WidgetDialogForm::KeyWatch final : public QObject {
public:
    KeyWatch(QWidget& top, const QMenuBar& bar, std::function<bool(const QKeyEvent&)> pressed)
        : top_(top), bar_(bar), pressed_(std::move(pressed)) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !object->isWindowType()) return false;
        if (QApplication::activePopupWidget() != nullptr) return false;
        // The bar has the keyboard while one of its menus is marked.
        if (bar_.activeAction() != nullptr) return false;
        const QWindow* top = top_.windowHandle();
        const auto* window = static_cast<const QWindow*>(object);
        if (top && (window == top || top->isAncestorOf(window))) return pressed_(*static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    QWidget& top_;
    const QMenuBar& bar_;
    std::function<bool(const QKeyEvent&)> pressed_;
};

// A ring around the control that has the keyboard: a yellow band with a
// black edge, seen on the dark picture and on light controls alike. A
// native window above the controls, shaped to the ring (the pointer passes
// through it).
class WidgetDialogForm::FocusMark final : public QWidget {
public:
    // 3 pixels wide at 96 dots per inch.
    FocusMark(QWidget* parent, int dpi) : QWidget(parent), width_(scaledPixels(3, dpi)), edge_(scaledPixels(1, dpi)) {
        if (controlsAreWindows()) setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    void around(const QWidget* control) {
        if (control == nullptr) {
            hide();
            return;
        }
        setGeometry(control->geometry().adjusted(-width_, -width_, width_, width_));
        QRegion ring(rect());
        ring -= QRegion(rect().adjusted(width_, width_, -width_, -width_));
        setMask(ring);
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.fillRect(rect().adjusted(edge_, edge_, -edge_, -edge_), QColor(255, 255, 0));
    }

private:
    int width_;
    int edge_;
};

// The menu bar's style: the application's, except that Alt alone does not
// move the keyboard to the bar. The style marks a title only while its menu
// is open, so the keyboard would sit on the bar unseen (Enter there opens
// a menu, and a second Enter picks an entry the user never saw); and a
// menu closed by Escape would leave the keyboard there too. So the bar
// only ever holds the keyboard while one of its menus is open: Alt and a
// letter or F10 open one, and when it closes (Escape, a pick, a click
// elsewhere) the keyboard is back with the control that had it.
class WidgetDialogForm::BarStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The form's own window destroyed by another program (not closed by the
// window manager, which asks first): the server tells of it.
class WidgetDialogForm::DestroyWatch final : public QAbstractNativeEventFilter {
public:
    DestroyWatch(xcb_window_t window, std::function<void()> gone) : window_(window), gone_(std::move(gone)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_ && gone_) gone_();
        return false;
    }

private:
    xcb_window_t window_;
    std::function<void()> gone_;
};

// Once the drawing area's window is on the screen, it asks for no exposure
// messages: the server repaints it from its background, and Qt, told of an
// uncovered strip, would push its own copy of the same pixels again.
class WidgetDialogForm::ExposeWatch final : public QObject {
public:
    explicit ExposeWatch(std::function<void()> exposed) : exposed_(std::move(exposed)) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(object)->isExposed()) exposed_();
        return false;
    }

private:
    std::function<void()> exposed_;
};

// Where the controls are no windows of their own (Wayland): a picture window
// as a widget of the drawing area, below the controls, painted by Qt. Its
// place and size are in the screen's pixels, as the surface's are.
class WidgetDialogForm::PictureWidget final : public PictureWindow {
public:
    explicit PictureWidget(QWidget& area) : widget_(new Paint(&area)) {
        widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget_->setAttribute(Qt::WA_OpaquePaintEvent);
        widget_->setFocusPolicy(Qt::NoFocus);
        widget_->hide();
        widget_->lower();
    }
    ~PictureWidget() override { delete widget_.data(); }

    void setSurface(const Surface* surface) override {
        if (!widget_) return;
        widget_->surface = surface;
        place();
    }
    void refresh() override {
        if (widget_) widget_->update();
    }
    // Nothing to tell: no key or button reaches the picture.
    void setInputHandler(InputHandler) override {}
    void move(int left, int top) override {
        if (left == left_ && top == top_) return;
        left_ = left;
        top_ = top;
        place();
    }
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override {
        visible_ = visible;
        if (!widget_) return;
        widget_->setVisible(visible);
        if (visible) widget_->lower();
    }
    bool visible() const override { return visible_; }

private:
    class Paint final : public QWidget {
    public:
        using QWidget::QWidget;
        const Surface* surface = nullptr;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect(), Qt::black);
            if (!surface || surface->width() <= 0 || surface->height() <= 0) return;
            QImage image(reinterpret_cast<const uchar*>(surface->row(0)), surface->width(), surface->height(),
                         surface->width() * 4, QImage::Format_RGBX8888);
            image.setDevicePixelRatio(devicePixelRatioF());
            painter.drawImage(QPointF(0, 0), image);
        }
    };

    // Screen pixels to Qt's units of the drawing area.
    void place() {
        if (!widget_) return;
        const qreal ratio = widget_->devicePixelRatioF();
        const int width = widget_->surface ? widget_->surface->width() : 0;
        const int height = widget_->surface ? widget_->surface->height() : 0;
        widget_->setGeometry(QRectF(left_ / ratio, top_ / ratio, width / ratio, height / ratio).toAlignedRect());
    }

    QPointer<Paint> widget_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

WidgetDialogForm::WidgetDialogForm(DialogHost& host, QScreen& screen, int dpi)
    : host_(host), dpi_(dpi), gate_(host), window_(std::make_unique<TopWindow>()) {
    window_->setWindowTitle(QStringLiteral("Plorvane settings"));

    bar_ = new QMenuBar(window_.get());
    bar_->setNativeMenuBar(false);
    auto* barStyle = new BarStyle(QApplication::style()->name());
    barStyle->setParent(bar_);
    bar_->setStyle(barStyle);
    // The bar's height does not follow its menus, so that the drawing area
    // keeps the size the form was told at its start.
    QAction* probe = bar_->addAction(QStringLiteral("X"));
    // The style's margins around the text are fixed pixels: they grow with
    // the density here, as the font does.
    const int textHeight = bar_->fontMetrics().height();
    const int margins = std::max(0, bar_->sizeHint().height() - textHeight);
    const int barHeight = textHeight + scaledPixels(margins, dpi_);
    bar_->removeAction(probe);
    delete probe;
    bar_->setFixedHeight(barHeight);

    area_ = new DrawingArea(window_.get());
    area_->onPress = [this](const QMouseEvent& e) {
        const int button = buttonNumber(e.button());
        // In the surface's pixels, the screen's.
        const QPoint at = (e.position() * area_->devicePixelRatioF()).toPoint();
        if (button != 0) gate_.run(mouse_, FormMousePress{button, at.x(), at.y()});
        gate_.run(input_, InputEvent{InputKind::ButtonPressed, globalPoint(e.globalPosition())});
    };
    area_->onMove = [this](const QMouseEvent& e) {
        gate_.run(input_, InputEvent{InputKind::MouseMoved, globalPoint(e.globalPosition())});
    };
    options_ = new QButtonGroup(window_.get());
    options_->setExclusive(true);

    window_->onCloseRequest = [this] { gate_.run(closeRequest_); };
    window_->onResize = [this] {
        bar_->setGeometry(0, 0, window_->width(), bar_->height());
        area_->setGeometry(0, bar_->height(), window_->width(), std::max(0, window_->height() - bar_->height()));
        // The background is framed to the window's size: black beyond the
        // surface, not the picture tiled again.
        showInServer();
    };
    window_->setGeometry(screen.geometry());
    window_->onResize();

    // The native windows now, so that picture windows can be made inside
    // the drawing area before the form is shown.
    if (controlsAreWindows()) area_->winId();
    xcb_connection_t* c = host_.connection();
    if (c && X11Picture::serverSupports(c)) {
        background_ = std::make_unique<X11Picture>(c, static_cast<xcb_window_t>(area_->winId()));
        exposeWatch_ = new ExposeWatch([this] {
            // Qt goes on to handle this first exposure (it pushes what it
            // painted); later ones are the server's.
            area_->windowHandle()->removeEventFilter(exposeWatch_);
            background_->quietWindow(false);
            quiet_ = true;
        });
        exposeWatch_->setParent(area_);
        area_->windowHandle()->installEventFilter(exposeWatch_);
    }
    keyWatch_ = new KeyWatch(*window_, *bar_, [this](const QKeyEvent& event) { return keyPressed(event); });
    qApp->installEventFilter(keyWatch_);
    focusMark_ = new FocusMark(area_, dpi_);
    QObject::connect(qApp, &QApplication::focusChanged, focusMark_,
                     [this](QWidget*, QWidget* now) { focusChanged(now); });
    // The handler runs as a posted event, after the server's event has been
    // dealt with, as any other handler does.
    destroyWatch_ = std::make_unique<DestroyWatch>(static_cast<xcb_window_t>(window_->winId()), [this] {
        QMetaObject::invokeMethod(
            window_.get(), [this] { gate_.run(windowGone_); }, Qt::QueuedConnection);
    });
    qApp->installNativeEventFilter(destroyWatch_.get());
}

WidgetDialogForm::~WidgetDialogForm() {
    gate_.close();
    qApp->removeNativeEventFilter(destroyWatch_.get());
    qApp->removeEventFilter(keyWatch_);
    delete keyWatch_;
    window_.reset();
}

// In the screen's pixels (more than Qt's units on a scaled Wayland output).
int WidgetDialogForm::width() const { return static_cast<int>(std::lround(area_->width() * area_->devicePixelRatioF())); }
int WidgetDialogForm::height() const {
    return static_cast<int>(std::lround(area_->height() * area_->devicePixelRatioF()));
}

void WidgetDialogForm::setSurface(const Surface* surface) {
    area_->surface = surface;
    refresh();
}

void WidgetDialogForm::refresh() {
    showInServer();
    // Qt paints the drawing area from the surface whenever it paints it (a
    // control hidden, say): what it holds of the area reaches the screen
    // only after such a paint, or at an exposure. Until the exposures stop,
    // Qt's copy is painted anew, so that a first exposure shows the newest
    // picture; after that the server's background is the picture on the
    // screen.
    if (!background_ || !quiet_) area_->update();
}

void WidgetDialogForm::showInServer() {
    if (background_ && area_->surface) background_->show(*area_->surface, kBlack);
}

void WidgetDialogForm::setInputHandler(InputHandler handler) {
    input_ = std::move(handler);
    area_->setMouseTracking(static_cast<bool>(input_));
}

bool WidgetDialogForm::keyPressed(const QKeyEvent& event) {
    const int qtKey = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (qtKey == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        if (gate_.open()) openMenuBar();
        return true;
    }
    Key key = Key::Other;
    if (qtKey == Qt::Key_Escape) {
        key = Key::Escape;
    } else if ((qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) &&
               qobject_cast<QPushButton*>(QApplication::focusWidget()) == nullptr) {
        // (A focused button takes Enter for itself: it presses it.)
        key = Key::Enter;
    } else if (modifiers == Qt::NoModifier) {
        switch (qtKey) {
            case Qt::Key_Left: key = Key::Left; break;
            case Qt::Key_Right: key = Key::Right; break;
            case Qt::Key_Up: key = Key::Up; break;
            case Qt::Key_Down: key = Key::Down; break;
            case Qt::Key_Space: key = Key::Space; break;
            default: break;
        }
    }
    const bool used = gate_.ask(key_, key);
    gate_.run(input_, InputEvent{InputKind::KeyPressed, {}});
    return used;
}

void WidgetDialogForm::openMenuBar() {
    for (QAction* action : bar_->actions()) {
        if (action->isVisible() && action->isEnabled()) {
            bar_->setActiveAction(action);
            return;
        }
    }
}

void WidgetDialogForm::focusChanged(QWidget* now) {
    // Only the form's own controls (the children of its drawing area).
    const bool control = now != nullptr && now != focusMark_ && now->parentWidget() == area_;
    focusMark_->around(control ? now : nullptr);
}

void WidgetDialogForm::show() {
    if (!gate_.open()) return;
    // Full screen where a window manager runs; without one the geometry,
    // the whole screen, stands as set.
    window_->showFullScreen();
    window_->raise();
    // The keyboard starts with the form itself, no control: Enter presses
    // the page's Done, Tab goes to the first control. (Qt would give it to
    // the first control, a button that Enter would press.)
    area_->setFocus(Qt::OtherFocusReason);
    // With no window manager Qt gives the window the keyboard itself.
    window_->activateWindow();
}

void WidgetDialogForm::close() {
    gate_.close();
    window_->hide();
    if (xcb_connection_t* c = host_.connection()) xcb_flush(c);
}

std::unique_ptr<PictureWindow> WidgetDialogForm::createPictureWindow() {
    if (!controlsAreWindows()) return std::make_unique<PictureWidget>(*area_);
    return host_.createPictureWindowBelow(area_->windowHandle());
}

namespace {

QRect pixels(const TwipRect& rect, int dpi) {
    const PixelPlace p = pixelPlace(rect, dpi);
    return QRect(p.left, p.top, p.width, p.height);
}

}  // namespace

template <class T, class... Args>
T& WidgetDialogForm::place(const TwipRect& rect, Args&&... args) {
    auto control = std::make_unique<T>(area_, std::forward<Args>(args)..., gate_);
    T& ref = *control;
    controls_.push_back(std::move(control));
    ref.widget()->setGeometry(pixels(rect, dpi_));
    // Children made after their window was shown show only when told.
    if (area_->isVisible()) ref.widget()->show();
    return ref;
}

Button& WidgetDialogForm::addButton(const TwipRect& rect) { return place<WidgetButton>(rect); }
Label& WidgetDialogForm::addLabel(const TwipRect& rect) { return place<WidgetLabel>(rect); }
TextField& WidgetDialogForm::addTextField(const TwipRect& rect) { return place<WidgetTextField>(rect); }
CheckBox& WidgetDialogForm::addCheckBox(const TwipRect& rect) { return place<WidgetCheckBox>(rect); }
OptionButton& WidgetDialogForm::addOptionButton(const TwipRect& rect) {
    return place<WidgetOptionButton>(rect, *options_);
}
ListBox& WidgetDialogForm::addListBox(const TwipRect& rect) { return place<WidgetListBox>(rect); }

MenuItem& WidgetDialogForm::addMenu(const std::string& caption) {
    // An entry on the bar itself until it gets entries of its own.
    QAction* action = bar_->addAction(QString());
    menus_.push_back(std::make_unique<WidgetMenuItem>(action, bar_, nullptr, caption, gate_));
    return *menus_.back();
}

}  // namespace plorvane::qt
