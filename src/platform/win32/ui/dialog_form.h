#pragma once
// The full-screen dialog form with the system's own controls: a top-level
// popup window without a frame covering the primary monitor, its menu bar
// at the top and below it the client area, the drawing area. The drawing
// area shows the form's surface (black beyond it); the picture windows lie
// on it at the bottom of its children, the controls above them.
//
// The window procedure only translates: WM_COMMAND goes to the control (by
// its window) or the menu entry (by its id), the background-colour
// messages to the control, keys, mouse presses and the close message to
// the form's handlers. Tab moves the keyboard from control to control;
// the menus' access keys, Alt alone and F10 are the system's own (the
// default window procedure's). When the last open drop-down closes and no
// other opens in its place (Escape, not Left or Right), the form ends the
// system's menu mode at once: the keyboard is back with the control that
// has the focus, where the system would leave it on the bar.
//
// The form is laid out at the density of the monitor its window is on (the
// program is aware of each monitor's density) and again when the window
// comes to a monitor of another density (WM_DPICHANGED): the controls'
// places and sizes, their font and the focus ring follow; the menu bar is
// the system's to scale. The surface and the picture windows stay in
// screen pixels.

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win32/ui/dialog_form_controls.h"
#include "platform/win32/ui/dialog_form_menu.h"

namespace plorvane::win32 {

class NativeDialogForm final : public DialogForm, private ControlOwner, private MenuOwner {
public:
    explicit NativeDialogForm(DialogHost& host);
    ~NativeDialogForm() override;
    NativeDialogForm(const NativeDialogForm&) = delete;
    NativeDialogForm& operator=(const NativeDialogForm&) = delete;

    // The form's top-level window; null when it could not be made.
    HWND window() const { return window_; }

    // FormWindow. The drawing area's size is the client area's with the
    // menu bar on one row, set when the form is made and when the window
    // takes a new size at another density: the bar's height does not follow
    // the menus shown on it.
    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override;
    void refresh() override;
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void show() override;
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override;
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    // A top-level dialog has no host: the handler runs when the form's
    // window is destroyed before the form closes it.
    void setHostGoneHandler(std::function<void()> handler) override { windowGone_ = std::move(handler); }
    // Runs when a change of density gave the window another density or size.
    void setResizeHandler(std::function<void()> handler) override { resized_ = std::move(handler); }

    // DialogForm
    // The density of the monitor the window is on, as last told.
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
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);
    void onPaint();
    void paint(HDC dc, const RECT& area);
    void onCommand(WPARAM wParam, LPARAM lParam);
    LRESULT onControlColour(UINT message, WPARAM wParam, LPARAM lParam);
    void onMousePress(int button, LPARAM lParam);
    void onMouseMove(LPARAM lParam);
    // The window came to a monitor of density `dpi`; the system offers the
    // window `suggested` there.
    void onDpiChanged(int dpi, const RECT& suggested);
    // The controls' font at `dpi`: the system's stock font, scaled from the
    // system's density when `dpi` is another.
    void useFontAt(int dpi);

    // ControlOwner and MenuOwner
    const EventGate& gate() const override { return gate_; }
    bool keyPressed(WPARAM virtualKey) override;
    void releaseFocus(HWND control) override;
    void moveFocus(HWND from, bool backwards) override;
    void focusChanged(HWND control, bool hasFocus) override;
    int captionHeight(const std::wstring& caption, SIZE room, const CaptionLayout& layout) override;
    std::wstring captionLines(const std::wstring& caption, int width, HFONT font) override;
    void fitKind(const ControlWindow& control) override;
    void showNote(HWND control, const std::wstring& note) override;
    void hideNote(HWND control) override;
    // The controls' font at a character height of `height` pixels (0: as
    // it is).
    HFONT fontOfHeight(int height);
    HMENU menuBar() const override { return bar_; }
    const std::vector<std::unique_ptr<NativeMenuItem>>& barMenus() const override { return menus_; }
    UINT registerMenuItem(NativeMenuItem& item) override;
    void menuBarChanged() override;

    // A child window of the system's class `className` at `place`.
    HWND makeChild(const wchar_t* className, DWORD style, DWORD extendedStyle, const TwipRect& place);
    template <class T, class... Args>
    T& keep(HWND child, Args&&... args);

    DialogHost& host_;
    EventGate gate_;
    HWND window_ = nullptr;
    HMENU bar_ = nullptr;
    int dpi_ = kStandardDpi;
    int systemDpi_ = kStandardDpi;
    HFONT systemFont_ = nullptr;  // the system's, not ours to delete
    LOGFONTW systemFontDescription_{};
    HFONT font_ = nullptr;  // the system's, or ours at another density
    LOGFONTW fontDescription_{};
    // Smaller copies of the font by their character height in pixels.
    std::map<int, HFONT> smallerFonts_;
    int width_ = 0;
    int height_ = 0;
    const Surface* surface_ = nullptr;
    WORD nextId_ = 100;

    std::function<void()> closeRequest_;
    std::function<void()> windowGone_;
    std::function<void()> resized_;
    std::function<bool(Key)> key_;
    std::function<void(const FormMousePress&)> mouse_;
    InputHandler input_;
    POINT lastPointer_{-1, -1};
    HWND focusBefore_ = nullptr;  // the control that had the keyboard when the form was left
    // The system's time in the menus (between WM_ENTERMENULOOP and
    // WM_EXITMENULOOP): its number, and how many drop-downs are open.
    static constexpr UINT kDropDownsClosed = WM_APP + 1;
    unsigned menuLoop_ = 0;
    bool inMenuLoop_ = false;
    int openDropDowns_ = 0;
    // A ring around the control that has the keyboard: a yellow band with a
    // black edge, a child window above the controls that the pointer passes
    // through.
    HWND focusMark_ = nullptr;
    // The note beside a field (a STATIC on yellow), made when first shown,
    // and the field it stands beside while shown.
    HWND note_ = nullptr;
    HWND noteOf_ = nullptr;
    HBRUSH noteBrush_ = nullptr;

    OptionGroup options_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::unordered_map<HWND, ControlWindow*> byWindow_;
    std::unordered_map<HWND, TwipRect> places_;  // each control's place, in twips
    std::vector<std::unique_ptr<NativeMenuItem>> menus_;
    std::unordered_map<UINT, NativeMenuItem*> byId_;
};

}  // namespace plorvane::win32
