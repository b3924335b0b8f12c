#pragma once
// The dialog form and its controls with no display: plain objects that a
// test clicks, types into and reads back as a user would, on the virtual
// clock of the headless platform.

#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/headless/headless_platform.h"

namespace plorvane {

// What every headless control has: its place, visibility and enabled flag.
template <class Interface>
class HeadlessControl : public Interface {
public:
    explicit HeadlessControl(const TwipRect& place) : place_(place) {}
    void setVisible(bool visible) override { visible_ = visible; }
    bool visible() const override { return visible_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }
    const TwipRect& place() const { return place_; }
    // A user can reach the control: shown and enabled.
    bool usable() const { return visible_ && enabled_; }

private:
    TwipRect place_;
    bool visible_ = true;
    bool enabled_ = true;
};

class HeadlessButton final : public HeadlessControl<Button> {
public:
    using HeadlessControl::HeadlessControl;
    void setCaption(const std::string& caption) override { caption_ = caption; }
    std::string caption() const override { return caption_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    // A click by the user; false (and nothing happens) when the button is
    // hidden or disabled.
    bool click();

private:
    std::string caption_;
    ClickHandler click_;
};

class HeadlessLabel final : public HeadlessControl<Label> {
public:
    using HeadlessControl::HeadlessControl;
    void setCaption(const std::string& caption) override { caption_ = caption; }
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override { background_ = colour; }
    Colour background() const override { return background_; }

private:
    std::string caption_;
    Colour background_ = 0xFFFFFF;
};

class HeadlessTextField final : public HeadlessControl<TextField> {
public:
    using HeadlessControl::HeadlessControl;
    void setText(const std::string& text) override;
    std::string text() const override { return text_; }
    void setMaxLength(int characters) override { maxLength_ = characters; }
    int maxLength() const override { return maxLength_; }
    void setReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    bool readOnly() const override { return readOnly_; }
    void setTextKind(TextKind kind) override { kind_ = kind; }
    TextKind textKind() const override { return kind_; }
    void setChangeHandler(ClickHandler handler) override { change_ = std::move(handler); }
    void setKeyUpHandler(ClickHandler handler) override { keyUp_ = std::move(handler); }
    void takeFocus() override;

    // The user selects the whole text and types `keys` (UTF-8), one key, one
    // character, at a time:
    // each key that fits replaces the selection or is appended (the first
    // key replaces all the text), runs the change handler, then the key-up
    // handler; a key past the length limit, or one the field's kind does not
    // let through, changes nothing but is still released. False when the
    // field is hidden, disabled or read-only.
    bool typeOver(const std::string& keys);
    // The user deletes all the text with one key (a change, then key-up).
    bool clearByKey();
    // The user selects the whole text and pastes `text` (pasteInto): what
    // fits replaces it, as one change, then the key-up of the paste key.
    // False when the field cannot be typed into.
    bool pasteOver(const std::string& text);
    // What the field says beside it of the last paste; empty when all of
    // it went in.
    const std::string& note() const { return note_; }

private:
    friend class HeadlessDialogForm;
    void changed();
    const Control** focus_ = nullptr;  // where the form keeps the control with the keyboard
    std::string text_;
    std::string note_;
    int maxLength_ = 0;
    bool readOnly_ = false;
    TextKind kind_ = TextKind::Any;
    ClickHandler change_;
    ClickHandler keyUp_;
};

class HeadlessCheckBox final : public HeadlessControl<CheckBox> {
public:
    using HeadlessControl::HeadlessControl;
    void setCaption(const std::string& caption) override { caption_ = caption; }
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override { background_ = colour; }
    Colour background() const override { return background_; }
    void setValue(int value) override { value_ = value; }
    int value() const override { return value_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    bool click();

private:
    std::string caption_;
    Colour background_ = 0xFFFFFF;
    int value_ = 0;
    ClickHandler click_;
};

class HeadlessDialogForm;

class HeadlessOptionButton final : public HeadlessControl<OptionButton> {
public:
    HeadlessOptionButton(const TwipRect& place, HeadlessDialogForm& form)
        : HeadlessControl(place), form_(form) {}
    void setCaption(const std::string& caption) override { caption_ = caption; }
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override { background_ = colour; }
    Colour background() const override { return background_; }
    void setSelected(bool selected) override;
    bool selected() const override { return selected_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    bool click();

private:
    friend class HeadlessDialogForm;
    HeadlessDialogForm& form_;
    std::string caption_;
    Colour background_ = 0xFFFFFF;
    bool selected_ = false;
    ClickHandler click_;
};

class HeadlessListBox final : public HeadlessControl<ListBox> {
public:
    using HeadlessControl::HeadlessControl;
    void setEntries(const std::vector<std::string>& entries) override;
    const std::vector<std::string>& entries() const override { return entries_; }
    int selectedIndex() const override { return selected_; }
    void setSelectedIndex(int index) override;
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }
    // A click on entry `index`; false when there is no such entry or the
    // list cannot be reached.
    bool clickEntry(int index);

private:
    std::vector<std::string> entries_;
    int selected_ = -1;
    ClickHandler click_;
};

class HeadlessMenuItem final : public MenuItem {
public:
    explicit HeadlessMenuItem(std::string caption, HeadlessMenuItem* parent = nullptr)
        : caption_(std::move(caption)), parent_(parent) {}
    MenuItem& addItem(const std::string& caption) override;
    void setCaption(const std::string& caption) override { caption_ = caption; }
    std::string caption() const override { return caption_; }
    void setAccessKey(char key) override { accessKey_ = key; }
    char accessKey() const override { return accessKey_; }
    void setChecked(bool checked) override { checked_ = checked; }
    bool checked() const override { return checked_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool enabled() const override { return enabled_; }
    void setVisible(bool visible) override { visible_ = visible; }
    bool visible() const override { return visible_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }

    // A click by the user: only when the entry and every menu above it are
    // visible and enabled; false otherwise.
    bool click();
    // The child with this caption; null when there is none.
    HeadlessMenuItem* find(const std::string& caption) const;
    const std::vector<std::unique_ptr<HeadlessMenuItem>>& items() const { return items_; }
    // Visible and enabled here and in every menu above.
    bool reachable() const;

private:
    std::string caption_;
    HeadlessMenuItem* parent_;
    char accessKey_ = 0;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    ClickHandler click_;
    std::vector<std::unique_ptr<HeadlessMenuItem>> items_;
};

class HeadlessDialogForm final : public DialogForm {
public:
    HeadlessDialogForm(HeadlessPlatform& platform, int width, int height, int dpi = kStandardDpi);
    ~HeadlessDialogForm() override;

