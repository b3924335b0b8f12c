#pragma once
// A native window that shows one of our surfaces through a backing store.
// The surface is painted into the backing store when it changes; an expose
// (a child window moved away, say) only pushes the backing store's pixels
// again, without painting.

#include <QBackingStore>
#include <QWindow>

#include <functional>
#include <memory>

#include "drawing/surface.h"
#include "platform/qt/x11_picture.h"
#include "platform/window.h"

namespace plorvane::qt {

class SurfaceWindow : public QWindow {
public:
    // With `connection`, the window's pixels live in the X server as its
    // background (see X11Picture) when the server allows; otherwise, and
    // without it, they are painted through a Qt backing store.
    explicit SurfaceWindow(QWindow* parent = nullptr, xcb_connection_t* connection = nullptr);
    ~SurfaceWindow() override;

    void setSurface(const Surface* surface);
    // Shows the surface's current pixels.
    void refresh();

    // Once it has been exposed the window asks for no further exposure
    // messages (and, with `structureToo`, no move messages): used for
    // windows whose background the server paints.
    void quietAfterFirstExpose(bool structureToo);
    // Moves and resizes the native window; in the server directly when the
    // server paints it (Qt is then not told, and need not be).
    void place(int x, int y);
    void setSize(int width, int height);
    bool serverPainted() const { return picture_ != nullptr; }

    std::function<void(const InputEvent&)> onInput;
    std::function<void()> onCloseRequest;
    std::function<void()> onExposed;
    // The colour outside the surface.
    QColor fill = Qt::black;

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void paint(const QRect& rect);

    X11Picture* picture();

    xcb_connection_t* connection_;
    std::unique_ptr<X11Picture> picture_;
    std::unique_ptr<QBackingStore> store_;
    const Surface* surface_ = nullptr;
    bool painted_ = false;  // the backing store (or the server) holds the surface's pixels
    bool quietWanted_ = false;
    bool quietStructure_ = false;
    bool quiet_ = false;
};

}  // namespace plorvane::qt
