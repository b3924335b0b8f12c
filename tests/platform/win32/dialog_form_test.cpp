// The dialog form with the system's own controls, driven as a user drives
// them: messages to the real BUTTON, EDIT, STATIC and LISTBOX windows and
// the real menu bar, and the form's handlers and values read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "platform/win32/test_dialog_host.h"
#include "platform/win32/ui/dialog_form.h"

namespace plorvane {
namespace {

// Reads at most 255 characters, because the buffer holds 256 with its terminating null, and
// returns them as UTF-8. Longer text comes back cut, which suits the short captions and field
// texts these tests compare.
std::string textOf(HWND window) {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(window, buffer, 256);
    return win32::utf8FromWide(buffer);
}

// The key codes and characters of a user typing `keys` (digits and capital
// letters have their character as key code).
void typeKeys(HWND field, const std::string& keys) {
    // Each character is sent as one whole keystroke: key-down, then the character, then key-up.
    // That order lets the tests see the change handler run on the character before the key-up
    // handler runs.
    for (const char key : keys) {
        // Going through unsigned char keeps a character above 127 from turning negative and
        // widening into a huge WPARAM.
        const auto code = static_cast<WPARAM>(static_cast<unsigned char>(key));
        ::SendMessageW(field, WM_KEYDOWN, code, 1);
        ::SendMessageW(field, WM_CHAR, code, 1);
        ::SendMessageW(field, WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u));
    }
}

// BM_CLICK makes the BUTTON window act as if pressed. Whether the form's handler runs is then up
// to the form, which is what the click tests check.
void click(const Control& control) { ::SendMessageW(win32::controlWindow(control), BM_CLICK, 0, 0); }

// Only BST_CHECKED counts, so an indeterminate state reads as not checked.
bool checked(const Control& control) {
    return ::SendMessageW(win32::controlWindow(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Lists the captions the system menu holds now, by position, with any '&' markers left in. A
// hidden item is absent from the menu, so it does not appear here.
std::vector<std::string> menuCaptions(HMENU menu) {
    std::vector<std::string> captions;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t buffer[128] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), buffer, 128, MF_BYPOSITION);
        captions.push_back(win32::utf8FromWide(buffer));
    }
    return captions;
}

// The notification code is 0 and there is no control handle, the shape of a WM_COMMAND a menu
// choice sends. The form has to tell it apart from a control's notification by the id alone.
void command(HWND form, UINT id) { ::SendMessageW(form, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// Each test gets a fresh form, shown. `owned` keeps it alive, while `form` and `window` only point
// into it, so a test that resets `owned` must not use them afterwards.
struct NativeDialog : ::testing::Test {
    void SetUp() override {
        owned = win32::createDialogForm(host);
        ASSERT_NE(owned, nullptr) << "no window could be made";
        form = owned.get();
        // The cast holds only while createDialogForm makes a win32::NativeDialogForm; `window()`
        // is the top-level HWND the tests send messages to.
        window = static_cast<win32::NativeDialogForm&>(*form).window();
        // Shown first because IsWindowVisible of a child is false while its parent is hidden. The
        // visibility checks on controls rely on this.
        form->show();
    }
    testing::TestDialogHost host;
    std::unique_ptr<DialogForm> owned;
    DialogForm* form = nullptr;
    HWND window = nullptr;
};

// The lines a button is given for its caption, measured here one pixel a
// character.
TEST(CaptionLines, BreakAtTheLastSpaceThatKeepsALineWithinTheWidth) {
    // Each character counts as one pixel, so `width` in these cases is a number of characters.
    const auto characters = [](const std::wstring& text) { return static_cast<int>(text.size()); };
    struct Case {
        const wchar_t* caption;
        int width;
        const wchar_t* lines;
    };
    // Trace at width 21: the whole caption is 22 characters and does not fit. "Create random" (13)
    // is the longest start ending at a space within 21, so it breaks there. At 12, "Create random"
    // no longer fits and each word stands alone. Lone "\n" and "\r" both come out as "\r\n".
    // Spaces at a break and at the end vanish, while leading spaces stay.
    const Case cases[] = {
        {L"Create random shape(s)", 22, L"Create random shape(s)"},
        {L"Create random shape(s)", 21, L"Create random\r\nshape(s)"},
        {L"Create random shape(s)", 13, L"Create random\r\nshape(s)"},  // a line as wide as the width
        {L"Create random shape(s)", 12, L"Create\r\nrandom\r\nshape(s)"},
        {L"Create random shape(s)", 1, L"Create\r\nrandom\r\nshape(s)"},  // each word alone, wider or not
        {L"Shift  Color   Downwards ", 12, L"Shift  Color\r\nDownwards"},   // spaces inside a line stay
        {L"  Done", 10, L"  Done"},
        {L"Size\nis random", 40, L"Size\r\nis random"},
        {L"Size\r\nis random\rnow", 6, L"Size\r\nis\r\nrandom\r\nnow"},
        {L"", 10, L""},
    };
    // The empty caption gives an empty result, not a lone line break.
    for (const Case& c : cases) {
        EXPECT_EQ(win32::captionLines(c.caption, c.width, characters), c.lines)
            << win32::utf8FromWide(c.caption) << " at " << c.width;
    }
}

// The form is a borderless popup the size of the screen. The drawing area it reports is the client
// area, which is the window less its menu bar.
TEST_F(NativeDialog, IsAFramelessFullScreenPopupWhoseClientAreaBelowTheBarIsTheDrawingArea) {
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_CHILD));
    EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);  // not in the task bar
    RECT outer;
    ::GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(outer.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(::IsWindowVisible(window));

    // "Choose color" is added and then hidden, so only "Options" is on the bar when the sizes are
    // first compared.
    MenuItem& options = form->addMenu("Options");
    options.addItem("Quit");
    MenuItem& colours = form->addMenu("Choose color");
    colours.setVisible(false);
    // The form's width and height must track the client area whatever the bar shows, because the
    // program draws to exactly that size.
    const auto clientMatches = [&] {
        RECT client;
        ::GetClientRect(window, &client);
        return client.right == form->width() && client.bottom == form->height();
    };
    EXPECT_EQ(form->width(), ::GetSystemMetrics(SM_CXSCREEN));
    // Strictly less: the visible "Options" menu takes rows from the screen height.
    EXPECT_LT(form->height(), ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(clientMatches());
    // Passing through an empty bar (one page's menus hidden before the
    // next page's are shown) leaves the drawing area as it was.
    options.setVisible(false);
    // The bar is empty now, yet `clientMatches` must still hold and the height must not jump to
    // the full screen in between.
    EXPECT_EQ(::GetMenuItemCount(::GetMenu(window)), 0);
    EXPECT_TRUE(clientMatches());
    colours.setVisible(true);
    EXPECT_TRUE(clientMatches());

    // The host records the parent of each picture window it makes; the form must hand it its own
    // top-level window.
    std::unique_ptr<PictureWindow> picture = form->createPictureWindow();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(host.parents, std::vector<HWND>{window});

    // close hides the window but keeps it, so `window` is still a valid handle here.
    form->close();
    EXPECT_FALSE(::IsWindowVisible(window));
}

TEST_F(NativeDialog, ButtonsRunTheirHandlerOnlyWhenAUserCouldReachThem) {
    // At 96 dots per inch there are 15 twips to a pixel: 9600/15 = 640, 240/15 = 16, 1215/15 = 81
    // and 495/15 = 33. These are the numbers checked below.
    Button& done = form->addButton({9600, 240, 1215, 495});
    done.setCaption("Done");
    int clicks = 0;
    done.setClickHandler([&] { ++clicks; });
    const HWND button = win32::controlWindow(done);
    EXPECT_EQ(textOf(button), "Done");
    RECT place;
    ::GetWindowRect(button, &place);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 640);
    EXPECT_EQ(place.top, 16);
    EXPECT_EQ(place.right - place.left, 81);
    EXPECT_EQ(place.bottom - place.top, 33);

    click(done);
    EXPECT_EQ(clicks, 1);
    // A click on a disabled button runs nothing. The count is checked only at the next check,
    // after the hidden case too.
    done.setEnabled(false);
    click(done);
    done.setEnabled(true);
    done.setVisible(false);
    EXPECT_FALSE(::IsWindowVisible(button));
    click(done);
    EXPECT_EQ(clicks, 1);
    done.setVisible(true);
    click(done);
    EXPECT_EQ(clicks, 2);
    // With the host quitting, even an enabled, shown button is not run.
    host.quitNow = true;
    click(done);
    EXPECT_EQ(clicks, 2);
}

// Trace: "200" is wholly selected, so the first 9 replaces it. The second and third are appended
// to give "999". The fourth is refused by the limit, so it causes no change, yet its key-up still
// runs the key-up handler. That is the lone trailing "up:999".
TEST_F(NativeDialog, TypingRespectsTheLimitAndRunsChangeBeforeKeyUp) {
    TextField& field = form->addTextField({2040, 1560, 375, 285});
    field.setText("200");
    field.setMaxLength(3);
    std::vector<std::string> events;
    field.setChangeHandler([&] { events.push_back("change:" + field.text()); });
    field.setKeyUpHandler([&] { events.push_back("up:" + field.text()); });
    const HWND edit = win32::controlWindow(field);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);

