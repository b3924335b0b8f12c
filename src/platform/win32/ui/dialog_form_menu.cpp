#include "platform/win32/ui/dialog_form_menu.h"

namespace plorvane::win32 {

NativeMenuItem::NativeMenuItem(MenuOwner& owner, NativeMenuItem* parent, const std::string& caption)
    : owner_(owner),
      parent_(parent),
      caption_(caption),
      text_(wideFromUtf8(markAccessKey(caption, 0))),
      id_(owner.registerMenuItem(*this)) {}

NativeMenuItem::~NativeMenuItem() {
    // A shown menu went with the menu that holds it (the bar goes with the
    // form's window); one taken out is this item's to destroy. Its shown
    // entries go with it, its hidden ones in their own destructors.
    if (popup_ && !visible_) ::DestroyMenu(popup_);
}

HMENU NativeMenuItem::holder() const { return parent_ ? parent_->popup_ : owner_.menuBar(); }

const std::vector<std::unique_ptr<NativeMenuItem>>& NativeMenuItem::siblings() const {
    return parent_ ? parent_->items_ : owner_.barMenus();
}

UINT NativeMenuItem::place() const {
    UINT shownBefore = 0;
    for (const auto& item : siblings()) {
        if (item.get() == this) break;
        if (item->visible_) ++shownBefore;
    }
    return shownBefore;
}

namespace {

// The system's description of an item. `text` must outlive its use.
MENUITEMINFOW describe(const std::string& caption, std::wstring& text, bool checked, bool enabled, UINT id,
                       HMENU popup) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    if (caption == "-") {
        info.fType = MFT_SEPARATOR;
    } else {
        info.fMask |= MIIM_STRING;
        info.fType = MFT_STRING;
        info.dwTypeData = text.data();
        info.cch = static_cast<UINT>(text.size());
    }
    info.fState = (checked ? MFS_CHECKED : MFS_UNCHECKED) | (enabled ? MFS_ENABLED : MFS_DISABLED);
    info.wID = id;
    info.hSubMenu = popup;
    return info;
}

}  // namespace

void NativeMenuItem::attach() {
    const HMENU menu = holder();
    if (!menu) return;
    const MENUITEMINFOW info = describe(caption_, text_, checked_, enabled_, id_, popup_);
    ::InsertMenuItemW(menu, place(), TRUE, &info);
    if (!parent_) owner_.menuBarChanged();
}

void NativeMenuItem::update() {
    const HMENU menu = holder();
    if (!visible_ || !menu) return;
    const MENUITEMINFOW info = describe(caption_, text_, checked_, enabled_, id_, popup_);
    ::SetMenuItemInfoW(menu, place(), TRUE, &info);
    if (!parent_) owner_.menuBarChanged();
}

MenuItem& NativeMenuItem::addItem(const std::string& caption) {
    if (!popup_) {
        // From now on the item opens a menu.
        popup_ = ::CreatePopupMenu();
        update();
    }
    items_.push_back(std::make_unique<NativeMenuItem>(owner_, this, caption));
    NativeMenuItem& item = *items_.back();
    item.attach();
    return item;
}

void NativeMenuItem::setCaption(const std::string& caption) {
    caption_ = caption;
    text_ = wideFromUtf8(markAccessKey(caption, accessKey_));
    update();
}

void NativeMenuItem::setAccessKey(char key) {
    accessKey_ = key;
    setCaption(caption_);
}

void NativeMenuItem::setChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    update();
}

void NativeMenuItem::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    update();
}

void NativeMenuItem::setVisible(bool visible) {
    if (visible == visible_) return;
    if (visible) {
        visible_ = true;
        attach();
        return;
    }
    if (const HMENU menu = holder()) {
        // Taken out, not destroyed: its popup stays this item's.
        ::RemoveMenu(menu, place(), MF_BYPOSITION);
    }
    visible_ = false;
    if (!parent_) owner_.menuBarChanged();
}

bool NativeMenuItem::reachable() const {
    for (const NativeMenuItem* m = this; m != nullptr; m = m->parent_) {
        if (!m->visible_ || !m->enabled_) return false;
    }
    return true;
}

void NativeMenuItem::clicked() {
    // A menu only opens; an entry the user cannot reach does nothing.
    if (popup_ || !reachable()) return;
    owner_.gate().run(click_);
}

}  // namespace plorvane::win32
