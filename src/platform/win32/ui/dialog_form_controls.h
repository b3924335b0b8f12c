#pragma once
// The dialog's controls as the system's own child windows: BUTTON (push
// button, check box, option button), STATIC, EDIT and LISTBOX. Each class
// wraps one window, carries its text, value and events, and decides
// nothing. The form routes WM_COMMAND and the background-colour messages to
// the control by its window; every control is subclassed, so that a key
// pressed while it has the keyboard reaches the form's key handler (an
// EDIT keeps Escape to itself otherwise), Tab moves the keyboard on, and the
// form hears where the keyboard is.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/event_gate.h"
#include "platform/win32/ui/win32_shared.h"

namespace plorvane::win32 {

using EventGate = plorvane::EventGate<DialogHost>;

class ControlWindow;

// How a control lays its caption out.
struct CaptionLayout {
    // The DrawText flags the control lays its caption out with besides
    // DT_WORDBREAK (the alignment: DT_LEFT, DT_CENTER).
    UINT textFlags = DT_LEFT;
    // The form breaks the caption into lines (CR LF between them) and the
    // control shows them as they are. A BUTTON needs this: it measures its
    // caption in its whole width, centres the lines measured, then draws
    // them in a box only as wide as the widest line, where the system may
    // break them anew, and the line that comes of it falls below the
    // control. (Wine breaks a line at a space only where the line fits
    // with that space, but measures a centred line without it: the widest
    // line, if it was broken at a space, no longer fits in its own width.)
    // Lines that end at a line break come out the same in any box as wide
    // as the widest of them.
    bool breakLines = false;
};

// What a control needs of its form.
class ControlOwner {
public:
    virtual ~ControlOwner() = default;
    virtual const EventGate& gate() const = 0;
    // A key went down while a control had the keyboard (a virtual-key code);
    // true when the form used it, and the control is not to see it.
    virtual bool keyPressed(WPARAM virtualKey) = 0;
    // The control is about to be hidden or disabled: if it has the
    // keyboard, the form takes it, so that typing goes nowhere unseen.
    virtual void releaseFocus(HWND control) = 0;
    // Tab (or Shift+Tab) in a control: the keyboard goes to the next (or
    // the previous) control that takes it.
    virtual void moveFocus(HWND from, bool backwards) = 0;
    // The control got the keyboard (or lost it: `hasFocus` false).
    virtual void focusChanged(HWND control, bool hasFocus) = 0;
    // The character height (pixels) to which the controls' font is made
    // smaller (down to a floor) for `caption`, wrapped at word breaks as
    // `layout` says, to fit `room` (pixels); 0 when it fits in the
    // controls' font as it is.
    virtual int captionHeight(const std::wstring& caption, SIZE room, const CaptionLayout& layout) = 0;
    // `caption` broken at its spaces into lines no wider than `width`
    // (pixels) in `font`, CR LF between them; a word wider than that has a
    // line to itself.
    virtual std::wstring captionLines(const std::wstring& caption, int width, HFONT font) = 0;
    // The captions of one kind (one class of control) shown on the form are
    // shown in one font: the one in which every one of them fits. Called
    // when `control`'s caption, its room or whether it is shown changed.
    virtual void fitKind(const ControlWindow& control) = 0;
    // The density the controls are laid out at.
    virtual int dotsPerInch() const = 0;
    // A short note on a yellow face just right of `control`, as high as it,
    // in place of any note shown before; hideNote takes it away when it is
    // `control`'s.
    virtual void showNote(HWND control, const std::wstring& note) = 0;
    virtual void hideNote(HWND control) = 0;
};

// One child window of the form. The window goes with the form's window;
// the wrapper outlives it and then touches it no more.
class ControlWindow {
public:
    ControlWindow(ControlOwner& owner, HWND window);
    virtual ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    HWND window() const { return window_; }
    // A WM_COMMAND notification from the window (BN_CLICKED, EN_CHANGE, ...).
    virtual void notified(WORD /*code*/) {}
    // The brush for WM_CTLCOLORSTATIC / WM_CTLCOLORBTN, with the colours set
    // on `dc`; null when the control keeps the system's colours.
    virtual HBRUSH backgroundBrush(HDC /*dc*/) { return nullptr; }
    // The form was laid out at another density, the window is at its new
    // place: it shows `font`, or a caption is fitted anew.
    void densityChanged(HFONT font);
    // Whether the control shows a caption fitted to its room, and the
    // character height it alone would need (0: the controls' font).
    bool showsFittedCaption() const { return window_ && fitted_ && visible_; }
    int fittedHeight() const { return fittedHeight_; }
    // Shows the caption in `font`, the font of its kind (broken into lines
    // for it, where the form breaks them).
    void showCaptionFont(HFONT font);

protected:
    void showWindow(bool visible);
    void enableWindow(bool enabled);
    bool shown() const { return visible_; }
    bool active() const { return enabled_; }
    // Shown and enabled: a user can reach the control.
    bool usable() const { return visible_ && enabled_; }
    void setWindowText(const std::string& text);
    std::string windowText() const;
    // Shows `caption`, laid out as `layout` says, in a font that fits it
    // in the client area less `inset` (what the control's own drawing
    // takes: borders, the mark; in pixels at the standard density).
    void setCaptionText(const std::string& caption, SIZE inset, const CaptionLayout& layout);
    // A key went up in the window, after the window handled it.
    virtual void keyReleased() {}
    // Enter went down in the window: true when the control takes it for
    // itself (a button presses itself), false to let the form have it.
    virtual bool enterPressed() { return false; }
    // A character typed into the window, before the window takes it: true
    // to refuse it.
    virtual bool refusesCharacter(wchar_t) { return false; }
    // WM_PASTE to the window, before the window takes it: true when the
    // control did the paste itself.
    virtual bool pasted() { return false; }
    // Ctrl+A typed into the window: true when the control selected all its
    // text (the system's EDIT only sounds the bell).
    virtual bool selectedAll() { return false; }
    // A key went down in the window (before the window or the form sees
    // it), or the window lost the keyboard.
    virtual void keyPressedOrLeft() {}

