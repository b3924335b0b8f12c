#include "platform/win32/ui/dialog_form_controls.h"

#include <algorithm>

namespace plorvane::win32 {

namespace {

// What the system's drawing of a control takes from its client area before
// the caption: a push button's edges and focus frame; the mark of a check
// or option button with the gap after it.
constexpr SIZE kButtonInset{8, 4};
constexpr SIZE kMarkInset{20, 0};
constexpr SIZE kNoInset{0, 0};

// A push button centres its caption's lines, a check or option button puts
// them at the left, both as the form breaks them; a label (STATIC) wraps
// its caption itself, at the left, in one pass over its whole client area.
constexpr CaptionLayout kButtonLayout{DT_CENTER, true};
constexpr CaptionLayout kMarkLayout{DT_LEFT, true};
constexpr CaptionLayout kLabelLayout{DT_LEFT, false};

}  // namespace

// ---- Every control ----

ControlWindow::ControlWindow(ControlOwner& owner, HWND window) : owner_(owner), window_(window) {
    if (!window_) return;
    // The system's control classes leave the user data to the program.
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    original_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindow::subclassProc)));
}

ControlWindow::~ControlWindow() {
    // The form's window normally took this one with it already.
    if (!window_) return;
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

LRESULT CALLBACK ControlWindow::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ControlWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->message(message, wParam, lParam);
}

LRESULT ControlWindow::message(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = window_;
    const WNDPROC original = original_;
    switch (message) {
        case WM_KEYDOWN:
            keyPressedOrLeft();
            if (wParam == VK_TAB) {
                owner_.moveFocus(window, ::GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            if (wParam == VK_RETURN && enterPressed()) {
                // The button's, not the form's: the form hears only a key.
                owner_.keyPressed(0);
                return 0;
            }
            // Before the control sees it: an EDIT takes Escape for itself, a
            // button the arrows. A key the form used goes no further.
            if (owner_.keyPressed(wParam)) return 0;
            break;
        case WM_SYSKEYDOWN:
            owner_.keyPressed(wParam);
            break;
        case WM_CHAR:
            // Tab, Enter and Escape did their work as keys; as characters
            // an EDIT would only sound the bell.
            if (wParam == L'\t' || wParam == L'\r' || wParam == 0x1B) return 0;
            if (wParam == 0x01 && selectedAll()) return 0;
            if (wParam >= 0x20 && wParam != 0x7F && refusesCharacter(static_cast<wchar_t>(wParam))) return 0;
            break;
        case WM_SETFOCUS:
            owner_.focusChanged(window, true);
            break;
        case WM_KILLFOCUS:
            keyPressedOrLeft();
            owner_.focusChanged(window, false);
            break;
        case WM_PASTE:
            if (pasted()) return 0;
            break;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            return ::CallWindowProcW(original, window, message, wParam, lParam);
        default:
            break;
    }
    const LRESULT result = ::CallWindowProcW(original, window, message, wParam, lParam);
    if (message == WM_KEYUP) keyReleased();
    return result;
}

void ControlWindow::showWindow(bool visible) {
    const bool changed = visible_ != visible;
    visible_ = visible;
    if (!window_) return;
    if (!visible) {
        owner_.releaseFocus(window_);
        owner_.hideNote(window_);
    }
    ::ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
    // A caption shown or hidden can change the font of its whole kind.
    if (changed && fitted_) owner_.fitKind(*this);
}

void ControlWindow::enableWindow(bool enabled) {
    enabled_ = enabled;
    if (!window_) return;
    if (!enabled) owner_.releaseFocus(window_);
    ::EnableWindow(window_, enabled ? TRUE : FALSE);
}

void ControlWindow::setWindowText(const std::string& text) {
    if (window_) ::SetWindowTextW(window_, wideFromUtf8(text).c_str());
}

void ControlWindow::setCaptionText(const std::string& caption, SIZE inset, const CaptionLayout& layout) {
    if (!window_) return;
    fitted_ = true;
    fittedCaption_ = wideFromUtf8(caption);
    fittedInset_ = inset;
    fittedLayout_ = layout;
    fitCaption();
}

SIZE ControlWindow::captionRoom() const {
    const int dpi = owner_.dotsPerInch();
    RECT client;
    ::GetClientRect(window_, &client);
    return SIZE{std::max<LONG>(1, client.right - scaledPixels(fittedInset_.cx, dpi)),
                std::max<LONG>(1, client.bottom - scaledPixels(fittedInset_.cy, dpi))};
}

void ControlWindow::fitCaption() {
    fittedHeight_ = owner_.captionHeight(fittedCaption_, captionRoom(), fittedLayout_);
    // A shown caption takes the font of its kind, and its lines with it.
    owner_.fitKind(*this);
    // A hidden one shows its caption as set until it is shown (its lines
    // are broken then, for the font its kind has then).
    if (!showsFittedCaption()) showCaptionText();
}

void ControlWindow::showCaptionText() {
    if (!window_) return;
    std::wstring text = fittedCaption_;
    if (fittedLayout_.breakLines && showsFittedCaption()) {
        const HFONT font =
            captionFont_ ? captionFont_ : reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0));
        text = owner_.captionLines(fittedCaption_, captionRoom().cx, font);
    }
    if (text == shownText_) return;
    shownText_ = text;
    ::SetWindowTextW(window_, text.c_str());
}

