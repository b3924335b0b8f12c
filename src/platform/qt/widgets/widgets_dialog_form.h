#pragma once
// The full-screen dialog form with Qt Widgets: a frameless top-level window
// that the window manager manages (so its fields get the keyboard), black,
// covering the primary screen, with the menu bar at its top and below it
// the drawing area. The drawing area shows the form's surface; the picture
// windows (native windows whose pixels the X server keeps) lie on it, and
// the controls, native windows too, lie above them. Where the server allows,
// the drawing area's picture is kept in the server too, as its window's
// background: a picture window moving over it then costs this program
// nothing. On Wayland the controls and picture windows are plain widgets
// that Qt draws into the form's one window. The controls are laid out at
// the form's density; the surface and the pictures are in screen pixels.

#include <QButtonGroup>
#include <QMenuBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/x11_picture.h"
#include "platform/qt/widgets/event_gate.h"
#include "platform/qt/widgets/widgets_menu.h"

class QKeyEvent;
class QScreen;

namespace plorvane::qt {

class WidgetDialogForm final : public DialogForm {
public:
    // The controls laid out at `dpi` dots per inch.
    WidgetDialogForm(DialogHost& host, QScreen& screen, int dpi);
    ~WidgetDialogForm() override;

    // FormWindow
    int width() const override;
    int height() const override;
    void setSurface(const Surface* surface) override;
    void refresh() override;
    void setInputHandler(InputHandler handler) override;
    void show() override;
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override;
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    // A top-level dialog has no host: the handler runs when another program
    // destroys the form's window.
    void setHostGoneHandler(std::function<void()> handler) override { windowGone_ = std::move(handler); }

    // DialogForm
    int dotsPerInch() const override { return dpi_; }
    Button& addButton(const TwipRect& place) override;
    Label& addLabel(const TwipRect& place) override;
    TextField& addTextField(const TwipRect& place) override;
    CheckBox& addCheckBox(const TwipRect& place) override;
    OptionButton& addOptionButton(const TwipRect& place) override;
    ListBox& addListBox(const TwipRect& place) override;
    MenuItem& addMenu(const std::string& caption) override;
    void setKeyHandler(std::function<bool(Key)> handler) override { key_ = std::move(handler); }
    void setMousePressHandler(std::function<void(const FormMousePress&)> handler) override {
        mouse_ = std::move(handler);
    }

private:
    class TopWindow;
    class DrawingArea;
    class KeyWatch;
    class FocusMark;
    class DestroyWatch;
    class PictureWidget;
    class BarStyle;

    template <class T, class... Args>
    T& place(const TwipRect& rect, Args&&... args);
    // A key for the form; true when it is used up here (F10) or the form
    // used it: the control with the keyboard does not get it then.
    bool keyPressed(const QKeyEvent& event);
    // F10: the first menu of the bar opens, and the arrows move on the bar.
    void openMenuBar();
    // The focus mark goes around the control that has the keyboard.
    void focusChanged(QWidget* now);
    // Puts the surface's pixels into the drawing area's background.
    void showInServer();

    DialogHost& host_;
    int dpi_;
    EventGate gate_;
    std::function<void()> closeRequest_;
    std::function<void()> windowGone_;
    std::function<bool(Key)> key_;
    std::function<void(const FormMousePress&)> mouse_;
    InputHandler input_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<WidgetMenuItem>> menus_;
    // Declared last, so deleted first: the widgets go before the wrappers
    // above that their signals call.
    std::unique_ptr<TopWindow> window_;
    QMenuBar* bar_ = nullptr;
    DrawingArea* area_ = nullptr;
    QButtonGroup* options_ = nullptr;
    KeyWatch* keyWatch_ = nullptr;
    FocusMark* focusMark_ = nullptr;
    std::unique_ptr<DestroyWatch> destroyWatch_;
    // The drawing area's background in the server; null where the server
    // cannot take our pixels as they are.
    std::unique_ptr<X11Picture> background_;
    class ExposeWatch;
    ExposeWatch* exposeWatch_ = nullptr;
    bool quiet_ = false;  // the drawing area's window hears of no exposure
};

}  // namespace plorvane::qt