    // FormWindow, as the headless full-screen form does it.
    int width() const override { return form_->width(); }
    int height() const override { return form_->height(); }
    void setSurface(const Surface* surface) override { form_->setSurface(surface); }
    void refresh() override { form_->refresh(); }
    void setInputHandler(InputHandler handler) override { form_->setInputHandler(std::move(handler)); }
    void show() override { form_->show(); }
    void close() override { form_->close(); }
    std::unique_ptr<PictureWindow> createPictureWindow() override { return form_->createPictureWindow(); }
    void setCloseRequestHandler(std::function<void()> handler) override {
        form_->setCloseRequestHandler(std::move(handler));
    }
    void setHostGoneHandler(std::function<void()> handler) override {
        form_->setHostGoneHandler(std::move(handler));
    }
    void setResizeHandler(std::function<void()> handler) override { resized_ = std::move(handler); }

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

    // Scripted events. A key: whether the form used it.
    bool pressKey(Key key);
    void pressMouse(const FormMousePress& press);
    void requestClose() { form_->requestClose(); }
    // The form moved to a monitor of another density (or the monitor
    // changed): its drawing area is now `width` x `height` and its controls
    // are at `dpi`. As the Windows form does, the resize handler runs when
    // the size or the density changed.
    void moveToMonitor(int width, int height, int dpi);

    // The plain form underneath: shown, closed, surface, picture windows.
    HeadlessForm& form() { return *form_; }
    const HeadlessForm& form() const { return *form_; }
    // Every control made on the form, oldest first.
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // The menu bar; a menu path by captions ("Options", "Color mode",
    // "Basic color (15 colors)"); null when there is no such item.
    const HeadlessMenuItem& menuBar() const { return bar_; }
    HeadlessMenuItem* menu(const std::vector<std::string>& path) const;
    // Menus from the keyboard, as a user who reads the underlined letters:
    // the first key is Alt and that letter, which opens the one menu on the
    // bar that shows it; each next key chooses the entry of the open menu
    // that shows it (a submenu opens, an entry is clicked). Letters in
    // either case. False, and nothing clicked, when a key finds no entry
    // the user can reach, or more than one (the key would be ambiguous).
    bool pressAccessKeys(const std::string& keys);
    // The captions of the visible menus on the bar, in order.
    std::vector<std::string> visibleMenus() const;
    // Controls as a user finds them: a button by its caption, a text field
    // by its place (left and top in twips); null when there is none.
    HeadlessButton* button(const std::string& caption) const;
    HeadlessTextField* textField(int left, int top) const;
    // The control the form gave the keyboard to (takeFocus), while it is
    // shown and enabled; null otherwise.
    const Control* focusedControl() const;

private:
    friend class HeadlessOptionButton;
    HeadlessPlatform& platform_;
    std::unique_ptr<HeadlessForm> form_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<HeadlessOptionButton*> options_;
    HeadlessMenuItem bar_{""};
    std::function<bool(Key)> key_;
    std::function<void(const FormMousePress&)> mouse_;
    std::function<void()> resized_;
    int dpi_;
    const Control* focused_ = nullptr;
};

}  // namespace plorvane
