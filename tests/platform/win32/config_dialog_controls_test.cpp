// The configuration dialog and its palette editor on the system's own
// controls: the real form, driven through the real windows and menu bar,
// with its timers on the headless platform's virtual clock.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialog/dialog_fixture.h"
#include "dialog/shapes5.h"
#include "palettes/colour_picking.h"
#include "palettes/swatch_display.h"
#include "platform/headless/headless_platform.h"
#include "platform/random.h"
#include "platform/win32/test_dialog_host.h"
#include "platform/win32/ui/dialog_form.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::doneWithDefaults;
using testing::readFile;

std::string textOf(HWND window) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, 256);
    return win32::utf8FromWide(buffer);
}

// A menu item's text as the system holds it: "&" before the access key.
std::string markedMenuString(HMENU menu, int position) {
    wchar_t buffer[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(position), buffer, 128, MF_BYPOSITION);
    return win32::utf8FromWide(buffer);
}

// The caption as the user reads it (the access key's "&" left out).
std::string menuString(HMENU menu, int position) {
    const std::string marked = markedMenuString(menu, position);
    std::string shown;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == '&' && i + 1 < marked.size()) ++i;
        shown += marked[i];
    }
    return shown;
}

// An entry found by its captions on the menus as the bar shows them.
struct MenuPlace {
    HMENU menu = nullptr;
    int position = -1;
    UINT id() const { return ::GetMenuItemID(menu, position); }
    bool checked() const { return (::GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0; }
};

MenuPlace find(HMENU menu, const std::vector<std::string>& path) {
    MenuPlace place;
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        if (depth > 0) menu = ::GetSubMenu(place.menu, place.position);
        place = MenuPlace{};
        if (!menu) return place;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            if (menuString(menu, i) == path[depth]) {
                place = MenuPlace{menu, i};
                break;
            }
        }
        if (place.position < 0) return place;
    }
    return place;
}

std::vector<std::string> barCaptions(HMENU bar) {
    std::vector<std::string> captions;
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i) captions.push_back(menuString(bar, i));
    return captions;
}

struct SystemControlsDialog : ::testing::Test {
    void SetUp() override {
        host.platform = &platform;
        std::unique_ptr<DialogForm> form = win32::createDialogForm(host);
        ASSERT_NE(form, nullptr) << "no window could be made";
        window = static_cast<win32::NativeDialogForm&>(*form).window();
        areaWidth = form->width();
        areaHeight = form->height();
        Shapes5Setup setup;
        setup.data = data;
        setup.errors = &errors;
        dialog = std::make_unique<shapes5>(platform, random, std::move(form), setup);
        dialog->activate();
    }

    // Clicks the entry at `path` as the menu does; false when the bar does
    // not show it.
    bool choose(const std::vector<std::string>& path) {
        const MenuPlace place = find(::GetMenu(window), path);
        if (place.position < 0) return false;
        ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(place.id(), 0), 0);
        return true;
    }
    bool checked(const std::vector<std::string>& path) { return find(::GetMenu(window), path).checked(); }

    // Selects the field's text and types `keys` over it.
    static void typeOver(TextField* field, const std::string& keys) { typeOver(win32::controlWindow(*field), keys); }
    static void typeOver(HWND edit, const std::string& keys) {
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        for (const char key : keys) {
            // Letters and digits: the key's code is the capital's.
            const auto code = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(key)));
            ::SendMessageW(edit, WM_KEYDOWN, code, 1);
            ::SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), 1);
            ::SendMessageW(edit, WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u));
        }
    }
    static void click(Control* control) { ::SendMessageW(win32::controlWindow(*control), BM_CLICK, 0, 0); }
    // A left button press and release on the drawing area.
    void press(int x, int y) {
        ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // The one shown control of the system's class `className` (with this
    // caption, when one is given), as a user finds it on the form.
    HWND shownChild(const wchar_t* className, const std::string& caption = {}) const {
        std::vector<HWND> found;
        for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[32] = {};
            ::GetClassNameW(child, name, 32);
            if (::lstrcmpiW(name, className) != 0 || !::IsWindowVisible(child)) continue;
            if (!caption.empty() && textOf(child) != caption) continue;
            found.push_back(child);
        }
        EXPECT_EQ(found.size(), 1u) << "shown controls of that kind";
        return found.empty() ? nullptr : found.front();
    }

    testing::TempDir dir;
    HeadlessPlatform platform;
    SeededRandom random{11};
    DataFolder data{dir.path() / "data"};
    std::ostringstream errors;
    testing::TestDialogHost host;
    HWND window = nullptr;
    int areaWidth = 0;
    int areaHeight = 0;
    std::unique_ptr<shapes5> dialog;
};