    typeKeys(edit, "9999");
    EXPECT_EQ(field.text(), "999");
    EXPECT_EQ(events, (std::vector<std::string>{"change:9", "up:9", "change:99", "up:99", "change:999", "up:999",
                                                "up:999"}));

    // The program's text is not cut; the user can only shorten it.
    events.clear();
    field.setText("12345");
    EXPECT_EQ(field.text(), "12345");
    ::SendMessageW(edit, EM_SETSEL, 5, 5);
    typeKeys(edit, "6");
    EXPECT_EQ(field.text(), "12345");
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(field.text(), "1234");
    EXPECT_EQ(events, (std::vector<std::string>{"change:12345", "up:12345", "change:1234"}));

    // A read-only field takes no typed character and runs no change.
    field.setReadOnly(true);
    EXPECT_TRUE(field.readOnly());
    typeKeys(edit, "7");
    EXPECT_EQ(field.text(), "1234");
    field.setReadOnly(false);
    // A limit of 0 means no limit. The caret sits at 4 after the backspace, so "5678" is appended.
    field.setMaxLength(0);
    typeKeys(edit, "5678");
    EXPECT_EQ(field.text(), "12345678");
}

// setText with the text already there is not a change: two calls to setText("1") count once.
TEST_F(NativeDialog, ChangeHandlerRunsOnlyOnAChangeAndMaySetTheTextItself) {
    TextField& field = form->addTextField({1560, 3120, 375, 285});
    field.setMaxLength(2);
    int changes = 0;
    // As the complexity field does: above 25 it becomes "25".
    field.setChangeHandler([&] {
        ++changes;
        // The "0" prefix keeps an empty text from throwing in stoi; it reads as 0.
        if (std::stoi("0" + field.text()) > 25) field.setText("25");
    });
    field.setText("1");
    field.setText("1");
    EXPECT_EQ(changes, 1);

    const HWND edit = win32::controlWindow(field);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    // The whole "1" is selected, so "3" replaces it. "30" exceeds 25 and the handler sets "25",
    // which fits the limit of 2 and counts as a change of its own.
    typeKeys(edit, "30");
    EXPECT_EQ(field.text(), "25");
    EXPECT_EQ(textOf(edit), "25");
    // "3", "30", then "25" set from inside the handler.
    EXPECT_EQ(changes, 4);
}

