#pragma once
// Menus on the dialog's menu bar, made with CreateMenu and CreatePopupMenu.
// An entry that gets entries of its own gets a popup menu (a submenu). A
// hidden menu or entry is taken out of the menu that holds it, so that it
// takes no place there, and put back at its place when shown again. The
// check mark shows only the state the form set: a click does not toggle it.

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/ui/dialog_form_controls.h"

namespace plorvane::win32 {

class NativeMenuItem;

// What the menus need of their form.
class MenuOwner {
public:
    virtual ~MenuOwner() = default;
    virtual const EventGate& gate() const = 0;
    virtual HMENU menuBar() const = 0;
    // The menus on the bar, hidden ones included, in their order.
    virtual const std::vector<std::unique_ptr<NativeMenuItem>>& barMenus() const = 0;
    // A command id for a new entry, and the entry it calls.
    virtual UINT registerMenuItem(NativeMenuItem& item) = 0;
    // The bar's entries changed: it is drawn again.
    virtual void menuBarChanged() = 0;
};

class NativeMenuItem final : public MenuItem {
public:
    // On the bar when `parent` is null.
    NativeMenuItem(MenuOwner& owner, NativeMenuItem* parent, const std::string& caption);
    ~NativeMenuItem() override;
    NativeMenuItem(const NativeMenuItem&) = delete;
    NativeMenuItem& operator=(const NativeMenuItem&) = delete;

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

    UINT id() const { return id_; }
    // The popup menu of a menu; null for an entry.
    HMENU popup() const { return popup_; }
    // WM_COMMAND with this entry's id: runs the handler when the entry and
    // every menu above it are shown and enabled.
    void clicked();
    // Inserts this item (shown) into the menu that holds it, at its place.
    void attach();

private:
    // The menu that holds this item: the parent's popup, or the bar.
    HMENU holder() const;
    const std::vector<std::unique_ptr<NativeMenuItem>>& siblings() const;
    // The item's place in its holder: the shown items before it.
    UINT place() const;
    bool reachable() const;
    // Writes caption, check mark, enabled state, id and submenu to the
    // system's copy of the item, when it is in its holder.
    void update();

    MenuOwner& owner_;
    NativeMenuItem* parent_;
    std::string caption_;
    char accessKey_ = 0;
    std::wstring text_;  // the caption as the system shows it: "&" before the access key
    UINT id_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    HMENU popup_ = nullptr;
    ClickHandler click_;
    std::vector<std::unique_ptr<NativeMenuItem>> items_;
};

}  // namespace plorvane::win32