void ControlWindow::showCaptionFont(HFONT font) {
    if (!window_) return;
    if (font != captionFont_) {
        captionFont_ = font;
        ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    showCaptionText();
}

void ControlWindow::densityChanged(HFONT font) {
    if (!window_) return;
    if (fitted_) {
        captionFont_ = nullptr;  // the fonts of the old density are gone
        fitCaption();
    } else {
        ::SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

std::string ControlWindow::windowText() const {
    if (!window_) return std::string();
    const int length = ::GetWindowTextLengthW(window_);
    if (length <= 0) return std::string();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(window_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return utf8FromWide(text);
}

std::wstring captionLines(const std::wstring& caption, int width,
                          const std::function<int(const std::wstring&)>& widthOf) {
    std::wstring lines;
    std::size_t paragraphStart = 0;
    for (;;) {
        std::size_t paragraphEnd = caption.find_first_of(L"\r\n", paragraphStart);
        if (paragraphEnd == std::wstring::npos) paragraphEnd = caption.size();
        std::wstring line;
        std::size_t at = paragraphStart;  // where the spaces before the next word start
        while (at < paragraphEnd) {
            const std::size_t wordStart = caption.find_first_not_of(L' ', at);
            if (wordStart >= paragraphEnd) break;  // (spaces at the end stay off)
            std::size_t wordEnd = caption.find(L' ', wordStart);
            if (wordEnd > paragraphEnd) wordEnd = paragraphEnd;
            // The word with the spaces before it (the first also with those
            // the paragraph starts with).
            std::wstring longer = line + caption.substr(at, wordEnd - at);
            if (line.empty() || widthOf(longer) <= width) {
                line = std::move(longer);
            } else {
                lines += line + L"\r\n";
                line = caption.substr(wordStart, wordEnd - wordStart);
            }
            at = wordEnd;
        }
        lines += line;
        if (paragraphEnd == caption.size()) break;
        paragraphStart = paragraphEnd + 1;
        if (caption[paragraphEnd] == L'\r' && paragraphStart < caption.size() && caption[paragraphStart] == L'\n')
            ++paragraphStart;
        lines += L"\r\n";
    }
    return lines;
}

HWND controlWindow(const Control& control) {
    const auto* native = dynamic_cast<const ControlWindow*>(&control);
    return native ? native->window() : nullptr;
}

// ---- Background colours ----

Background::Background(Colour colour) : colour_(colour & 0xFFFFFFu), brush_(::CreateSolidBrush(colour_)) {}

Background::~Background() {
    if (brush_) ::DeleteObject(brush_);
}

void Background::set(Colour colour) {
    colour &= 0xFFFFFFu;
    if (colour == colour_ && brush_) return;
    if (brush_) ::DeleteObject(brush_);
    colour_ = colour;
    brush_ = ::CreateSolidBrush(colour_);
}

HBRUSH Background::paint(HDC dc) const {
    // Red + 256 green + 65536 blue is a COLORREF as it stands.
    ::SetBkColor(dc, colour_);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    return brush_;
}

// ---- Button ----

void NativeButton::setCaption(const std::string& caption) {
    caption_ = caption;
    setCaptionText(caption, kButtonInset, kButtonLayout);
}

void NativeButton::notified(WORD code) {
    if (code == BN_CLICKED && usable()) owner_.gate().run(click_);
}

bool NativeButton::enterPressed() {
    if (usable()) owner_.gate().run(click_);
    return true;
}

// ---- Label ----

void NativeLabel::setCaption(const std::string& caption) {
    caption_ = caption;
    setCaptionText(caption, kNoInset, kLabelLayout);
}

void NativeLabel::setBackground(Colour colour) {
    background_.set(colour);
    if (window()) ::InvalidateRect(window(), nullptr, TRUE);
}

// ---- Text field ----

NativeTextField::NativeTextField(ControlOwner& owner, HWND window)
    : NativeControl(owner, window), seen_(windowText()) {
    // The narrow fields (25 pixels for three digits) need their width for
    // the text.
    if (window) ::SendMessageW(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
}

void NativeTextField::setText(const std::string& text) {
    if (text == windowText()) return;
    // The control reports the change (EN_CHANGE) before this returns.
    programSets_ = true;
    setWindowText(text);
    programSets_ = false;
}

void NativeTextField::takeFocus() {
    if (!usable() || !window()) return;
    ::SetFocus(window());
    // Selected from its end back to its start, so that the start shows.
    if (readOnly()) {
        ::SendMessageW(window(), EM_SETSEL, 0, 0);
    } else {
        // (The caret goes to the second position given.)
        const int length = ::GetWindowTextLengthW(window());
        ::SendMessageW(window(), EM_SETSEL, static_cast<WPARAM>(length > 0 ? length : 0), 0);
    }
}

void NativeTextField::notified(WORD code) {
    if (code != EN_CHANGE) return;
    std::string now = windowText();
    if (now == seen_) return;
    if (!programSets_) {
        // More than one character put in at once is a paste: the field
        // keeps what fits of it (pasteInto).
        const TextEdit edit = textEditBetween(seen_, now);
        if (utf8Length(edit.inserted) > 1) {
            const PasteOutcome outcome = pasteInto(kind_, maxLength_, seen_, edit.from, edit.to, edit.inserted);
            // (A note stands; one that says nothing takes none away.)
            if (!outcome.note.empty()) showNote(outcome.note);
            if (outcome.text && *outcome.text != now) {
                // The control tells of the new text at once; that notice
                // takes it and runs the change handler.
                programSets_ = true;
                setWindowText(*outcome.text);
                programSets_ = false;
                const std::size_t caret = wideFromUtf8(outcome.text->substr(0, outcome.caret)).size();
                if (window()) ::SendMessageW(window(), EM_SETSEL, caret, caret);
                return;
            }
        }
    }
    if (!programSets_ && !textEditAllowed(kind_, seen_, now)) {
        // Back to the text before the edit, the caret where the edit began.
        const std::wstring before = wideFromUtf8(seen_);
        const std::wstring after = wideFromUtf8(now);
        std::size_t caret = 0;
        while (caret < before.size() && caret < after.size() && before[caret] == after[caret]) ++caret;
        programSets_ = true;
        setWindowText(seen_);
        programSets_ = false;
        if (window()) ::SendMessageW(window(), EM_SETSEL, caret, caret);
        return;
    }
    seen_ = std::move(now);
    owner_.gate().run(change_);
}

void NativeTextField::keyReleased() { owner_.gate().run(keyUp_); }

bool NativeTextField::pasted() {
    const HWND field = window();
    if (!field || readOnly() || !usable()) return false;
    // The clipboard's text up to its first line break: a field holds one line.
    std::wstring clip;
    if (::IsClipboardFormatAvailable(CF_UNICODETEXT) && ::OpenClipboard(field)) {
        if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
                clip = text;
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
    }
    clip = clip.substr(0, clip.find_first_of(L"\r\n"));
    if (clip.empty()) return true;
    DWORD start = 0, end = 0;
    ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring before = wideFromUtf8(windowText());
    if (start > end || end > before.size()) start = end = static_cast<DWORD>(before.size());
    const std::string was = utf8FromWide(before);
    const std::size_t from = utf8FromWide(before.substr(0, start)).size();
    const std::size_t to = utf8FromWide(before.substr(0, end)).size();
    const PasteOutcome outcome = pasteInto(kind_, maxLength_, was, from, to, utf8FromWide(clip));
    if (outcome.text) {
        // What is kept goes in as the user's edit, in place of the
        // selection (it fits the limit): one change, which can be undone.
        const std::wstring kept = wideFromUtf8(outcome.text->substr(from, outcome.caret - from));
        ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
    }
    // After the change: the field's check of the kept text finds nothing
    // to say and must not be what the user sees last.
    if (outcome.note.empty()) {
        owner_.hideNote(field);
    } else {
        showNote(outcome.note);
    }
    return true;
}

bool NativeTextField::selectedAll() {
    if (!window()) return false;
    ::SendMessageW(window(), EM_SETSEL, 0, -1);
    return true;
}

void NativeTextField::keyPressedOrLeft() {
    if (window()) owner_.hideNote(window());
}

void NativeTextField::showNote(const std::string& note) {
    if (window() && usable()) owner_.showNote(window(), wideFromUtf8(note));
}

bool NativeTextField::refusesCharacter(wchar_t character) {
    if (kind_ == TextKind::Any || !window()) return false;
    DWORD start = 0, end = 0;
    ::SendMessageW(window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring before = wideFromUtf8(windowText());
    if (start > end || end > before.size()) return false;
    const std::wstring after = before.substr(0, start) + character + before.substr(end);
    return !textEditAllowed(kind_, utf8FromWide(before), utf8FromWide(after));
}

void NativeTextField::setMaxLength(int characters) {
    maxLength_ = characters;
    // 0 lifts the limit.
    if (window()) ::SendMessageW(window(), EM_LIMITTEXT, static_cast<WPARAM>(characters > 0 ? characters : 0), 0);
}

void NativeTextField::setReadOnly(bool readOnly) {
    if (window()) ::SendMessageW(window(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

bool NativeTextField::readOnly() const {
    return window() && (::GetWindowLongPtrW(window(), GWL_STYLE) & ES_READONLY) != 0;
}

// ---- Check box ----

void NativeCheckBox::setCaption(const std::string& caption) {
    caption_ = caption;
    setCaptionText(caption, kMarkInset, kMarkLayout);
}

void NativeCheckBox::setBackground(Colour colour) {
    background_.set(colour);
    if (window()) ::InvalidateRect(window(), nullptr, TRUE);
}

void NativeCheckBox::setValue(int value) {
    if (window()) ::SendMessageW(window(), BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

int NativeCheckBox::value() const {
    return window() && ::SendMessageW(window(), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void NativeCheckBox::notified(WORD code) {
    // A plain check box (not an automatic one): the mark changes here, only
    // for a click that counts.
    if (code != BN_CLICKED || !usable() || !owner_.gate().open()) return;
    setValue(value() == 1 ? 0 : 1);
    owner_.gate().run(click_);
}

// ---- Option button ----

void OptionGroup::select(const NativeOptionButton& chosen) {
    for (NativeOptionButton* button : buttons_) button->mark(button == &chosen);
    keepTabStops();
}

void OptionGroup::keepTabStops() {
    bool any = false;
    for (const NativeOptionButton* button : buttons_) any = any || button->selected();
    for (const NativeOptionButton* button : buttons_) {
        const HWND window = button->window();
        if (!window) continue;
        LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        style = (!any || button->selected()) ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        ::SetWindowLongPtrW(window, GWL_STYLE, style);
    }
}

NativeOptionButton::NativeOptionButton(ControlOwner& owner, HWND window, OptionGroup& group)
    : NativeControl(owner, window), group_(group) {
    group_.add(*this);
}

void NativeOptionButton::setCaption(const std::string& caption) {
    caption_ = caption;
    setCaptionText(caption, kMarkInset, kMarkLayout);
}

void NativeOptionButton::setBackground(Colour colour) {
    background_.set(colour);
    if (window()) ::InvalidateRect(window(), nullptr, TRUE);
}

void NativeOptionButton::mark(bool selected) {
    if (window()) ::SendMessageW(window(), BM_SETCHECK, selected ? BST_CHECKED : BST_UNCHECKED, 0);
}

void NativeOptionButton::setSelected(bool selected) {
    if (selected) {
        group_.select(*this);
    } else {
        mark(false);
        group_.keepTabStops();
    }
}

bool NativeOptionButton::selected() const {
    return window() && ::SendMessageW(window(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void NativeOptionButton::notified(WORD code) {
    // An option button reports the second click of a double click as a
    // double click: it is a click all the same.
    if ((code != BN_CLICKED && code != BN_DOUBLECLICKED) || !usable() || !owner_.gate().open()) return;
    group_.select(*this);
    owner_.gate().run(click_);
}

// ---- List box ----

void NativeListBox::setEntries(const std::vector<std::string>& entries) {
    entries_ = entries;
    const HWND list = window();
    if (!list) return;
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries_) {
        const std::wstring line = wideFromUtf8(entry);
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

int NativeListBox::selectedIndex() const {
    if (!window()) return -1;
    const LRESULT index = ::SendMessageW(window(), LB_GETCURSEL, 0, 0);
    return index == LB_ERR ? -1 : static_cast<int>(index);
}

void NativeListBox::setSelectedIndex(int index) {
    if (!window()) return;
    const bool valid = index >= 0 && index < static_cast<int>(entries_.size());
    // Selecting also scrolls the entry into view; no notification comes.
    ::SendMessageW(window(), LB_SETCURSEL, valid ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1), 0);
}

void NativeListBox::notified(WORD code) {
    if (code == LBN_SELCHANGE && usable() && selectedIndex() >= 0) owner_.gate().run(click_);
}

}  // namespace plorvane::win32
