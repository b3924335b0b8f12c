/*
 * Builds a headless dialog with a real PaletteEditor on it and a FakeMainPage in place of the main
 * page. It lets tests reach menus, buttons, fields and lists the way a user finds them. EditorRig
 * owns the platform, the form, the drawing surface, the palette fields the editor reads and
 * changes, and the fake host; tests read those fields directly to see what the editor did.
 * FakeMainPage answers the editor's questions from public flags, records each request in `calls`
 * in order, and shows or hides two of the form's menus as the main page does.
 */
#pragma once
// A dialog form with the palette editor on it, driven as a user drives it:
// menus by caption, buttons by caption, fields and lists by their places,
// presses on the drawing. The main page is a fake that records what the
// editor asks of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "palettes/palette_editor.h"
#include "palettes/swatch_display.h"
#include "platform/headless/headless_dialog.h"
#include "support/temp_dir.h"

namespace plorvane::testing {

// Tests set testRun, single, spriteVisible and place before entering to choose what the editor
// finds. The two menu pointers must be set before the editor hides or shows the main page, because
// both handlers dereference them.
class FakeMainPage final : public EditorHost {
public:
    bool testRun = false;
    bool single = false;
    bool spriteVisible = false;
    SpritePlace place{120, 80, 0.01, -0.01};
    std::vector<std::string> calls;
    int colormode4 = 0;  // as the editor told it
    MenuItem* options = nullptr;
    MenuItem* patternmode77 = nullptr;

    // Keeps the last state the editor reported, so tests can check that it agrees with
    // editor->state().
    void editorStateChanged(int state) override { colormode4 = state; }
    bool testRunOn() const override { return testRun; }
    bool lastPictureSingle() const override { return single; }
    void correctMainFields() override { calls.push_back("correctMainFields"); }
    SpritePlace spritePlace() const override { return place; }
    // Records the call and keeps the place, so a later spritePlace() returns what the editor put
    // back.
    void putSprite(const SpritePlace& p) override {
        calls.push_back("putSprite");
        place = p;
    }
    bool spriteShown() const override { return spriteVisible; }
    void showSprite() override { calls.push_back("showSprite"); }
    void hideMainPage() override {
        calls.push_back("hideMainPage");
        options->setVisible(false);
        patternmode77->setVisible(false);
    }
    void showMainPage(bool controls) override {
        calls.push_back(controls ? "showMainPage with controls" : "showMainPage");
        options->setVisible(true);
        patternmode77->setVisible(true);
    }
    void enableTestRunEntries(bool enabled) override {
        calls.push_back(enabled ? "enableTestRunEntries" : "disableTestRunEntries");
    }
    void restartTestRunTimers() override { calls.push_back("restartTestRunTimers"); }
};

// A dialog form at `dpi`, as a screen of that density gives it.
inline std::unique_ptr<DialogForm> dialogAt(HeadlessPlatform& platform, int dpi) {
    platform.setDialogDpi(dpi);
    return platform.createDialogForm();
}

struct EditorRig {
    // Members are built in declaration order, not in this list's order. dir comes first, so
    // dir.path() is ready for paletteFolder, and owned creates the dialog before form binds to
    // platform.lastDialog().
    explicit EditorRig(int width = 800, int height = 600, std::filesystem::path folder = {},
                       int dpi = kStandardDpi)
        : platform(width, height),
          owned(dialogAt(platform, dpi)),
          form(*platform.lastDialog()),
          surface(width, height, kBlack),
          paletteFolder(folder.empty() ? dir.path() : folder) {
        // The bar as the dialog builds it: Options, the editor's Options,
        // Pattern mode, then the colour menus.
        host.options = &form.addMenu("Options");
        // The handler captures this, so the rig must stay where it was built; the editor it calls
        // is made on the next line, before any click can reach it.
        host.options->addItem("Edit colors").setClickHandler([this] { editor->enter(); });
        // The editor is handed the rig's palette fields and the host; its changes to palcolors,
        // numcolors and numsquare are what tests read afterwards.
        editor = std::make_unique<PaletteEditor>(form, surface,
                                                 EditedPalette{palcolors, numcolors, numsquare},
                                                 paletteFolder, host);
        editor->addOptions2Menu();
        // Kept in host, so the fake can hide and show this menu together with Options when the
        // editor takes over the page.
        host.patternmode77 = &form.addMenu("Pattern mode");
        host.patternmode77->addItem("Create pattern");
        editor->addColourMenus();
        // Presses on the form go straight to the editor, which decides from its state what they
        // mean.
        form.setMousePressHandler([this](const FormMousePress& p) { editor->mousePressed(p); });
    }

