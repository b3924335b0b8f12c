#pragma once
// Controls of a dialog form: buttons, labels, text fields, check boxes,
// option buttons, list boxes and a menu bar, placed absolutely on a form
// whose background is our own surface. The forms own their decisions; a
// control only carries its text, value and events (headless for tests, Qt
// Widgets on Linux, the system's own controls on Windows).
//
// Places and sizes come in twips as form layouts give them: 1440 to an
// inch, so 15 to a pixel at the standard 96 dots per inch and 7.5 at 192.
// A form lays its controls out at its screen's density (dotsPerInch()).
// Every control and menu entry is owned by its form and lives as
// long as the form; references to them stay valid until the form goes.
// Handlers run on the user-interface thread, between two scheduler tasks,
// never inside another handler unless a handler itself changes a control
// (see TextField).

#include <functional>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/colour.h"
#include "platform/utf8_text.h"
#include "platform/window.h"

namespace plorvane {

inline constexpr int kTwipsPerInch = 1440;
// The density that form layouts were drawn at.
inline constexpr int kStandardDpi = 96;
inline constexpr int kTwipsPerPixel = kTwipsPerInch / kStandardDpi;

// A control's place and size on its form, in twips.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

// Twips to pixels at `dpi` dots per inch (1440 / dpi twips a pixel: 15 at
// the standard 96), rounded to nearest, halves away from zero.
constexpr int twipsToPixels(int twips, int dpi = kStandardDpi) {
    const long long scaled = static_cast<long long>(twips) * dpi;
    return static_cast<int>(scaled >= 0 ? (scaled + kTwipsPerInch / 2) / kTwipsPerInch
                                        : -((-scaled + kTwipsPerInch / 2) / kTwipsPerInch));
}

// A length in pixels drawn for the standard density (a border's width, a
// font's size), at `dpi`; rounded to nearest, and never below 1 when it
// was not 0.
constexpr int scaledPixels(int pixels, int dpi) {
    const int scaled = twipsToPixels(pixels * kTwipsPerPixel, dpi);
    return pixels > 0 && scaled < 1 ? 1 : scaled;
}

// A control's place in pixels at `dpi`. Its four edges are each rounded, so
// that controls that meet or overlap in twips meet or overlap alike in
// pixels, and every edge is within half a pixel of its exact place.
struct PixelPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelPlace&, const PixelPlace&) = default;
};
constexpr PixelPlace pixelPlace(const TwipRect& r, int dpi) {
    const int left = twipsToPixels(r.left, dpi);
    const int top = twipsToPixels(r.top, dpi);
    return PixelPlace{left, top, twipsToPixels(r.left + r.width, dpi) - left,
                     twipsToPixels(r.top + r.height, dpi) - top};
}

using ClickHandler = std::function<void()>;

class Control {
public:
    virtual ~Control() = default;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
};

class Button : public Control {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;
    virtual void setClickHandler(ClickHandler handler) = 0;
};

// A caption on a solid background colour (packed red + 256 green + 65536
// blue, as everywhere in the program).
class Label : public Control {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;
    virtual void setBackground(Colour colour) = 0;
    virtual Colour background() const = 0;
};

// What a user may type into a text field; text set by the program is not
// checked.
enum class TextKind {
    Any,
    Digits,   // digits alone: a whole number
    Decimal,  // digits and at most one decimal point ".": a number with fractions
};

// Whether `text` is text of that kind.
inline bool fitsTextKind(TextKind kind, std::string_view text) {
    if (kind == TextKind::Any) return true;
    int points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && kind == TextKind::Decimal && ++points == 1) continue;
        return false;
    }
    return true;
}

// Whether a field of this kind lets an edit by the user turn `before` into
// `after`: the new text fits the kind, or the edit only took characters out
// of one place (so a text that the program set, and that does not fit, can
// still be shortened). Every backend asks this of every edit it is told of.
inline bool textEditAllowed(TextKind kind, std::string_view before, std::string_view after) {
    if (fitsTextKind(kind, after)) return true;
    if (after.size() >= before.size()) return false;
    std::size_t head = 0;
    while (head < after.size() && after[head] == before[head]) ++head;
    return before.substr(before.size() - (after.size() - head)) == after.substr(head);
}

