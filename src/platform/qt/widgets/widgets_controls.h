#pragma once
// The dialog's controls as Qt widgets: each class wraps one widget, carries
// its text, value and events, and decides nothing. The widgets belong to
// the form's drawing area (Qt deletes them with it); the wrappers belong to
// the form, which deletes its window (and so the widgets) before them: a
// wrapper never touches its widget on the way out.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/qt/widgets/event_gate.h"

class QButtonGroup;

namespace plorvane::qt {

QString toQString(const std::string& text);
std::string toStdString(const QString& text);
// Our packed colour (red + 256 green + 65536 blue) as a QColor.
QColor toQColor(Colour colour);

// What every control has: visibility and the enabled flag, kept apart from
// the widget's own, which also depend on the form being shown.
template <class Interface, class Widget>
class WidgetControl : public Interface {
public:
    WidgetControl(Widget* widget, const EventGate& gate) : widget_(widget), gate_(gate) {}
    void setVisible(bool visible) override {
        visible_ = visible;
        if (!visible) releaseFocus();
        widget_->setVisible(visible);
    }
    bool visible() const override { return visible_; }
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        if (!enabled) releaseFocus();
        widget_->setEnabled(enabled);
    }
    bool enabled() const override { return enabled_; }
    Widget* widget() const { return widget_; }

protected:
    // A control about to be hidden or disabled gives the keyboard to the
    // form (its drawing area), not to the next control, which a following
    // Enter would press: so typing goes nowhere unseen.
    void releaseFocus() {
        if (widget_->hasFocus() && widget_->parentWidget()) widget_->parentWidget()->setFocus(Qt::OtherFocusReason);
    }

    Widget* widget_;
    const EventGate& gate_;

private:
    bool visible_ = true;
    bool enabled_ = true;
};

// Whether every control is a native window of its own: on X11, so that it
// stays above the picture windows (native windows too). On Wayland the
// controls and the pictures are all drawn by Qt into the form's one window.
bool controlsAreWindows();

// The background colour of a label, check box or option button.
void setWidgetBackground(QWidget* widget, Colour colour);

class WidgetButton final : public WidgetControl<Button, QPushButton> {
public:
    WidgetButton(QWidget* parent, const EventGate& gate);
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }

private:
    std::string caption_;
    ClickHandler click_;
};

class WidgetLabel final : public WidgetControl<Label, QLabel> {
public:
    WidgetLabel(QWidget* parent, const EventGate& gate);
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override;
    Colour background() const override { return background_; }

private:
    std::string caption_;
    Colour background_ = 0xFFFFFF;
};

// The character limit and the kind of text are kept by a validator rather
// than by QLineEdit's own maximum length, which would also cut text set by
// the program.
class WidgetTextField final : public WidgetControl<TextField, QLineEdit> {
public:
    WidgetTextField(QWidget* parent, const EventGate& gate);
    void setText(const std::string& text) override;
    std::string text() const override { return toStdString(widget_->text()); }
    void setMaxLength(int characters) override;
    int maxLength() const override { return maxLength_; }
    void setReadOnly(bool readOnly) override { widget_->setReadOnly(readOnly); }
    bool readOnly() const override { return widget_->isReadOnly(); }
    void setTextKind(TextKind kind) override;
    TextKind textKind() const override;
    void setChangeHandler(ClickHandler handler) override { change_ = std::move(handler); }
    void setKeyUpHandler(ClickHandler handler) override { keyUp_ = std::move(handler); }
    void takeFocus() override;
    void setVisible(bool visible) override;

private:
    class Limit;
    class KeyUpFilter;
    // A short note beside the field about the last paste (pasteInto); it
    // goes at the next key, or when the field loses the keyboard or goes.
    void showNote(const std::string& note);
    void hideNote();
    int maxLength_ = 0;
    Limit* limit_;
    QLabel* note_ = nullptr;
    ClickHandler change_;
    ClickHandler keyUp_;
};

class WidgetCheckBox final : public WidgetControl<CheckBox, QCheckBox> {
public:
    WidgetCheckBox(QWidget* parent, const EventGate& gate);
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override;
    Colour background() const override { return background_; }
    void setValue(int value) override;
    int value() const override { return widget_->isChecked() ? 1 : 0; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }

private:
    std::string caption_;
    Colour background_ = 0xFFFFFF;
    ClickHandler click_;
};

// Option buttons of one form share `group`, an exclusive button group.
class WidgetOptionButton final : public WidgetControl<OptionButton, QRadioButton> {
public:
    WidgetOptionButton(QWidget* parent, QButtonGroup& group, const EventGate& gate);
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setBackground(Colour colour) override;
    Colour background() const override { return background_; }
    void setSelected(bool selected) override;
    bool selected() const override { return widget_->isChecked(); }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }

private:
    // Tab reaches the selected button of the group, not the others (the
    // arrows then move between them); with none selected, every one.
    void tabToSelected();

    QButtonGroup& group_;
    std::string caption_;
    Colour background_ = 0xFFFFFF;
    ClickHandler click_;
};

// A click on an entry (on the button's release) or a move of the selection
// with the keys picks the entry and runs the click handler.
class WidgetListBox final : public WidgetControl<ListBox, QListWidget> {
public:
    WidgetListBox(QWidget* parent, const EventGate& gate);
    void setEntries(const std::vector<std::string>& entries) override;
    const std::vector<std::string>& entries() const override { return entries_; }
    int selectedIndex() const override;
    void setSelectedIndex(int index) override;
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }

private:
    std::vector<std::string> entries_;
    ClickHandler click_;
};

}  // namespace plorvane::qt