TEST_F(NativeDialog, KeysReachTheKeyHandlerWhereverTheKeyboardIsEscapeInAFieldIncluded) {
    std::vector<Key> keys;
    form->setKeyHandler([&](Key key) {
        keys.push_back(key);
        return false;
    });
    TextField& field = form->addTextField({0, 0, 375, 285});
    Button& button = form->addButton({0, 600, 1215, 495});
    // The same keys go to the field, to the button and to the form itself; each must report them
    // alike.
    for (const HWND target : {win32::controlWindow(field), win32::controlWindow(button), window}) {
        SCOPED_TRACE(textOf(target));
        keys.clear();
        ::SetFocus(target);
        ::SendMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1);
        ::SendMessageW(target, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
        ::SendMessageW(target, WM_KEYDOWN, 'A', 1);
        // Escape's key-up is not reported, so each key-down gives exactly one key. 'A' is a key
        // with no name of its own.
        EXPECT_EQ(keys, (std::vector<Key>{Key::Escape, Key::Other}));
    }
    // Escape reaches the form and changes nothing in the field.
    EXPECT_EQ(field.text(), "");
}

// The arrows and Space reach the form too; a key the form used goes no
// further: an arrow the form took does not move the caret of the field.
TEST_F(NativeDialog, ArrowsAndSpaceReachTheFormWhichCanKeepThemFromTheControl) {
    // The handler's return says whether the form used the key; `use` switches that between the two
    // halves.
    std::vector<Key> keys;
    bool use = false;
    form->setKeyHandler([&](Key key) {
        keys.push_back(key);
        return use;
    });
    TextField& field = form->addTextField({0, 0, 375, 285});
    field.setText("abc");
    const HWND edit = win32::controlWindow(field);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 3, 3);
    // While the form uses nothing, the field still acts on these keys; the checks below reset the
    // caret before each check that depends on it.
    for (const WPARAM k : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE}) ::SendMessageW(edit, WM_KEYDOWN, k, 1);
    EXPECT_EQ(keys, (std::vector<Key>{Key::Left, Key::Right, Key::Up, Key::Down, Key::Space}));
    use = true;
    ::SendMessageW(edit, EM_SETSEL, 3, 3);
    ::SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 1);
    // The ends are read back to see whether the edit control moved its caret.
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u) << "the field moved its caret for a key the form used";
    use = false;
    ::SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 1);
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Given back to the field, Left moves the caret one place, from 3 to 2.
    EXPECT_EQ(start, 2u);
}