TEST_F(SystemControlsDialog, OpensWithTheMainPageAndEscapeInAFieldEndsItWithoutWriting) {
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(barCaptions(::GetMenu(window)), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_EQ(textOf(win32::controlWindow(*dialog->Text2)), "200");
    EXPECT_EQ(textOf(win32::controlWindow(*dialog->Command3)), "Done");
    EXPECT_FALSE(::IsWindowVisible(win32::controlWindow(*dialog->Text1)));
    EXPECT_TRUE(checked({"Options", "Color mode", "Choose random palette"}));
    EXPECT_TRUE(checked({"Pattern mode", "Create pattern"}));
    EXPECT_EQ(find(::GetMenu(window), {"Options", "Quit"}).position, -1);  // a hidden entry
    ASSERT_EQ(host.parents, std::vector<HWND>{window});

    const HWND size = win32::controlWindow(*dialog->Text2);
    ::SetFocus(size);
    ::SendMessageW(size, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(dialog->ended());
    EXPECT_EQ(platform.exitStatus(), 0);
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_FALSE(std::filesystem::exists(data.settingsFile()));
}

TEST_F(SystemControlsDialog, TypedFieldsAreCappedAndDoneWritesWhatTheControlsSay) {
    typeOver(dialog->Text2, "999");
    EXPECT_EQ(textOf(win32::controlWindow(*dialog->Text2)), "400");
    typeOver(dialog->Text9, "30");
    EXPECT_EQ(textOf(win32::controlWindow(*dialog->Text9)), "25");
    click(dialog->Check1);
    click(dialog->Option1);
    EXPECT_FALSE(dialog->Option2->selected());
    ASSERT_TRUE(choose({"Options", "Color mode", "Basic color (15 colors)"}));
    EXPECT_TRUE(checked({"Options", "Color mode", "Basic color (15 colors)"}));
    EXPECT_FALSE(checked({"Options", "Color mode", "Choose random palette"}));
    ASSERT_TRUE(choose({"Options", "Animation speed", "Slow"}));
    EXPECT_TRUE(checked({"Options", "Animation speed", "Slow"}));
    EXPECT_FALSE(checked({"Options", "Animation speed", "Fast"}));

    click(dialog->Command3);
    SettingsFields want = doneWithDefaults();
    want.swidth = 400;
    want.complexy4 = 25;
    want.sizeran = 1;
    want.complexy = 1;
    want.tcolor = 0;
    want.tcolor2 = 0;
    want.upalette = 0;
    want.nwait4 = 1;
    EXPECT_EQ(readFile(data.settingsFile()), settingsFileText(want, PaletteSlots{}));
    EXPECT_TRUE(dialog->ended());
    EXPECT_FALSE(::IsWindowVisible(window));
}

TEST_F(SystemControlsDialog, ThePaletteEditorPicksByPressesAndSavesThroughItsFieldAndList) {
    ASSERT_TRUE(choose({"Options", "Edit colors"}));
    const HMENU bar = ::GetMenu(window);
    EXPECT_EQ(barCaptions(bar), (std::vector<std::string>{"Options", "Choose color", "Choose non-color"}));
    EXPECT_FALSE(::IsWindowVisible(win32::controlWindow(*dialog->Command3)));

    // Blue shade 12 into slot 1, White into slot 2; then a press on swatch 2
    // and Black replaces it. (The boxes and swatches wrap at the drawing
    // area's width: the presses go where this screen puts them.)
    ASSERT_TRUE(choose({"Choose color", "Blue"}));
    const ShadeBox shade12 = shadeBoxes(areaWidth)[11];
    ASSERT_EQ(shade12.entry, 12);
    press(shade12.left + 40, shade12.top + 16);
    ASSERT_TRUE(choose({"Choose non-color", "White"}));
    const std::vector<SwatchCell> cells = swatchCells(2, areaWidth, areaHeight);
    ASSERT_EQ(cells.size(), 2u);
    press(cells[1].x + 20, cells[1].y + 10);
    ASSERT_TRUE(choose({"Choose non-color", "Black"}));

    // Saved as "mine" through the save page's field and its Done.
    ASSERT_TRUE(choose({"Options", "Save color-palette"}));
    typeOver(shownChild(L"EDIT"), "mine");
    ::SendMessageW(shownChild(L"BUTTON", "Done"), BM_CLICK, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(data.paletteFolder() / "mine.palette"));

    // The load page lists it; a click on it names it in the page's field.
    ASSERT_TRUE(choose({"Options", "Load color-palette"}));
    const HWND list = shownChild(L"LISTBOX");
    ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    RECT entry;
    ::SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry));
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(entry.left + 5, entry.top + 3));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(entry.left + 5, entry.top + 3));
    EXPECT_EQ(textOf(shownChild(L"EDIT")), "mine.palette");
    ::SendMessageW(shownChild(L"BUTTON", "Cancel"), BM_CLICK, 0, 0);

    ASSERT_TRUE(choose({"Options", "Quit to main page"}));
    EXPECT_EQ(barCaptions(bar), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_TRUE(::IsWindowVisible(win32::controlWindow(*dialog->Command3)));
    click(dialog->Command3);
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(data.settingsFile(), back));
    EXPECT_EQ(std::vector<std::int32_t>(back.palcolors.begin() + 1, back.palcolors.begin() + 4),
              (std::vector<std::int32_t>{16711680, 2, 0}));
    EXPECT_EQ(back.fields.numcolors, 3);
}

