/*
 * Implements the headless dialog form and its controls, which are driven by direct calls in place
 * of real input. The form creates every control and owns it in controls_. Each control reports to
 * its stored handlers. Text fields share the form's focused_ slot, and option buttons share its
 * options_ list, so selecting one option clears the others. Menu items form a tree under the
 * form's bar_. A click or access key reaches an item only while that item and each ancestor below
 * the bar are visible and enabled.
 */
#include "platform/headless/headless_dialog.h"

#include <algorithm>

#include "platform/utf8_text.h"

namespace plorvane {

// A click on an unusable button returns false. A usable button counts the click as handled even
// when it has no handler.
bool HeadlessButton::click() {
    if (!usable()) return false;
    if (click_) click_();
    return true;
}

void HeadlessTextField::setText(const std::string& text) {
    // Setting the same text again fires no change handler.
    if (text == text_) return;
    text_ = text;
    changed();
}

void HeadlessTextField::changed() {
    if (change_) change_();
}

// Types as if over a fully selected text. The first accepted key replaces the whole text, and
// later keys append while the text is under maxLength_ characters (0 means no limit). For example,
// "abc" typed over with "de", where every key is allowed, becomes "d" and then "de".
bool HeadlessTextField::typeOver(const std::string& keys) {
    if (!usable() || readOnly_) return false;
    bool selectionReplaced = false;
    for (std::size_t at = 0; at < keys.size();) {
        // One key types one character (a byte that starts none, alone).
        const std::size_t n = std::max<std::size_t>(1, utf8SequenceAt(keys, at));
        const std::string key = keys.substr(at, n);
        at += n;
        const std::string before = text_;
        std::string typed = text_;
        // Until a key is accepted, the selection still covers everything, so after a refused first
        // key the next key again tries to replace the whole text.
        if (!selectionReplaced) {
            typed = key;
        } else if (maxLength_ == 0 || static_cast<int>(utf8Length(text_)) < maxLength_) {
            typed += key;
        }
        // A refused key leaves the text, and its selection, as they were.
        if (textEditAllowed(kind_, before, typed)) {
            text_ = typed;
            selectionReplaced = true;
        }
        if (text_ != before) changed();
        if (keyUp_) keyUp_();
    }
    return true;
}

bool HeadlessTextField::pasteOver(const std::string& text) {
    if (!usable() || readOnly_) return false;
    // Pastes over the whole text, from 0 to its end. The outcome's note is stored even when the
    // text is refused or stays the same.
    const PasteOutcome outcome = pasteInto(kind_, maxLength_, text_, 0, text_.size(), text);
    note_ = outcome.note;
    if (outcome.text && *outcome.text != text_) {
        text_ = *outcome.text;
        changed();
    }
    if (keyUp_) keyUp_();
    return true;
}

void HeadlessTextField::takeFocus() {
    // Focus goes into the form's focused_ slot, which addTextField sets. A field without that slot
    // never takes focus.
    if (usable() && focus_ != nullptr) *focus_ = this;
}

bool HeadlessTextField::clearByKey() {
    if (!usable() || readOnly_) return false;
    if (!text_.empty()) {
        text_.clear();
        changed();
    }
    if (keyUp_) keyUp_();
    return true;
}

bool HeadlessCheckBox::click() {
    if (!usable()) return false;
    // Toggles between 1 and 0; any other value, such as 2, becomes 1.
    value_ = value_ == 1 ? 0 : 1;
    if (click_) click_();
    return true;
}

void HeadlessOptionButton::setSelected(bool selected) {
    // Selecting this option clears every other option of the same form without firing their
    // handlers. Deselecting changes only this option.
    if (selected) {
        for (HeadlessOptionButton* other : form_.options_) {
            if (other != this) other->selected_ = false;
        }
    }
    selected_ = selected;
}

bool HeadlessOptionButton::click() {
    if (!usable()) return false;
    setSelected(true);
    if (click_) click_();
    return true;
}

void HeadlessListBox::setEntries(const std::vector<std::string>& entries) {
    entries_ = entries;
    // New entries always drop the selection.
    selected_ = -1;
}

void HeadlessListBox::setSelectedIndex(int index) {
    selected_ = (index >= 0 && index < static_cast<int>(entries_.size())) ? index : -1;
}

bool HeadlessListBox::clickEntry(int index) {
    // An unusable list or an out-of-range index refuses the click and keeps the current selection.
    if (!usable() || index < 0 || index >= static_cast<int>(entries_.size())) return false;
    selected_ = index;
    if (click_) click_();
    return true;
}

MenuItem& HeadlessMenuItem::addItem(const std::string& caption) {
    items_.push_back(std::make_unique<HeadlessMenuItem>(caption, this));
    return *items_.back();
}

bool HeadlessMenuItem::reachable() const {
    // Walks up to the bar, which has no parent and is not checked itself. Every item on the way
    // must be visible and enabled.
    for (const HeadlessMenuItem* m = this; m != nullptr && m->parent_ != nullptr; m = m->parent_) {
        if (!m->visible_ || !m->enabled_) return false;
    }
    return true;
}

bool HeadlessMenuItem::click() {
    if (!reachable()) return false;
    if (click_) click_();
    return true;
}

HeadlessMenuItem* HeadlessMenuItem::find(const std::string& caption) const {
    for (const auto& item : items_) {
        if (item->caption_ == caption) return item.get();
    }
    return nullptr;
}

HeadlessDialogForm::HeadlessDialogForm(HeadlessPlatform& platform, int width, int height, int dpi)
    : platform_(platform), form_(platform.createFormOfSize(width, height)), dpi_(dpi) {}

void HeadlessDialogForm::moveToMonitor(int width, int height, int dpi) {
    // The form is resized every time, but the resize handler fires only when the size or density
    // changed and the form is still open.
    const bool changed = width != form_->width() || height != form_->height() || dpi != dpi_;
    dpi_ = dpi;
    form_->resize(width, height);
    if (changed && resized_ && !form_->closed()) resized_();
}

HeadlessDialogForm::~HeadlessDialogForm() {
    // Clears the platform's pointer only when it still names this form, so a later dialog stays
    // registered.
    if (platform_.lastDialog_ == this) platform_.lastDialog_ = nullptr;
}

template <class T, class... Args>
static T& keep(std::vector<std::unique_ptr<Control>>& controls, Args&&... args) {
    auto control = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *control;
    controls.push_back(std::move(control));
    return ref;
}

Button& HeadlessDialogForm::addButton(const TwipRect& place) {
    return keep<HeadlessButton>(controls_, place);
}
Label& HeadlessDialogForm::addLabel(const TwipRect& place) { return keep<HeadlessLabel>(controls_, place); }
TextField& HeadlessDialogForm::addTextField(const TwipRect& place) {
    HeadlessTextField& field = keep<HeadlessTextField>(controls_, place);
    field.focus_ = &focused_;
    return field;
}
CheckBox& HeadlessDialogForm::addCheckBox(const TwipRect& place) {
    return keep<HeadlessCheckBox>(controls_, place);
}
OptionButton& HeadlessDialogForm::addOptionButton(const TwipRect& place) {
    HeadlessOptionButton& b = keep<HeadlessOptionButton>(controls_, place, *this);
    options_.push_back(&b);
    return b;
}
ListBox& HeadlessDialogForm::addListBox(const TwipRect& place) {
    return keep<HeadlessListBox>(controls_, place);
}
MenuItem& HeadlessDialogForm::addMenu(const std::string& caption) { return bar_.addItem(caption); }

bool HeadlessDialogForm::pressKey(Key key) {
    // Returns false without a key handler or once the form is closed; otherwise returns the
    // handler's answer.
    return key_ && !form_->closed() && key_(key);
}

const Control* HeadlessDialogForm::focusedControl() const {
    // A hidden or disabled focused field counts as no focus at all.
    return focused_ != nullptr && focused_->visible() && focused_->enabled() ? focused_ : nullptr;
}

void HeadlessDialogForm::pressMouse(const FormMousePress& press) {
    if (mouse_ && !form_->closed()) mouse_(press);
}

HeadlessMenuItem* HeadlessDialogForm::menu(const std::vector<std::string>& path) const {
    // Follows the captions down from the bar, taking the first item of each caption. An empty path
    // gives the bar itself.
    const HeadlessMenuItem* at = &bar_;
    for (const std::string& caption : path) {
        at = at->find(caption);
        if (at == nullptr) return nullptr;
    }
    return const_cast<HeadlessMenuItem*>(at);
}

bool HeadlessDialogForm::pressAccessKeys(const std::string& keys) {
    // Only the ASCII letters A to Z are folded to lower case.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const HeadlessMenuItem* open = &bar_;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        HeadlessMenuItem* found = nullptr;
        for (const auto& item : open->items()) {
            if (!item->reachable() || lower(item->accessKey()) != lower(keys[i])) continue;
            // Two reachable items with the same access key make the press ambiguous, and it fails.
            if (found != nullptr) return false;
            found = item.get();
        }
        if (found == nullptr) return false;
        // A leaf may only be the last key. With keys "fx", if "f" already reaches an item without
        // children, the press fails and nothing is clicked.
        if (found->items().empty()) return i + 1 == keys.size() && found->click();
        open = found;
    }
    return false;  // a menu left open
}

std::vector<std::string> HeadlessDialogForm::visibleMenus() const {
    std::vector<std::string> captions;
    for (const auto& item : bar_.items()) {
        if (item->visible()) captions.push_back(item->caption());
    }
    return captions;
}

HeadlessButton* HeadlessDialogForm::button(const std::string& caption) const {
    for (const auto& c : controls_) {
        // Returns the first button with that caption, in the order the controls were created.
        auto* b = dynamic_cast<HeadlessButton*>(c.get());
        if (b != nullptr && b->caption() == caption) return b;
    }
    return nullptr;
}

HeadlessTextField* HeadlessDialogForm::textField(int left, int top) const {
    for (const auto& c : controls_) {
        auto* t = dynamic_cast<HeadlessTextField*>(c.get());
        // Fields are found by the top-left corner of their place, in twips.
        if (t != nullptr && t->place().left == left && t->place().top == top) return t;
    }
    return nullptr;
}

}  // namespace plorvane