    // Slots are 1-based: values[0] goes to slot 1 and slot 0 stays unused. Every slot is cleared
    // first, and the count is set apart from the values, so a test can give a count that does not
    // match them.
    void setPalette(const std::vector<std::int32_t>& values, double count) {
        palcolors = {};
        for (std::size_t i = 0; i < values.size(); ++i) palcolors[i + 1] = values[i];
        numcolors = count;
    }
    std::vector<std::int32_t> palette() const {
        std::vector<std::int32_t> values;
        // Reads slots from 1 up to the first zero, so A, 0, C in slots 1..3 reads as {A}; a full
        // palette gives all kPaletteSlots values.
        for (int i = 1; i <= kPaletteSlots && palcolors[static_cast<std::size_t>(i)] != 0; ++i) {
            values.push_back(palcolors[static_cast<std::size_t>(i)]);
        }
        return values;
    }

    // A menu entry of a menu the user can see on the bar.
    HeadlessMenuItem* entry(const std::string& menu, const std::string& caption) const {
        for (const auto& item : form.menuBar().items()) {
            // Only the first visible menu with that caption is searched; an entry missing from it
            // gives nullptr even if another menu has that entry.
            if (item->visible() && item->caption() == menu) return item->find(caption);
        }
        return nullptr;
    }
    bool clickMenu(const std::string& menu, const std::string& caption) const {
        HeadlessMenuItem* item = entry(menu, caption);
        return item != nullptr && item->click();
    }
    bool enterEditor() const { return clickMenu("Options", "Edit colors"); }

    template <class T>
    T* control(const TwipRect& place) const {
        for (const auto& c : form.controls()) {
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && t->place() == place) return t;
        }
        return nullptr;
    }
    HeadlessButton& button(const std::string& caption) const {
        HeadlessButton* found = nullptr;
        for (const auto& c : form.controls()) {
            auto* b = dynamic_cast<HeadlessButton*>(c.get());
            // Buttons can share a caption across pages: the first match is kept unless a later one
            // is visible, so a visible button wins over hidden ones.
            if (b != nullptr && b->caption() == caption && (found == nullptr || b->visible())) found = b;
        }
        // Throws instead of returning null, so a test with a wrong caption fails at once.
        if (found == nullptr) throw std::runtime_error("no button " + caption);
        return *found;
    }
    bool click(const std::string& caption) const { return button(caption).click(); }
    HeadlessLabel* visibleLabel(const std::string& caption) const {
        for (const auto& c : form.controls()) {
            auto* l = dynamic_cast<HeadlessLabel*>(c.get());
            if (l != nullptr && l->visible() && l->caption() == caption) return l;
        }
        return nullptr;
    }
    // The visible labels' captions, in the order they were made.
    std::vector<std::string> visibleLabels() const {
        std::vector<std::string> captions;
        for (const auto& c : form.controls()) {
            auto* l = dynamic_cast<HeadlessLabel*>(c.get());
            if (l != nullptr && l->visible()) captions.push_back(l->caption());
        }
        return captions;
    }
    HeadlessTextField& Text11() const { return *control<HeadlessTextField>({3840, 240, 975, 285}); }
    HeadlessListBox& File3() const { return *control<HeadlessListBox>({4800, 240, 1215, 870}); }
    HeadlessTextField& Text7() const { return *control<HeadlessTextField>({1680, 240, 975, 285}); }
    HeadlessListBox& File2() const { return *control<HeadlessListBox>({2640, 240, 1215, 870}); }

    // A press in the middle of slot j's colour box, where the page shows it.
    void pressSwatch(int slot) {
        // swatchCells gives one cell per shown slot up to `slot`, laid out for the surface size
        // and the form's density, so the last cell belongs to this slot.
        const std::vector<SwatchCell> cells =
            swatchCells(slot, surface.width(), surface.height(), form.dotsPerInch());
        // Fails when the slot is not on the page; an ASSERT in a void helper returns only from the
        // helper, so the calling test goes on.
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(slot)) << "slot " << slot << " is not shown";
        const PixelBox& box = cells.back().colourBox;
        // Presses with button 1 at the colour box's centre, rounded down.
        form.pressMouse({1, (box.left + box.right) / 2, (box.top + box.bottom) / 2});
    }

    TempDir dir;
    HeadlessPlatform platform;
    std::unique_ptr<DialogForm> owned;
    HeadlessDialogForm& form;
    Surface surface;
    std::filesystem::path paletteFolder;
    PaletteSlots palcolors{};
    double numcolors = 1;
    double numsquare = 1;
    FakeMainPage host;
    std::unique_ptr<PaletteEditor> editor;
};

}  // namespace plorvane::testing
