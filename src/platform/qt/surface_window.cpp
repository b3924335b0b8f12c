/*
 * Shows a Surface in a Qt window in one of two ways. When it is given an X connection whose server
 * supports X11Picture, the pixels go through an X11Picture made on the window's native id.
 * Otherwise Qt paints them through a QBackingStore. painted_ records whether the current surface
 * has been drawn: setSurface and refresh clear it, and so does a resize on the backing-store path;
 * an expose then draws again. Input becomes InputEvents in screen coordinates passed to onInput,
 * and close requests go to onCloseRequest.
 */
#include "platform/qt/surface_window.h"

#include <QCloseEvent>
#include <QExposeEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

namespace plorvane::qt {

SurfaceWindow::SurfaceWindow(QWindow* parent, xcb_connection_t* connection)
    : QWindow(parent), connection_(connection) {
    setSurfaceType(QSurface::RasterSurface);
    // The path is chosen once. A null connection_ means the backing store is used, and picture()
    // returns null for the life of the window.
    if (!connection_ || !X11Picture::serverSupports(connection_)) {
        connection_ = nullptr;
        store_ = std::make_unique<QBackingStore>(this);
    }
}

SurfaceWindow::~SurfaceWindow() = default;

X11Picture* SurfaceWindow::picture() {
    if (!connection_) return nullptr;
    // Made on first use, since winId() creates the native window.
    if (!picture_) picture_ = std::make_unique<X11Picture>(connection_, static_cast<xcb_window_t>(winId()));
    return picture_.get();
}

void SurfaceWindow::setSurface(const Surface* surface) {
    surface_ = surface;
    painted_ = false;
}

void SurfaceWindow::refresh() {
    painted_ = false;
    if (X11Picture* p = picture()) {
        // The fill colour is packed as red + 256 green + 65536 blue: (255, 0, 0) gives 255 and (0,
        // 0, 255) gives 16711680.
        if (surface_) p->show(*surface_, static_cast<std::uint32_t>(fill.red()) + 256u * fill.green() + 65536u * fill.blue());
        painted_ = true;
        return;
    }
    // When not exposed, the next expose paints, because painted_ is false.
    if (isExposed()) paint(QRect(QPoint(0, 0), size()));
}

void SurfaceWindow::quietAfterFirstExpose(bool structureToo) {
    quietWanted_ = true;
    quietStructure_ = structureToo;
}

void SurfaceWindow::place(int x, int y) {
    if (X11Picture* p = picture())
        p->move(x, y);
    else
        setPosition(x, y);
}

void SurfaceWindow::setSize(int width, int height) {
    if (X11Picture* p = picture())
        p->resize(width, height);
    else
        resize(width, height);
}

void SurfaceWindow::paint(const QRect& rect) {
    if (store_->size() != size()) store_->resize(size());
    const QRect whole(QPoint(0, 0), size());
    // Once painted, only the asked rectangle, clipped to the window, is flushed; otherwise the
    // whole window is drawn and flushed.
    const QRect area = painted_ ? rect & whole : whole;
    if (!painted_) {
        store_->beginPaint(QRegion(whole));
        QPainter painter(store_->paintDevice());
        // Source mode makes the fill replace the old pixels instead of blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(whole, fill);
        if (surface_ && surface_->width() > 0 && surface_->height() > 0) {
            // Our colours are red + 256 green + 65536 blue in 32 bits: in
            // memory the bytes R, G, B, 0, which is RGBX8888. No copy.
            const QImage image(reinterpret_cast<const uchar*>(surface_->row(0)), surface_->width(),
                               surface_->height(), surface_->width() * 4, QImage::Format_RGBX8888);
            painter.drawImage(QPoint(0, 0), image);
        }
        painter.end();
        store_->endPaint();
        painted_ = true;
    }
    store_->flush(QRegion(area));
}

void SurfaceWindow::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    if (X11Picture* p = picture()) {
        // The server paints from the background.
        if (!painted_) refresh();
        // The picture is made quiet only once, at the first expose after it was asked for.
        if (quietWanted_ && !quiet_) {
            p->quietWindow(quietStructure_);
            quiet_ = true;
        }
    } else {
        // Pushes the backing store again (painting it first when the
        // surface changed since).
        paint(QRect(QPoint(0, 0), size()));
    }
    if (onExposed) onExposed();
}

void SurfaceWindow::resizeEvent(QResizeEvent*) {
    // On the picture path a resize keeps what the server shows.
    if (!picture_) painted_ = false;
}

namespace {
ScreenPoint globalPoint(const QPointF& p) {
    // lround rounds halves away from zero: 10.5 becomes 11.
    return ScreenPoint{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}
}  // namespace

void SurfaceWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (onInput) onInput(InputEvent{InputKind::KeyPressed, {}});
}

void SurfaceWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (onInput) onInput(InputEvent{InputKind::ButtonPressed, globalPoint(event->globalPosition())});
}

void SurfaceWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (onInput) onInput(InputEvent{InputKind::MouseMoved, globalPoint(event->globalPosition())});
}

void SurfaceWindow::wheelEvent(QWheelEvent* event) {
    // The wheel is a pair of buttons on X11.
    event->accept();
    // Reported as a button press at the pointer's position.
    if (onInput) onInput(InputEvent{InputKind::ButtonPressed, globalPoint(event->globalPosition())});
}

bool SurfaceWindow::event(QEvent* event) {
    if (event->type() == QEvent::Close) {
        // The window system's close message: the form decides; the window
        // stays until the form closes it.
        event->ignore();
        // ignore() keeps Qt from closing the window itself.
        if (onCloseRequest) onCloseRequest();
        return true;
    }
    return QWindow::event(event);
}

}  // namespace plorvane::qt
