#include "platform/qt/widgets/widgets_menu.h"

#include <QSignalBlocker>

#include "platform/qt/widgets/widgets_controls.h"

namespace plorvane::qt {

WidgetMenuItem::WidgetMenuItem(QAction* action, QWidget* owner, QMenu* menu, const std::string& caption,
                               const EventGate& gate)
    : action_(action), owner_(owner), menu_(menu), gate_(gate) {
    setCaption(caption);
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        // Qt toggles a checkable entry on its click; the mark shows what
        // the form set until the form sets another.
        showCheck();
        gate_.run(click_);
    });
}

MenuItem& WidgetMenuItem::addItem(const std::string& caption) {
    if (!menu_) {
        menu_ = new QMenu(owner_);
        menu_->setTitle(action_->text());
        action_->setMenu(menu_);
    }
    QAction* entry = menu_->addAction(QString());
    items_.push_back(std::make_unique<WidgetMenuItem>(entry, menu_, nullptr, caption, gate_));
    return *items_.back();
}

void WidgetMenuItem::setCaption(const std::string& caption) {
    caption_ = caption;
    action_->setSeparator(caption == "-");
    // Qt shows the letter after "&" underlined and takes it as the item's
    // mnemonic (Alt and the letter on the bar, the letter in an open menu).
    // A hidden item has none: the bar keeps the mnemonics of its hidden
    // menus, and two with one letter (the main page's and the editor's
    // "Options") take turns, so that every other Alt+O went to the hidden
    // one and opened nothing.
    const QString text = toQString(markAccessKey(caption, visible_ ? accessKey_ : 0));
    action_->setText(text);
    if (menu_) menu_->setTitle(text);
}

void WidgetMenuItem::setAccessKey(char key) {
    accessKey_ = key;
    setCaption(caption_);
}

void WidgetMenuItem::setChecked(bool checked) {
    checked_ = checked;
    showCheck();
}

void WidgetMenuItem::showCheck() {
    // Only a checked entry is checkable: an unchecked one shows no empty box.
    const QSignalBlocker quiet(action_);
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
}

void WidgetMenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    action_->setEnabled(enabled);
}

void WidgetMenuItem::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // A hidden menu on the bar takes no place there, nor its access key.
    setCaption(caption_);
    action_->setVisible(visible);
}

}  // namespace plorvane::qt