// Tab reaches the ticked option of the group, not the others; a field given
// the keyboard by the form has it.
TEST_F(NativeDialog, TabReachesTheTickedOptionAndAFieldCanTakeTheKeyboard) {
    // Both option buttons form one group. Tab enters it only at the ticked one, then leaves the
    // group for the next control.
    TextField& field = form->addTextField({0, 0, 375, 285});
    OptionButton& regular = form->addOptionButton({120, 4920, 1215, 495});
    OptionButton& fancy = form->addOptionButton({120, 5760, 1215, 495});
    Button& after = form->addButton({9600, 240, 1215, 495});
    fancy.setSelected(true);
    field.takeFocus();
    ASSERT_EQ(::GetFocus(), win32::controlWindow(field));
    ::SendMessageW(win32::controlWindow(field), WM_KEYDOWN, VK_TAB, 1);
    // From the field, Tab skips `regular` because `fancy` is the ticked one.
    EXPECT_EQ(::GetFocus(), win32::controlWindow(fancy));
    ::SendMessageW(win32::controlWindow(fancy), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(::GetFocus(), win32::controlWindow(after));
    // Once `regular` is ticked, it becomes the group's entry point for Tab.
    regular.setSelected(true);
    field.takeFocus();
    ::SendMessageW(win32::controlWindow(field), WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(::GetFocus(), win32::controlWindow(regular));
}

TEST_F(NativeDialog, HidingTheFieldThatHasTheKeyboardGivesTheKeyboardToTheForm) {
    TextField& field = form->addTextField({3840, 240, 975, 285});
    const HWND edit = win32::controlWindow(field);
    ::SetFocus(edit);
    ASSERT_EQ(::GetFocus(), edit);
    // Without this, the keyboard would sit on a hidden window and keys would reach neither the
    // field nor the form.
    field.setVisible(false);
    EXPECT_EQ(::GetFocus(), window);
}

TEST_F(NativeDialog, CheckBoxesToggleBeforeTheirHandlerAndOptionButtonsAreOneGroup) {
    CheckBox& box = form->addCheckBox({9600, 3720, 1215, 495});
    box.setCaption("Size is random");
    std::vector<int> seen;
    // The handler reads the value, so the order shows the toggle happens before the handler: the
    // first click gives 1, the second 0.
    box.setClickHandler([&] { seen.push_back(box.value()); });
    click(box);
    click(box);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    // A value set by the program checks the box but runs no handler; the count stays 2.
    box.setValue(1);
    EXPECT_TRUE(checked(box));
    EXPECT_EQ(seen.size(), 2u);
    box.setEnabled(false);
    click(box);
    EXPECT_EQ(box.value(), 1);
    EXPECT_EQ(seen.size(), 2u);

    OptionButton& regular = form->addOptionButton({120, 4920, 1215, 495});
    // A control of another kind between them does not split the group.
    form->addLabel({120, 5500, 1000, 255});  // another control between them
    OptionButton& fancy = form->addOptionButton({120, 5760, 1215, 495});
    OptionButton& hidden = form->addOptionButton({120, 6500, 1215, 495});
    hidden.setVisible(false);
    int fancyClicks = 0;
    fancy.setClickHandler([&] {
        ++fancyClicks;
        EXPECT_TRUE(fancy.selected());
    });
    // A hidden option still belongs to the group: ticking `regular` clears it.
    hidden.setSelected(true);
    regular.setSelected(true);
    EXPECT_FALSE(hidden.selected());
    // Only the click runs the handler. The program's setSelected calls, before and after, leave
    // `fancyClicks` alone.
    click(fancy);
    EXPECT_EQ(fancyClicks, 1);
    EXPECT_TRUE(checked(fancy));
    EXPECT_FALSE(checked(regular));
    EXPECT_FALSE(checked(hidden));
    regular.setSelected(true);
    EXPECT_FALSE(fancy.selected());
    EXPECT_EQ(fancyClicks, 1);
    // Unticking the only ticked option leaves the group with none ticked.
    regular.setSelected(false);
    EXPECT_FALSE(regular.selected());
}

TEST_F(NativeDialog, LabelsChecksAndOptionsPaintOnTheirBackgroundColour) {
    Label& label = form->addLabel({120, 1560, 1935, 255});
    label.setCaption("Size of shape: (40 to 400):");
    CheckBox& box = form->addCheckBox({9600, 3720, 1215, 495});
    OptionButton& option = form->addOptionButton({120, 4920, 1215, 495});
    // `message` is the colour query the form answers for that control. A check box is asked both
    // as static and as button, so both must return its colour.
    struct Case {
        const char* name;
        Control& control;
        std::function<void(Colour)> set;
        Colour colour;
        UINT message;
    };
    const Case cases[] = {
        {"label", label, [&](Colour c) { label.setBackground(c); }, packColour(0, 255, 0), WM_CTLCOLORSTATIC},
        {"check box", box, [&](Colour c) { box.setBackground(c); }, packColour(0, 255, 255), WM_CTLCOLORSTATIC},
        {"option button", option, [&](Colour c) { option.setBackground(c); }, packColour(255, 0, 0),
         WM_CTLCOLORSTATIC},
        {"check box as a button", box, [&](Colour c) { box.setBackground(c); }, packColour(128, 255, 255),
         WM_CTLCOLORBTN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(c.colour);
        const HWND control = win32::controlWindow(c.control);
        const HDC dc = ::GetDC(control);
        // The form's answer is the brush the control paints its ground with. The same call must
        // also set the DC's background for the caption's text.
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageW(window, c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
        LOGBRUSH described{};
        ASSERT_NE(brush, nullptr);
        ASSERT_NE(::GetObjectW(brush, sizeof described, &described), 0);
        EXPECT_EQ(described.lbColor, c.colour);
        EXPECT_EQ(::GetBkColor(dc), c.colour);
        ::ReleaseDC(control, dc);
    }
    // The last colour set stays readable through the control.
    EXPECT_EQ(label.background(), packColour(0, 255, 0));
    EXPECT_EQ(textOf(win32::controlWindow(label)), "Size of shape: (40 to 400):");
}

// A caption too long for its box takes a smaller font, and so does every
// shown caption of its kind; once it fits, they all have the dialog's font.
TEST_F(NativeDialog, ACaptionTooLongForItsBoxMakesItsKindSmallerAndOneThatFitsGivesTheDialogFontBack) {
    // A null WM_GETFONT means the control uses the system font; the stock GUI font stands in for
    // it to read a height.
    const auto fontHeight = [](const Control& control) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(win32::controlWindow(control), WM_GETFONT, 0, 0));
        LOGFONTW description{};
        ::GetObjectW(font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof description,
                     &description);
        return std::abs(description.lfHeight);
    };
    LOGFONTW dialogFont{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof dialogFont, &dialogFont);
    Label& roomy = form->addLabel({120, 240, 3735, 255});
    roomy.setCaption("Done");
    // 600 twips is 40 pixels at 96 dots per inch, far too narrow for this caption in the dialog's
    // font.
    Label& tight = form->addLabel({120, 600, 600, 255});
    tight.setCaption("Please choose a shade of purple:");
    CheckBox& box = form->addCheckBox({9600, 6960, 1215, 495});
    box.setCaption("Smoothness is random");
    EXPECT_LT(fontHeight(tight), std::abs(dialogFont.lfHeight));
    EXPECT_GE(fontHeight(tight), 8);  // no smaller than legible
    EXPECT_EQ(fontHeight(roomy), fontHeight(tight));  // a label as the other labels
    // A check box is another kind: the labels' smaller font does not reach it, though it may
    // shrink for its own caption.
    EXPECT_LE(fontHeight(box), std::abs(dialogFont.lfHeight));
    tight.setCaption("Red");
    // Once the last too-long label fits, every label goes back to the dialog's font, including
    // `roomy`, which never needed a smaller one.
    EXPECT_EQ(fontHeight(tight), std::abs(dialogFont.lfHeight));
    EXPECT_EQ(fontHeight(roomy), std::abs(dialogFont.lfHeight));
}

TEST_F(NativeDialog, ListClicksSelectThenRunTheHandlerAndTheProgramsSelectionRunsNone) {
    ListBox& list = form->addListBox({4800, 240, 1215, 870});
    std::vector<int> clicked;
    // The handler reads the selection, so the test also shows the selection is made before it
    // runs.
    list.setClickHandler([&] { clicked.push_back(list.selectedIndex()); });
    list.setEntries({"b.palette", "a.palette", "c.palette"});
    const HWND box = win32::controlWindow(list);
    ASSERT_EQ(::SendMessageW(box, LB_GETCOUNT, 0, 0), 3);
    wchar_t line[64] = {};
    ::SendMessageW(box, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(win32::utf8FromWide(line), "a.palette");  // kept in the order given
    // No entry is selected after setEntries: -1.
    EXPECT_EQ(list.selectedIndex(), -1);

    // A mouse click on the second entry.
    RECT entry;
    ::SendMessageW(box, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&entry));
    // A press and release at the centre of entry 1's rectangle, in the list's client coordinates.
    const LPARAM at = MAKELPARAM((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
    ::SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(box, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicked, std::vector<int>{1});
    // The selection moved and the list told the form, as the keys do.
    ::SendMessageW(box, LB_SETCURSEL, 2, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(box), LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(clicked.back(), 2);

    // Everything below is done by the program, and none of it may run the handler.
    const std::size_t before = clicked.size();
    list.setSelectedIndex(0);
    EXPECT_EQ(::SendMessageW(box, LB_GETCURSEL, 0, 0), 0);
    // An index out of range, here 7 among 3 entries, leaves nothing selected rather than keeping
    // the old one.
    list.setSelectedIndex(7);
    EXPECT_EQ(list.selectedIndex(), -1);
    list.setSelectedIndex(2);
    // New entries drop the old selection.
    list.setEntries({"d.palette"});
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_EQ(list.entries(), std::vector<std::string>{"d.palette"});
    EXPECT_EQ(clicked.size(), before);
}

TEST_F(NativeDialog, MenusShowCheckMarksAndHiddenMenusComeBackAtTheirPlace) {
    // Two menus share the caption "Options", and a menu's entries may have entries of their own.
    // The bar shows only those visible, in the order they were added.
    MenuItem& options = form->addMenu("Options");
    MenuItem& speed = options.addItem("Animation speed");
    MenuItem& slow = speed.addItem("Slow");
    MenuItem& fast = speed.addItem("Fast");
    MenuItem& quit = options.addItem("Quit");
    quit.setVisible(false);
    MenuItem& options2 = form->addMenu("Options");
    options2.addItem("Quit to main page");
    options2.setVisible(false);
    MenuItem& pattern = form->addMenu("Pattern mode");
    pattern.addItem("Create single shape");
    MenuItem& colours = form->addMenu("Choose color");
    colours.setVisible(false);
    colours.addItem("Blue");
    // Set before any click handler, and shown by the system menu's check mark.
    fast.setChecked(true);
    int slowClicks = 0;
    int quitClicks = 0;
    slow.setClickHandler([&] { ++slowClicks; });
    quit.setClickHandler([&] { ++quitClicks; });

    const HMENU bar = ::GetMenu(window);
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::string>{"Options", "Pattern mode"}));
    const HMENU optionsMenu = ::GetSubMenu(bar, 0);
    EXPECT_EQ(menuCaptions(optionsMenu), std::vector<std::string>{"Animation speed"});  // "Quit" is hidden
    const HMENU speedMenu = ::GetSubMenu(optionsMenu, 0);
    ASSERT_NE(speedMenu, nullptr);
    EXPECT_EQ(menuCaptions(speedMenu), (std::vector<std::string>{"Slow", "Fast"}));
    EXPECT_FALSE(::GetMenuState(speedMenu, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(speedMenu, 1, MF_BYPOSITION) & MF_CHECKED);

    // A click runs the handler and leaves the marks to the form.
    command(window, ::GetMenuItemID(speedMenu, 0));
    EXPECT_EQ(slowClicks, 1);
    EXPECT_FALSE(::GetMenuState(speedMenu, 0, MF_BYPOSITION) & MF_CHECKED);
    slow.setChecked(true);
    fast.setChecked(false);
    EXPECT_TRUE(::GetMenuState(speedMenu, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(speedMenu, 1, MF_BYPOSITION) & MF_CHECKED);

    // Entries under a disabled menu, and hidden ones, cannot be clicked.
    speed.setEnabled(false);
    // Disabling "Animation speed" greys it in its parent menu and blocks the entries beneath it.
    EXPECT_TRUE(::GetMenuState(optionsMenu, 0, MF_BYPOSITION) & MF_GRAYED);
    command(window, ::GetMenuItemID(speedMenu, 0));
    EXPECT_EQ(slowClicks, 1);
    // The id comes from the item itself, because a hidden item has no place in the system menu to
    // read one from.
    command(window, static_cast<win32::NativeMenuItem&>(quit).id());
    EXPECT_EQ(quitClicks, 0);
    quit.setVisible(true);
    EXPECT_EQ(menuCaptions(optionsMenu), (std::vector<std::string>{"Animation speed", "Quit"}));
    // Shown again, "Quit" takes its place after "Animation speed" and answers its own id.
    command(window, ::GetMenuItemID(optionsMenu, 1));
    EXPECT_EQ(quitClicks, 1);

    // The editor's menus in place of the main page's, and back.
    options.setVisible(false);
    pattern.setVisible(false);
    colours.setVisible(true);
    options2.setVisible(true);
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::string>{"Options", "Choose color"}));
    EXPECT_EQ(menuCaptions(::GetSubMenu(bar, 0)), std::vector<std::string>{"Quit to main page"});
    options2.setEnabled(false);
    // A disabled top-level menu is greyed on the bar itself.
    EXPECT_TRUE(::GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
    // Renamed while hidden: the new caption must show when it comes back.
    colours.setCaption("Choose colour");
    options2.setVisible(false);
    colours.setVisible(false);
    pattern.setVisible(true);
    options.setVisible(true);
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::string>{"Options", "Pattern mode"}));
    // The same popup handle after hiding and showing: the menu is put back, not rebuilt.
    EXPECT_EQ(::GetSubMenu(bar, 0), optionsMenu);
    colours.setVisible(true);
    // Added last, "Choose colour" comes back last, after the two shown before it.
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::string>{"Options", "Pattern mode", "Choose colour"}));
}

