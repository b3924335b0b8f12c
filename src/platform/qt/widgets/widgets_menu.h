#pragma once
// Menus on the dialog's menu bar: every menu and entry is a QAction; an
// entry that gets entries of its own gets a QMenu (a submenu). The check
// mark shows only the state the form set: a click does not toggle it.

#include <QAction>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/qt/widgets/event_gate.h"

namespace plorvane::qt {

class WidgetMenuItem final : public MenuItem {
public:
    // An entry or menu shown by `action` on `owner` (the menu bar or a
    // menu); `menu` is its submenu when it has one already, else null. A
    // caption of "-" makes a separator line.
    WidgetMenuItem(QAction* action, QWidget* owner, QMenu* menu, const std::string& caption, const EventGate& gate);

    MenuItem& addItem(const std::string& caption) override;
    void setCaption(const std::string& caption) override;
    std::string caption() const override { return caption_; }
    void setAccessKey(char key) override;
    char accessKey() const override { return accessKey_; }
    void setChecked(bool checked) override;
    bool checked() const override { return checked_; }
    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }
    void setClickHandler(ClickHandler handler) override { click_ = std::move(handler); }

private:
    void showCheck();

    QAction* action_;
    QWidget* owner_;
    QMenu* menu_;
    const EventGate& gate_;
    std::string caption_;
    char accessKey_ = 0;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    ClickHandler click_;
    std::vector<std::unique_ptr<WidgetMenuItem>> items_;
};

}  // namespace plorvane::qt