    ControlOwner& owner_;

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT message(UINT message, WPARAM wParam, LPARAM lParam);

    // Measures the caption last set against its room, shows it, and has
    // its kind fitted again.
    void fitCaption();
    // The client area less the inset of the caption last set (pixels).
    SIZE captionRoom() const;
    // Puts the caption last set in the window as the control is to show
    // it in its font.
    void showCaptionText();

    HWND window_;
    WNDPROC original_ = nullptr;
    // The caption and inset last shown by setCaptionText, if any.
    bool fitted_ = false;
    std::wstring fittedCaption_;
    SIZE fittedInset_{0, 0};
    CaptionLayout fittedLayout_;
    int fittedHeight_ = 0;
    HFONT captionFont_ = nullptr;  // the font last given to the caption
    std::wstring shownText_;       // the window's text as last put there
    bool visible_ = true;
    bool enabled_ = true;
};

// A solid background colour (our packed colour is a COLORREF as it is).
class Background {
public:
    explicit Background(Colour colour);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    void set(Colour colour);
    Colour colour() const { return colour_; }
    HBRUSH paint(HDC dc) const;

private:
    Colour colour_;
    HBRUSH brush_;
};

template <class Interface>
class NativeControl : public Interface, public ControlWindow {
public:
    using ControlWindow::ControlWindow;
    void setVisible(bool visible) override { showWindow(visible); }
    bool visible() const override { return shown(); }
    void setEnabled(bool enabled) override { enableWindow(enabled); }
    bool enabled() const override { return active(); }
};

// Space presses a focused button (the system's way), and so does Enter.
class NativeButton final : public NativeControl<Button> {
public:
    NativeButton(ControlOwner& owner, HWND window) : NativeControl(owner, window) {}
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    void notified(WORD code) override;

protected:
    bool enterPressed() override;

private:
    std::string caption_;
    ClickHandler click_;
};

class NativeLabel final : public NativeControl<Label> {
public:
    NativeLabel(ControlOwner& owner, HWND window) : NativeControl(owner, window) {}
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override;
    Colour background() const override { return background_.colour(); }
    HBRUSH backgroundBrush(HDC dc) override { return background_.paint(dc); }

private:
    std::string caption_;
    Background background_{0xFFFFFF};
};

// The character limit is EM_LIMITTEXT's, which holds for typing alone:
// text set by the program passes whole. The kind of text is kept for a
// typed character before the control takes it (the text and its selection
// stay as they were). A paste (WM_PASTE) is done here, not by the control,
// which would cut it to the limit unseen: the field takes the longest start
// of the clipboard's first line that it can hold (pasteInto), and a note
// beside it says what was left out, until the next key or until the field
// loses the keyboard. Any other edit is checked after the fact: one that
// textEditAllowed refuses is undone before anyone hears of it.
class NativeTextField final : public NativeControl<TextField> {
public:
    NativeTextField(ControlOwner& owner, HWND window);
    void setText(const std::string& text) override;
    std::string text() const override { return windowText(); }
    void setMaxLength(int characters) override;
    int maxLength() const override { return maxLength_; }
    void setReadOnly(bool readOnly) override;
    bool readOnly() const override;
    void setTextKind(TextKind kind) override { kind_ = kind; }
    TextKind textKind() const override { return kind_; }
    void setChangeHandler(ClickHandler handler) override { change_ = std::move(handler); }
    void setKeyUpHandler(ClickHandler handler) override { keyUp_ = std::move(handler); }
    void takeFocus() override;
    void notified(WORD code) override;

protected:
    void keyReleased() override;
    bool refusesCharacter(wchar_t character) override;
    bool pasted() override;
    bool selectedAll() override;
    void keyPressedOrLeft() override;

private:
    void showNote(const std::string& note);
    int maxLength_ = 0;
    TextKind kind_ = TextKind::Any;
    bool programSets_ = false;  // the text being set is the program's
    // The text as the change handler last saw it: the control reports a
    // change also where an edit left the text as it was.
    std::string seen_;
    ClickHandler change_;
    ClickHandler keyUp_;
};

class NativeCheckBox final : public NativeControl<CheckBox> {
public:
    NativeCheckBox(ControlOwner& owner, HWND window) : NativeControl(owner, window) {}
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override;
    Colour background() const override { return background_.colour(); }
    HBRUSH backgroundBrush(HDC dc) override { return background_.paint(dc); }
    void setValue(int value) override;
    int value() const override;
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    void notified(WORD code) override;

private:
    std::string caption_;
    Background background_{0xFFFFFF};
    ClickHandler click_;
};

class NativeOptionButton;

// The option buttons of one form: selecting one clears the others. The
// system's own grouping is not used: it follows the order of all the
// form's children and passes over hidden and disabled buttons.
class OptionGroup {
public:
    void add(NativeOptionButton& button) { buttons_.push_back(&button); }
    void select(const NativeOptionButton& chosen);
    // Tab reaches the selected button, not the others; with none selected,
    // every one.
    void keepTabStops();

private:
    std::vector<NativeOptionButton*> buttons_;
};

class NativeOptionButton final : public NativeControl<OptionButton> {
public:
    NativeOptionButton(ControlOwner& owner, HWND window, OptionGroup& group);
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override;
    Colour background() const override { return background_.colour(); }
    HBRUSH backgroundBrush(HDC dc) override { return background_.paint(dc); }
    void setSelected(bool selected) override;
    bool selected() const override;
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    void notified(WORD code) override;

private:
    friend class OptionGroup;
    void mark(bool selected);
    OptionGroup& group_;
    std::string caption_;
    Background background_{0xFFFFFF};
    ClickHandler click_;
};

// A click on an entry, or a move of the selection with the keys, picks the
// entry and runs the click handler (LBN_SELCHANGE).
class NativeListBox final : public NativeControl<ListBox> {
public:
    NativeListBox(ControlOwner& owner, HWND window) : NativeControl(owner, window) {}
    void setEntries(const std::vector<std::string>& entries) override;
    const std::vector<std::string>& entries() const override { return entries_; }
    int selectedIndex() const override;
    void setSelectedIndex(int index) override;
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    void notified(WORD code) override;

private:
    std::vector<std::string> entries_;
    ClickHandler click_;
};

// `caption` broken at its spaces into lines no wider than `width`, as
// `widthOf` measures a line, CR LF between them: a word goes on a line when
// the line with it still fits, else it starts the next line; the spaces at
// a break and at the end of a line go. A line break in the caption (CR LF,
// CR or LF) stays one; a word wider than `width` has a line to itself.
std::wstring captionLines(const std::wstring& caption, int width,
                          const std::function<int(const std::wstring&)>& widthOf);

// The window of a control made by a form of this backend; null for any
// other control.
HWND controlWindow(const Control& control);

}  // namespace plorvane::win32