TEST_F(SystemControlsDialog, TheKeyboardAloneReachesTheMenusGoesBackWithEscapeAndPressesDoneWithEnter) {
    // The system shows each access key underlined and opens the menu on Alt
    // and that letter.
    const HMENU bar = ::GetMenu(window);
    EXPECT_EQ(markedMenuString(bar, 0), "&Options");
    EXPECT_EQ(markedMenuString(bar, 1), "&Pattern mode");
    const HMENU options = ::GetSubMenu(bar, 0);
    for (int i = 0; i < ::GetMenuItemCount(options); ++i)
        EXPECT_NE(markedMenuString(options, i).find('&'), std::string::npos) << menuString(options, i);

    const auto key = [](HWND target, WPARAM code, wchar_t character) {
        ::SetFocus(target);
        ::SendMessageW(target, WM_KEYDOWN, code, 1);
        if (character != 0) ::SendMessageW(target, WM_CHAR, character, 1);
        ::SendMessageW(target, WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u));
    };
    // Escape while typing a palette's name: that page's Cancel, nothing saved.
    ASSERT_TRUE(choose({"Options", "Edit colors"}));
    ASSERT_TRUE(choose({"Choose non-color", "White"}));  // saving needs a colour
    ASSERT_TRUE(choose({"Options", "Save color-palette"}));
    const HWND name = shownChild(L"EDIT");
    ASSERT_NE(name, nullptr);
    typeOver(name, "mine");
    key(name, VK_ESCAPE, 0x1B);
    EXPECT_FALSE(dialog->ended());
    EXPECT_EQ(dialog->colormode4, 1);
    EXPECT_FALSE(::IsWindowVisible(name));
    EXPECT_FALSE(std::filesystem::exists(data.paletteFolder() / "mine.palette"));
    // Then the swatch page: back to the main page.
    key(window, VK_ESCAPE, 0x1B);
    EXPECT_EQ(dialog->colormode4, 0);
    EXPECT_TRUE(::IsWindowVisible(win32::controlWindow(*dialog->Command3)));

    // Letters are no size; digits are; Enter in the field presses Done.
    const HWND size = win32::controlWindow(*dialog->Text2);
    typeOver(size, "ab");
    EXPECT_EQ(textOf(size), "200");
    typeOver(size, "350");
    key(size, VK_RETURN, L'\r');
    EXPECT_TRUE(dialog->ended());
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(data.settingsFile(), back));
    EXPECT_EQ(back.fields.swidth, 350);
}

}  // namespace
}  // namespace plorvane