TEST_F(NativeDialog, AMenuWithoutEntriesIsACommandOnTheBar) {
    MenuItem& quit = form->addMenu("Quit");
    int clicks = 0;
    quit.setClickHandler([&] { ++clicks; });
    const HMENU bar = ::GetMenu(window);
    ASSERT_EQ(::GetMenuItemCount(bar), 1);
    // No popup: the bar item is itself the command.
    EXPECT_EQ(::GetSubMenu(bar, 0), nullptr);
    command(window, ::GetMenuItemID(bar, 0));
    EXPECT_EQ(clicks, 1);
}

TEST_F(NativeDialog, MousePressesOnTheDrawingAreaButNotOnAControlReachTheHandler) {
    std::vector<FormMousePress> presses;
    // Only presses are reported; the releases sent below must add nothing.
    form->setMousePressHandler([&](const FormMousePress& p) { presses.push_back(p); });
    struct Case {
        UINT message;
        int button;
    };
    // Left, right and middle are reported as 1, 2 and 4.
    for (const Case c : {Case{WM_LBUTTONDOWN, 1}, Case{WM_RBUTTONDOWN, 2}, Case{WM_MBUTTONDOWN, 4}}) {
        presses.clear();
        ::SendMessageW(window, c.message, 0, MAKELPARAM(300, 200));
        ::SendMessageW(window, c.message + 1, 0, MAKELPARAM(300, 200));  // the release
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].button, c.button);
        EXPECT_EQ(presses[0].x, 300);
        EXPECT_EQ(presses[0].y, 200);
    }
    // A disabled button lets the press through to the form: still not the form's.
    Button& button = form->addButton({120, 720, 1215, 495});
    button.setEnabled(false);
    presses.clear();
    ::SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 60));
    EXPECT_TRUE(presses.empty());
    // Hidden, the button no longer covers the point, and the press is the form's.
    button.setVisible(false);
    ::SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 60));
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(NativeDialog, CloseRequestsGoToTheFormAndNothingRunsOnceClosedOrQuitting) {
    int requests = 0;
    std::vector<Key> keys;
    form->setCloseRequestHandler([&] { ++requests; });
    form->setKeyHandler([&](Key key) {
        keys.push_back(key);
        return false;
    });
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(::IsWindow(window));  // the form decides

    // While the host quits, neither a close request nor a key reaches the form's handlers.
    host.quitNow = true;
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    ::SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    host.quitNow = false;
    // After close, the same messages are still ignored, with quitting over.
    form->close();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    ::SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(keys.empty());
    form->show();  // a closed form stays closed
    EXPECT_FALSE(::IsWindowVisible(window));
}