// Where an edit turned `before` into `after`: the bytes `from` to `to` of
// `before` gave way to `inserted`, with both ends on whole UTF-8 sequences.
struct TextEdit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string inserted;
};

inline TextEdit textEditBetween(std::string_view before, std::string_view after) {
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    while (head > 0 && head < after.size() && continuation(after[head])) --head;
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    while (tail > 0 && continuation(after[after.size() - tail])) --tail;
    return {head, before.size() - tail, std::string(after.substr(head, after.size() - head - tail))};
}

// A paste into a field of this kind that holds at most `maxLength`
// characters (0: no limit): `pasted` put in place of the bytes `from` to
// `to` of `before`. The field keeps the longest start of the paste that
// leaves it of its kind and within its limit, so that a refused character
// never joins what stands before it to what follows it ("2x5" keeps "2",
// not "25"). `text` is empty when nothing of the paste fits: the field
// stays as it was. `note` says in a few words what was left out, empty
// when the whole paste fits.
struct PasteOutcome {
    std::optional<std::string> text;
    std::size_t caret = 0;  // in bytes: just after the kept part
    std::string note;
};

inline PasteOutcome pasteInto(TextKind kind, int maxLength, std::string_view before, std::size_t from,
                              std::size_t to, std::string_view pasted) {
    const std::string head(before.substr(0, from));
    const std::string tail(before.substr(to));
    std::size_t kept = 0;
    bool full = false;
    for (std::size_t at = 0; at < pasted.size();) {
        const std::size_t n = std::max<std::size_t>(1, utf8SequenceAt(pasted, at));
        const std::string candidate = head + std::string(pasted.substr(0, at + n)) + tail;
        if (maxLength > 0 && utf8Length(candidate) > static_cast<std::size_t>(maxLength)) {
            full = true;
            break;
        }
        if (!fitsTextKind(kind, candidate)) break;
        at += n;
        kept = at;
    }
    PasteOutcome outcome;
    if (kept == pasted.size()) {
        outcome.text = head + std::string(pasted) + tail;
        outcome.caret = head.size() + pasted.size();
        return outcome;
    }
    const char* takes = kind == TextKind::Digits ? "digits only" : kind == TextKind::Decimal ? "a number only" : "";
    const std::string limit = maxLength > 0 ? std::to_string(maxLength) + " characters at most" : "";
    const std::string why = full ? limit : takes;
    if (kept == 0) {
        outcome.note = "Not pasted: " + why;
        return outcome;
    }
    outcome.text = head + std::string(pasted.substr(0, kept)) + tail;
    outcome.caret = head.size() + kept;
    outcome.note = "Pasted what fits: " + why;
    return outcome;
}

// One line of text. The change handler runs after every change of the
// text, whether the user typed it or setText() set it (setting the text it
// already holds is no change); the key-up handler runs when a key is
// released while the field has the keyboard focus, after any change that
// key made.
class TextField : public Control {
public:
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
    // At most this many characters can be typed; 0: no limit. Text set by
    // setText() is not cut.
    virtual void setMaxLength(int characters) = 0;
    virtual int maxLength() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool readOnly() const = 0;
    // What the user may type (see textEditAllowed); TextKind::Any at first.
    virtual void setTextKind(TextKind kind) = 0;
    virtual TextKind textKind() const = 0;
    virtual void setChangeHandler(ClickHandler handler) = 0;
    virtual void setKeyUpHandler(ClickHandler handler) = 0;
    // Gives the field the keyboard, its text selected (what is typed
    // replaces it) with the start of the text in view; a read-only field
    // only has the caret at its start. Only when the field is shown and
    // enabled.
    virtual void takeFocus() = 0;
};

// A check box: value 0 clear, 1 checked. A click by the user toggles the
// value first, then runs the click handler; setValue() runs no handler.
class CheckBox : public Control {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;
    virtual void setBackground(Colour colour) = 0;
    virtual Colour background() const = 0;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual void setClickHandler(ClickHandler handler) = 0;
};

// Option buttons of one form form one group: selecting one (by a click or
// by setSelected(true)) clears the others. A click by the user selects the
// button, then runs its click handler; setSelected() runs no handler.
class OptionButton : public Control {
public:
    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;
    virtual void setBackground(Colour colour) = 0;
    virtual Colour background() const = 0;
    virtual void setSelected(bool selected) = 0;
    virtual bool selected() const = 0;
    virtual void setClickHandler(ClickHandler handler) = 0;
};

