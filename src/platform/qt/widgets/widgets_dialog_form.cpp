#include "platform/qt/widgets/widgets_dialog_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
        setAttribute(Qt::WA_NativeWindow);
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
        const QImage image(reinterpret_cast<const uchar*>(surface->row(0)), surface->width(), surface->height(),
                           surface->width() * 4, QImage::Format_RGBX8888);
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
// while a menu is open, where Escape closes the menu.
class WidgetDialogForm::KeyWatch final : public QObject {
public:
    KeyWatch(QWidget& top, std::function<void(int)> pressed) : top_(top), pressed_(std::move(pressed)) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !object->isWindowType()) return false;
        if (QApplication::activePopupWidget() != nullptr) return false;
        const QWindow* top = top_.windowHandle();
        const auto* window = static_cast<const QWindow*>(object);
        if (top && (window == top || top->isAncestorOf(window))) pressed_(static_cast<QKeyEvent*>(event)->key());
        return false;
    }

private:
    QWidget& top_;
    std::function<void(int)> pressed_;
};

WidgetDialogForm::WidgetDialogForm(DialogHost& host, QScreen& screen)
    : host_(host), gate_(host), window_(std::make_unique<TopWindow>()) {
    window_->setWindowTitle(QStringLiteral("Plorvane settings"));

    bar_ = new QMenuBar(window_.get());
    bar_->setNativeMenuBar(false);
    // The bar's height does not follow its menus, so that the drawing area
    // keeps the size the form was told at its start.
    QAction* probe = bar_->addAction(QStringLiteral("X"));
    const int barHeight = bar_->sizeHint().height();
    bar_->removeAction(probe);
    delete probe;
    bar_->setFixedHeight(barHeight);

    area_ = new DrawingArea(window_.get());
    area_->onPress = [this](const QMouseEvent& e) {
        const int button = buttonNumber(e.button());
        const QPoint at = e.position().toPoint();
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
    };
    window_->setGeometry(screen.geometry());
    window_->onResize();

    // The native windows now, so that picture windows can be made inside
    // the drawing area before the form is shown.
    area_->winId();
    keyWatch_ = new KeyWatch(*window_, [this](int key) { keyPressed(key); });
    qApp->installEventFilter(keyWatch_);
}

WidgetDialogForm::~WidgetDialogForm() {
    gate_.close();
    qApp->removeEventFilter(keyWatch_);
    delete keyWatch_;
    window_.reset();
}

int WidgetDialogForm::width() const { return area_->width(); }
int WidgetDialogForm::height() const { return area_->height(); }

void WidgetDialogForm::setSurface(const Surface* surface) {
    area_->surface = surface;
    area_->update();
}

void WidgetDialogForm::refresh() { area_->update(); }

void WidgetDialogForm::setInputHandler(InputHandler handler) {
    input_ = std::move(handler);
    area_->setMouseTracking(static_cast<bool>(input_));
}

void WidgetDialogForm::keyPressed(int qtKey) {
    gate_.run(key_, qtKey == Qt::Key_Escape ? Key::Escape : Key::Other);
    gate_.run(input_, InputEvent{InputKind::KeyPressed, {}});
}

void WidgetDialogForm::show() {
    if (!gate_.open()) return;
    // Full screen where a window manager runs; without one the geometry,
    // the whole screen, stands as set.
    window_->showFullScreen();
    window_->raise();
    // With no window manager Qt gives the window the keyboard itself.
    window_->activateWindow();
}

void WidgetDialogForm::close() {
    gate_.close();
    window_->hide();
    if (xcb_connection_t* c = host_.connection()) xcb_flush(c);
}

std::unique_ptr<PictureWindow> WidgetDialogForm::createPictureWindow() {
    return host_.createPictureWindowBelow(area_->windowHandle());
}

namespace {

QRect pixels(const TwipRect& rect) {
    return QRect(twipsToPixels(rect.left), twipsToPixels(rect.top), twipsToPixels(rect.width),
                 twipsToPixels(rect.height));
}

}  // namespace

template <class T, class... Args>
T& WidgetDialogForm::place(const TwipRect& rect, Args&&... args) {
    auto control = std::make_unique<T>(area_, std::forward<Args>(args)..., gate_);
    T& ref = *control;
    controls_.push_back(std::move(control));
    ref.widget()->setGeometry(pixels(rect));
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