TEST_F(NativeDialog, TheDrawingAreaShowsTheSurfaceExactlyAndBlackBeyondIt) {
    // The surface's ground is (1, 0, 0) rather than black, so its pixels can be told from the
    // black the form paints beyond it.
    Surface surface(3, 2, packColour(1, 0, 0));
    surface.row(0)[1] = packColour(0x12, 0x34, 0x56);
    surface.row(1)[2] = packColour(255, 255, 253);
    form->setSurface(&surface);

    // The form paints into a bitmap of 5 x 4 pixels that starts white.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const HGDIOBJ before = ::SelectObject(dc, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // The bitmap starts white, so black beyond the surface proves the form painted there.
    std::fill(pixels, pixels + 20, 0xFFFFFFu);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::GdiFlush();
    const auto at = [&](int x, int y) {
        // A 32-bit DIB keeps blue in the low byte and red in the third. The bytes are turned back
        // into the surface's packing for comparison.
        const std::uint32_t bgr = pixels[y * 5 + x] & 0xFFFFFFu;  // blue in the low byte
        return packColour(static_cast<int>((bgr >> 16) & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                          static_cast<int>(bgr & 0xFF));
    };
    EXPECT_EQ(at(0, 0), packColour(1, 0, 0));
    EXPECT_EQ(at(1, 0), packColour(0x12, 0x34, 0x56));
    EXPECT_EQ(at(2, 1), packColour(255, 255, 253));
    // Column 3 on row 0 and row 2 on column 0 lie just outside the 3 x 2 surface.
    EXPECT_EQ(at(3, 0), kBlack);
    EXPECT_EQ(at(4, 1), kBlack);
    EXPECT_EQ(at(0, 2), kBlack);
    EXPECT_EQ(at(4, 3), kBlack);
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
}

TEST_F(NativeDialog, EnterReachesTheFormAsEnterButAFocusedButtonPressesItself) {
    std::vector<Key> keys;
    form->setKeyHandler([&](Key key) {
        keys.push_back(key);
        return false;
    });
    TextField& field = form->addTextField({0, 0, 375, 285});
    Button& button = form->addButton({0, 600, 1215, 495});
    int clicks = 0;
    button.setClickHandler([&] { ++clicks; });
    const auto enter = [](HWND target) {
        ::SendMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
        ::SendMessageW(target, WM_CHAR, L'\r', 1);
        ::SendMessageW(target, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
    };
    // From the field and from the form itself, Enter arrives as one Enter key and types nothing
    // into the field.
    for (const HWND target : {win32::controlWindow(field), window}) {
        keys.clear();
        ::SetFocus(target);
        enter(target);
        EXPECT_EQ(keys, std::vector<Key>{Key::Enter});
    }
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(clicks, 0);
    // On a focused button Enter presses it, as Space does; the form hears
    // a key, not Enter.
    keys.clear();
    ::SetFocus(win32::controlWindow(button));
    enter(win32::controlWindow(button));
    // The button's press counts as a key of no name, not as Enter.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keys, std::vector<Key>{Key::Other});
    // Not a hidden one.
    button.setVisible(false);
    ::SendMessageW(win32::controlWindow(button), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(clicks, 1);
}

// The mark: the visible child window of its own class that surrounds the
// focused control.
HWND focusMark(HWND form) { return ::FindWindowExW(form, nullptr, L"PlorvaneFocusMark", nullptr); }

RECT rectIn(HWND form, HWND child) {
    // The two corners of the screen rectangle are mapped together into the form's client
    // coordinates.
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(NativeDialog, TabMovesTheKeyboardFromControlToControlAndAMarkSurroundsIt) {
    TextField& first = form->addTextField({2040, 1560, 375, 285});
    Label& label = form->addLabel({120, 2160, 1815, 255});
    Button& hidden = form->addButton({0, 600, 1215, 495});
    hidden.setVisible(false);
    TextField& second = form->addTextField({1920, 2160, 375, 285});
    label.setCaption("Detail");
    // The mark exists from the start but is hidden while no control has the keyboard.
    const HWND mark = focusMark(window);
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(::IsWindowVisible(mark));

    const auto tab = [](HWND target) {
        ::SendMessageW(target, WM_KEYDOWN, VK_TAB, 1);
        ::SendMessageW(target, WM_CHAR, L'\t', 1);
    };
    ::SetFocus(window);
    // From the form, Tab goes to the first control that can take the keyboard.
    tab(window);  // from the form: the first control
    ASSERT_EQ(::GetFocus(), win32::controlWindow(first));
    const auto surrounds = [&](HWND control) {
        RECT expected = rectIn(window, control);
        ::InflateRect(&expected, 3, 3);
        const RECT got = rectIn(window, mark);
        // The mark must be 3 pixels wider than the control on each side, visible, and first among
        // the form's children, so it is drawn over the controls.
        return ::IsWindowVisible(mark) && ::EqualRect(&got, &expected) && ::GetWindow(window, GW_CHILD) == mark;
    };
    EXPECT_TRUE(surrounds(win32::controlWindow(first)));
    // The mark is a ring: the control's inside is no part of it.
    const HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    // COMPLEXREGION because the ring is a rectangle with a hole. (1, 1) falls in its band, while
    // the centre falls in the hole over the control.
    ASSERT_EQ(::GetWindowRgn(mark, shape), COMPLEXREGION);
    const RECT markRect = rectIn(window, mark);
    EXPECT_TRUE(::PtInRegion(shape, 1, 1));
    EXPECT_FALSE(::PtInRegion(shape, (markRect.right - markRect.left) / 2, (markRect.bottom - markRect.top) / 2));
    ::DeleteObject(shape);
    // Set before the Tab so that the selection check below has text to find selected.
    second.setText("200");
    tab(win32::controlWindow(first));  // past the label and the hidden button
    ASSERT_EQ(::GetFocus(), win32::controlWindow(second));
    // Its text selected: what is typed replaces it.
    DWORD start = 1, end = 0;
    ::SendMessageW(win32::controlWindow(second), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    EXPECT_TRUE(surrounds(win32::controlWindow(second)));
    EXPECT_EQ(first.text(), "");  // no tab typed into the fields
    EXPECT_EQ(second.text(), "200");
    ::SetFocus(window);
    // The keyboard back on the form hides the mark.
    EXPECT_FALSE(::IsWindowVisible(mark));
    // The pointer passes through the mark.
    EXPECT_EQ(::SendMessageW(mark, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(NativeDialog, AFieldRefusesWhatItsKindCannotHoldAndTheProgramsTextPasses) {
    TextField& field = form->addTextField({2040, 1560, 375, 285});
    // A decimal field takes digits and at most one point.
    field.setTextKind(TextKind::Decimal);
    std::vector<std::string> changes;
    field.setChangeHandler([&] { changes.push_back(field.text()); });
    const HWND edit = win32::controlWindow(field);
    ::SetFocus(edit);
    // Trace: 'A' is refused and so is the second '.', giving "1.23". Each accepted character makes
    // its own change, four in all.
    typeKeys(edit, "1A.2.3");
    EXPECT_EQ(field.text(), "1.23");
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "1.", "1.2", "1.23"}));
    // A refused key leaves the text and its selection as they were.
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    typeKeys(edit, "X");
    DWORD start = 1, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(field.text(), "1.23");
    // The program's text passes, even a form a user could not type.
    field.setText("2e5");
    EXPECT_EQ(field.text(), "2e5");
    // A backspace that only takes a character out passes.
    ::SendMessageW(edit, EM_SETSEL, 2, 2);
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(field.text(), "25");
}

// The load page's narrow field with a long file name: its start shows.
TEST_F(NativeDialog, AFieldSetByTheProgramShowsTheStartOfItsText) {
    TextField& field = form->addTextField({1680, 240, 975, 285});
    field.setReadOnly(true);
    field.setText("a rather long palette name.palette");
    const LRESULT first = ::SendMessageW(win32::controlWindow(field), EM_POSFROMCHAR, 0, 0);
    // EM_POSFROMCHAR gives the first character's x in the low word. Read as a signed short, it
    // goes negative when the view has scrolled past the start.
    EXPECT_GE(static_cast<short>(LOWORD(first)), 0);
    EXPECT_LT(static_cast<short>(LOWORD(first)), 10);
}

TEST_F(NativeDialog, MenuCaptionsMarkTheirAccessKeysForTheSystem) {
    MenuItem& options = form->addMenu("Options");
    options.setAccessKey('O');
    MenuItem& entry = options.addItem("Shape settings");
    // The marker goes before the first 'h' of "Shape settings", giving "S&hape settings".
    entry.setAccessKey('h');
    MenuItem& quit = form->addMenu("Quit & go");
    quit.setAccessKey('Q');
    const HMENU bar = ::GetMenu(window);
    // A literal '&' in a caption is doubled so the system shows it rather than taking it as a
    // marker.
    EXPECT_EQ(menuCaptions(bar), (std::vector<std::string>{"&Options", "&Quit && go"}));
    EXPECT_EQ(menuCaptions(::GetSubMenu(bar, 0)), std::vector<std::string>{"S&hape settings"});
    // The captions the program reads back carry no markers.
    EXPECT_EQ(options.caption(), "Options");
    EXPECT_EQ(quit.caption(), "Quit & go");
    // A new caption keeps the key.
    options.setCaption("Choose color");
    // The key is set after the new caption, and the marker goes into the new text.
    options.setAccessKey('C');
    EXPECT_EQ(menuCaptions(bar)[0], "&Choose color");
}

TEST_F(NativeDialog, AWindowDestroyedUnderTheFormRunsItsGoneHandlerOnce) {
    int gone = 0;
    int closes = 0;
    // The window is destroyed from outside, without the form asking. The form must notice once and
    // must not treat it as a close request.
    form->setHostGoneHandler([&] { ++gone; });
    form->setCloseRequestHandler([&] { ++closes; });
    TextField& field = form->addTextField({2040, 1560, 375, 285});
    ::DestroyWindow(window);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(closes, 0);
    // The controls and the form go on without their windows.
    field.setText("5");
    form->close();
    // Destroying the form later does not report the window as gone a second time.
    owned.reset();
    EXPECT_EQ(gone, 1);
}

// Puts `text` on the system's clipboard; false when it cannot.
bool putOnClipboard(HWND owner, const std::wstring& text) {
    // The window that opens the clipboard becomes its owner after EmptyClipboard.
    if (!::OpenClipboard(owner)) return false;
    ::EmptyClipboard();
    // The terminating null is copied too, as CF_UNICODETEXT requires.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (memory) {
        if (void* to = ::GlobalLock(memory)) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(to));
            ::GlobalUnlock(memory);
            put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // Once SetClipboardData succeeds the system owns the memory, so it is freed only on
        // failure.
        if (!put) ::GlobalFree(memory);
    }
    ::CloseClipboard();
    return put;
}

// The note beside a field: the form's one STATIC that is none of its
// controls, when shown.
HWND shownNote(HWND form, const std::vector<HWND>& controls) {
    // A field's note is a STATIC too, so any window in `controls` is skipped. The first shown
    // STATIC left over is taken as the note.
    for (HWND child = ::FindWindowExW(form, nullptr, L"STATIC", nullptr); child;
         child = ::FindWindowExW(form, child, L"STATIC", nullptr)) {
        if (std::find(controls.begin(), controls.end(), child) == controls.end() && ::IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

// A paste (WM_PASTE, as Ctrl+V and Shift+Insert send it) in place of the
// selection keeps the longest start of the clipboard's first line that the
// field can hold, as one change with the caret after it, or leaves the field
// as it was; a yellow note just right of the field says what was left out
// until the next key.
TEST_F(NativeDialog, APasteKeepsWhatTheFieldCanHoldAndANoteSaysWhatWasLeftOut) {
    // `after` is what the field must hold, `caret` is where the caret must sit, and `note` is what
    // the note must say.
    const struct {
        TextKind kind;
        int maxLength;
        const char* before;
        DWORD from, to;  // the selection
        const wchar_t* clipboard;
        const char* after;  // nullptr: no change
        DWORD caret;
        const char* note;  // "": none
    } cases[] = {
        {TextKind::Digits, 3, "200", 0, 3, L"123456", "123", 3, "Pasted what fits: 3 characters at most"},
        {TextKind::Digits, 3, "200", 0, 3, L"abc", nullptr, 0, "Not pasted: digits only"},
        {TextKind::Digits, 3, "200", 0, 3, L"2x5", "2", 1, "Pasted what fits: digits only"},
        {TextKind::Digits, 3, "200", 0, 3, L"77", "77", 2, ""},
        // Into the middle: what follows the selection stays after the kept part.
        {TextKind::Digits, 0, "1239", 3, 3, L"45x6", "123459", 5, "Pasted what fits: digits only"},
        {TextKind::Decimal, 0, "", 0, 0, L"7.5.1", "7.5", 3, "Pasted what fits: a number only"},
        // One line: the clipboard's first.
        {TextKind::Any, 0, "ab", 2, 2, L"cd\r\nef", "abcd", 4, ""},
    };
    // Every field made so far stays in the list, so a later case's search for its note never picks
    // up an earlier field.
    std::vector<HWND> controls;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + std::string(" <- ") + win32::utf8FromWide(c.clipboard));
        // Each case adds a new field at the same place, so a note left over from an earlier case
        // would still be found by `shownNote`.
        TextField& field = form->addTextField({2040, 1560, 375, 285});
        field.setTextKind(c.kind);
        field.setMaxLength(c.maxLength);
        field.setText(c.before);
        std::vector<std::string> changes;
        field.setChangeHandler([&] { changes.push_back(field.text()); });
        const HWND edit = win32::controlWindow(field);
        controls.push_back(edit);
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, c.from, c.to);
        ASSERT_TRUE(putOnClipboard(window, c.clipboard));

        ::SendMessageW(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(field.text(), c.after ? c.after : c.before);
        // A paste is at most one change, whatever it keeps.
        EXPECT_EQ(changes, c.after ? std::vector<std::string>{c.after} : std::vector<std::string>{});
        if (c.after) {
            DWORD start = 0, end = 0;
            ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, c.caret);
            EXPECT_EQ(end, c.caret);
        }
        const HWND note = shownNote(window, controls);
        if (*c.note == '\0') {
            EXPECT_EQ(note, nullptr) << textOf(note);
            continue;
        }
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(textOf(note), c.note);
        RECT fieldPlace, notePlace;
        ::GetWindowRect(edit, &fieldPlace);
        ::GetWindowRect(note, &notePlace);
        // The note sits to the right of the field, on its top.
        EXPECT_GT(notePlace.left, fieldPlace.right);
        EXPECT_EQ(notePlace.top, fieldPlace.top);
        const HDC dc = ::GetDC(note);
        const auto brush =
            reinterpret_cast<HBRUSH>(::SendMessageW(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(note)));
        LOGBRUSH face{};
        ::GetObjectW(brush, sizeof face, &face);
        EXPECT_EQ(face.lbColor, RGB(255, 255, 0));
        ::ReleaseDC(note, dc);
        // The next key takes the note away.
        ::SendMessageW(edit, WM_KEYDOWN, VK_END, 1);
        EXPECT_EQ(shownNote(window, controls), nullptr);
    }
}

// Ctrl+A selects the whole text of a field, as a paste over it wants.
TEST_F(NativeDialog, CtrlASelectsTheWholeTextOfAField) {
    TextField& field = form->addTextField({2040, 1560, 375, 285});
    field.setText("1234");
    const HWND edit = win32::controlWindow(field);
    ::SetFocus(edit);
    ::SendMessageW(edit, EM_SETSEL, 2, 2);
    ::SendMessageW(edit, WM_CHAR, 0x01, 1);
    DWORD start = 1, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The whole text is selected, while the text itself stays as it was.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(field.text(), "1234");
}

}  // namespace
}  // namespace plorvane