// A list of lines the user picks one of. A click on an entry selects it,
// then runs the click handler. setEntries() clears the selection.
class ListBox : public Control {
public:
    virtual void setEntries(const std::vector<std::string>& entries) = 0;
    virtual const std::vector<std::string>& entries() const = 0;
    // The selected entry's index from 0; -1 when none is.
    virtual int selectedIndex() const = 0;
    virtual void setSelectedIndex(int index) = 0;
    virtual void setClickHandler(ClickHandler handler) = 0;
};

// A caption with its access key marked as menus and buttons of both
// systems take it: "&" before the first letter that matches `key` (either
// case), every "&" of the caption itself doubled. Without `key`, or when the
// caption does not hold it, only the doubling.
inline std::string markAccessKey(const std::string& caption, char key) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string marked;
    bool done = key == 0;
    for (const char c : caption) {
        if (c == '&') {
            marked += "&&";
            continue;
        }
        if (!done && lower(c) == lower(key)) {
            marked += '&';
            done = true;
        }
        marked += c;
    }
    return marked;
}

// A menu on the menu bar, a submenu or an entry: an item that holds items
// is a menu. A click on an entry runs its handler (menus themselves only
// open). A hidden menu on the bar takes no place there.
//
// The access key, a letter of the caption, reaches the item from the
// keyboard as the platform does it (Alt and the key opens a menu of the bar;
// the key alone chooses an entry of an open menu); the caption keeps its text
// and the platform marks the letter in it.
class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual MenuItem& addItem(const std::string& caption) = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;
    // 0 for none, as at first.
    virtual void setAccessKey(char key) = 0;
    virtual char accessKey() const = 0;
    virtual void setChecked(bool checked) = 0;
    virtual bool checked() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;
    virtual void setClickHandler(ClickHandler handler) = 0;
};

// A key as a form tells them apart. Enter is the Return key or the keypad's
// Enter, not taken by a focused button (which it presses); the arrows and
// Space are reported too (on the keypad as well). No key is reported while
// a menu is open or the menu bar has the keyboard.
enum class Key { Escape, Enter, Left, Right, Up, Down, Space, Other };

struct FormMousePress {
    int button = 1;  // 1 left, 2 right, 4 middle
    int x = 0;       // pixels from the drawing area's top left
    int y = 0;
};

// A full-screen dialog: a top-level window on the primary screen, without
// a frame, managed by the window manager (so its fields get the keyboard),
// with a menu bar at its top; the drawing area below the bar shows the
// form's surface behind the controls. width() and height() give the
// drawing area. The window manager's close runs the close-request handler.
//
// The controls, their fonts, the menus and the focus mark are laid out at
// the screen's density, dotsPerInch(); the surface and picture windows are
// in the screen's own pixels whatever the density.
class DialogForm : public FormWindow {
public:
    // The density the controls are laid out at (kStandardDpi on a screen
    // of the standard density): a place in twips is at
    // pixelPlace(place, dotsPerInch()) of the drawing area.
    virtual int dotsPerInch() const = 0;
    virtual Button& addButton(const TwipRect& place) = 0;
    virtual Label& addLabel(const TwipRect& place) = 0;
    virtual TextField& addTextField(const TwipRect& place) = 0;
    virtual CheckBox& addCheckBox(const TwipRect& place) = 0;
    virtual OptionButton& addOptionButton(const TwipRect& place) = 0;
    virtual ListBox& addListBox(const TwipRect& place) = 0;
    // A new menu at the end of the menu bar.
    virtual MenuItem& addMenu(const std::string& caption) = 0;

    // A key pressed anywhere in the form (also in a text field), before the
    // control that has the keyboard sees it. The handler tells whether the
    // form used the key: a used key goes no further (an arrow that moves
    // the form's own mark does not also move the keyboard to the next
    // button); any other key goes on to the control as usual.
    virtual void setKeyHandler(std::function<bool(Key)> handler) = 0;
    // A mouse button pressed on the drawing area, not on a control.
    virtual void setMousePressHandler(std::function<void(const FormMousePress&)> handler) = 0;
};

}  // namespace plorvane
