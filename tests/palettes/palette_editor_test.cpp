// The palette editor driven through its menus, buttons, fields, lists and
// presses on the drawing, as a user drives it.

#include "palettes/palette_editor.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#ifndef _WIN32
#include "support/child_process.h"
#endif
#include "palettes/colour_picking.h"
#include "palettes/palette_file.h"
#include "palettes/shade_tables.h"

namespace plorvane {
namespace {

using testing::EditorRig;
using testing::readFile;
using testing::writeFile;
namespace fs = std::filesystem;

// Distinct non-zero values, so each reads back through palette() and moved entries can be told
// apart.
constexpr std::int32_t A = 65280;     // green
constexpr std::int32_t B = 16711680;  // blue
constexpr std::int32_t C = 33023;     // orange

// Fills every slot with a distinct non-zero value, 1000 * i + 7: slot 1 holds 1007 and slot 13
// holds 13007. A full palette therefore reads back whole, and each value shows which slot it came
// from.
std::vector<std::int32_t> fullPalette() {
    std::vector<std::int32_t> v;
    for (int i = 1; i <= kPaletteSlots; ++i) v.push_back(1000 * i + 7);
    return v;
}

// Swaps two entries by 1-based slot number: with(kFull, 63, 64) exchanges the last two, which is
// the result of shifting slot 64 up.
std::vector<std::int32_t> with(std::vector<std::int32_t> v, std::size_t i, std::size_t j) {
    std::swap(v[i - 1], v[j - 1]);
    return v;
}

// Removes the entry at 1-based slot i, so the entries after it move up one place.
std::vector<std::int32_t> without(std::vector<std::int32_t> v, std::size_t i) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i - 1));
    return v;
}

// ---- Entering and leaving ------------------------------------------------------

TEST(PaletteEditor, EditColorsShowsTheSwatchPageWithItsOwnMenus) {
    // A count of 3 shows slots 1 and 2 with colours and slot 3 empty.
    EditorRig rig;
    rig.setPalette({A, B}, 3);
    EXPECT_EQ(rig.form.visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_TRUE(rig.visibleLabels().empty());

    ASSERT_TRUE(rig.enterEditor());
    EXPECT_EQ(rig.editor->state(), 1);
    EXPECT_EQ(rig.host.colormode4, 1);
    EXPECT_EQ(rig.form.visibleMenus(),
              (std::vector<std::string>{"Options", "Choose color", "Choose non-color"}));
    EXPECT_EQ(rig.visibleLabels(), std::vector<std::string>{"Chosen colors (in order of importance):"});
    for (const char* b : {"Delete Color", "Reset Colors", "Shifter Color Upwards", "Shift Color Downwards"}) {
        EXPECT_TRUE(rig.button(b).visible()) << b;
    }
    EXPECT_EQ(rig.numsquare, 3);  // the first empty slot
    // The order is part of what is checked: correctMainFields first, then the test-run entries
    // disabled, then the main page hidden.
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"correctMainFields", "disableTestRunEntries",
                                                        "hideMainPage"}));

    ASSERT_TRUE(rig.clickMenu("Options", "Quit to main page"));
    EXPECT_EQ(rig.editor->state(), 0);
    EXPECT_EQ(rig.host.colormode4, 0);
    EXPECT_EQ(rig.form.visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_TRUE(rig.visibleLabels().empty());
    EXPECT_FALSE(rig.button("Delete Color").visible());
    EXPECT_EQ(rig.host.calls.back(), "showMainPage with controls");
}

TEST(PaletteEditor, QuitBringsBackTheMainPageDrawingFromMemory) {
    // A drawing wider than 1000 pixels, as on a wide screen.
    EditorRig rig(1280, 720);
    // Every pixel gets a value from its place, so any pixel the editor fails to restore shows up
    // in the comparison.
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) rig.surface.setPixelAt(x, y, static_cast<Colour>(x * 7 + y * 13));
    }
    const Surface::Pixels before = rig.surface.pixels();
    const fs::path cwdFile = fs::current_path() / "drawing1.bmp";
    // The file's presence in the working folder is noted so the test can require that entering and
    // quitting leave it as it was.
    const bool fileBefore = fs::exists(cwdFile);

    ASSERT_TRUE(rig.enterEditor());
    // Entering draws the swatch page over the drawing, and the comparison after quitting needs
    // that drawing back exactly.
    EXPECT_NE(rig.surface.pixels(), before);
    ASSERT_TRUE(rig.clickMenu("Options", "Quit to main page"));
    EXPECT_EQ(rig.surface.pixels(), before);
    EXPECT_EQ(fs::exists(cwdFile), fileBefore);
}

TEST(PaletteEditor, DuringTheTestRunQuitPutsTheSpriteBackAndRestartsTheTimers) {
    // A moving shape comes back moving; a stationary one (no sprite shown)
    // stays still, drawn on the page.
    for (const bool moving : {true, false}) {
        SCOPED_TRACE(moving ? "moving shape" : "stationary shape");
        EditorRig rig;
        // A test run whose last picture is a single shape.
        rig.host.testRun = true;
        rig.host.single = true;
        rig.host.spriteVisible = moving;
        rig.surface.filledBox(0, 0, 799, 599, kBorder);
        // A stationary shape exists only as pixels, so restoring the surface is what brings it
        // back.
        if (!moving) rig.surface.filledBox(300, 200, 400, 300, 12345);  // the shape, drawn
        const Surface::Pixels before = rig.surface.pixels();
        // Quitting must put back the place the host reported at entry, not the one it reports
        // afterwards.
        const SpritePlace atEntry = rig.host.place;

        ASSERT_TRUE(rig.enterEditor());
        rig.host.spriteVisible = false;  // hidden behind the editor
        rig.host.place = {5, 6, 1, 1};   // the preview moved it on meanwhile
        rig.host.calls.clear();
        ASSERT_TRUE(rig.clickMenu("Options", "Quit to main page"));
        EXPECT_EQ(rig.host.place, atEntry);
        std::vector<std::string> calls = {"putSprite", "enableTestRunEntries", "showMainPage",
                                          "restartTestRunTimers"};
        // showSprite comes right after enableTestRunEntries, and only when the shape was moving at
        // entry; spriteVisible is cleared before quitting, so the editor must go by what it saw on
        // entering.
        if (moving) calls.insert(calls.begin() + 2, "showSprite");
        EXPECT_EQ(rig.host.calls, calls);
        EXPECT_EQ(rig.surface.pixels(), before);
    }
}

// ---- Operations on the swatch page ------------------------------------------------

struct OperationCase {
    const char* name;
    std::vector<std::int32_t> before;
    int select;  // the slot pressed before the buttons
    std::vector<const char*> buttons;
    // The palette read back after the buttons, up to its first empty slot.
    std::vector<std::int32_t> after;
    // numsquare after the buttons.
    int selectedAfter;
    // numcolors after the buttons: the number of slots shown.
    int shownAfter;
};

// Runs one OperationCase per instance, each named by its `name` field.
class Operations : public ::testing::TestWithParam<OperationCase> {};

TEST_P(Operations, ChangeThePaletteAndTheSelection) {
    const OperationCase& c = GetParam();
    EditorRig rig;
    // The count shows one empty slot after the colours, capped at 64: three colours give 4, and a
    // full palette gives 64.
    rig.setPalette(c.before, static_cast<double>(std::min<std::size_t>(c.before.size() + 1, 64)));
    ASSERT_TRUE(rig.enterEditor());
    rig.pressSwatch(c.select);
    // The press must have selected the slot before the buttons act on it.
    ASSERT_EQ(rig.numsquare, c.select);
    for (const char* b : c.buttons) ASSERT_TRUE(rig.click(b)) << b;
    EXPECT_EQ(rig.palette(), c.after);
    EXPECT_EQ(rig.numsquare, c.selectedAfter);
    EXPECT_EQ(rig.numcolors, c.shownAfter);
    // None of these operations leaves the swatch page.
    EXPECT_EQ(rig.editor->state(), 1);
}

const std::vector<std::int32_t> kFull = fullPalette();

// Each case lists the palette, the slot pressed, the buttons clicked in order, then the palette,
// selection and shown count expected. In ShiftUpTwiceMovesToTheTop, slot 3's C moves to slot 2,
// giving A, C, B, then to slot 1, giving C, A, B, while the selection follows it from 3 to 1.
// ShiftUpFromSlot64 swaps the last two entries of a full palette and selects 63.
INSTANTIATE_TEST_SUITE_P(
    PaletteEditor, Operations,
    ::testing::Values(
        OperationCase{"DeleteTheMiddleOfThree", {A, B, C}, 2, {"Delete Color"}, {A, C}, 3, 3},
        OperationCase{"DeleteTheFirst", {A, B, C}, 1, {"Delete Color"}, {B, C}, 3, 3},
        OperationCase{"DeleteOnTheEmptySlotDoesNothing", {A, B, C}, 4, {"Delete Color"}, {A, B, C}, 4, 4},
        OperationCase{"DeleteTheLastOfAFullPaletteDoesNothing", kFull, 64, {"Delete Color"}, kFull, 64, 64},
        OperationCase{"DeleteInAFullPaletteShowsTheEmptySlot", kFull, 1, {"Delete Color"},
                      without(kFull, 1), 63, 64},
        OperationCase{"ShiftUpOnSlotOneDoesNothing", {A, B, C}, 1, {"Shifter Color Upwards"}, {A, B, C}, 1, 4},
        OperationCase{"ShiftUpTwiceMovesToTheTop", {A, B, C}, 3,
                      {"Shifter Color Upwards", "Shifter Color Upwards"}, {C, A, B}, 1, 4},
        OperationCase{"ShiftUpOnTheEmptySlotDoesNothing", {A, B, C}, 4, {"Shifter Color Upwards"},
                      {A, B, C}, 4, 4},
        OperationCase{"ShiftUpFromSlot64", kFull, 64, {"Shifter Color Upwards"}, with(kFull, 63, 64), 63, 64},
        OperationCase{"ShiftDownFromSlotOne", {A, B, C}, 1, {"Shift Color Downwards"}, {B, A, C}, 2, 4},
        OperationCase{"ShiftDownOntoTheEmptySlotDoesNothing", {A, B, C}, 3, {"Shift Color Downwards"},
                      {A, B, C}, 3, 4},
        OperationCase{"ShiftDownFromSlot64DoesNothing", kFull, 64, {"Shift Color Downwards"}, kFull, 64, 64},
        OperationCase{"ResetEmptiesAll", {A, B, C}, 2, {"Reset Colors"}, {}, 1, 1},
        OperationCase{"DeleteAfterResetDoesNothing", {A, B, C}, 2, {"Reset Colors", "Delete Color"}, {}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteEditor, SlotCountFollowsThePalette) {
    struct Case {
        std::vector<std::int32_t> palette;
        double count;
        double shown;
    };
    for (const Case& c : std::vector<Case>{
             {{A, B, C}, 3, 4},      // one empty slot is shown for the next colour
             {{A, B, C}, 4, 4},      // already there
             {{}, 0, 1},             // nothing shown: one empty slot
             {kFull, 64, 64},        // a full palette shows no empty slot
             {{A, B, C}, 2.5, 3},    // a hand-edited count is made whole first
             {kFull, 1000, 64},      // ... and kept to 64
             {{A}, -5, 1},           // ... and not below nothing
         }) {
        // Each case gets a fresh rig; `shown` is numcolors once entering has adjusted the count.
        EditorRig rig;
        rig.setPalette(c.palette, c.count);
        ASSERT_TRUE(rig.enterEditor());
        EXPECT_EQ(rig.numcolors, c.shown) << c.count;
    }
}

// Saving is disabled while slot 1 is selected, whatever the palette holds; clickMenu then returns
// false because the disabled entry does not run.
TEST(PaletteEditor, SaveEntryFollowsTheSelection) {
    EditorRig rig;
    rig.setPalette({A, B}, 3);
    ASSERT_TRUE(rig.enterEditor());
    // After entering, slot 3, the empty one, is selected, so saving starts enabled.
    EXPECT_TRUE(rig.entry("Options", "Save color-palette")->enabled());
    rig.pressSwatch(1);
    EXPECT_FALSE(rig.entry("Options", "Save color-palette")->enabled());
    EXPECT_FALSE(rig.clickMenu("Options", "Save color-palette"));
    rig.pressSwatch(2);
    EXPECT_TRUE(rig.entry("Options", "Save color-palette")->enabled());

    // Kept as it was: slot 1 selected disables saving even in a full palette;
    // selecting any other slot enables it again.
    EditorRig full;
    full.setPalette(kFull, 64);
    ASSERT_TRUE(full.enterEditor());
    full.pressSwatch(1);
    EXPECT_FALSE(full.entry("Options", "Save color-palette")->enabled());
    full.pressSwatch(40);
    EXPECT_TRUE(full.entry("Options", "Save color-palette")->enabled());
}

TEST(PaletteEditor, PressesOutsideEverySwatchChangeNothing) {
    EditorRig rig;
    rig.setPalette({A, B}, 3);
    ASSERT_TRUE(rig.enterEditor());
    // Slot 1 is selected first, so each stray press can be seen to leave it selected.
    rig.pressSwatch(1);
    for (const FormMousePress p : {FormMousePress{1, 7, 60}, FormMousePress{1, 63, 60},
                                   FormMousePress{1, 30, 53}, FormMousePress{1, 30, 79},
                                   FormMousePress{1, 358, 60}}) {  // slot 4 is not shown
        rig.form.pressMouse(p);
        EXPECT_EQ(rig.numsquare, 1) << p.x << "," << p.y;
    }
    // A press with button 2 still selects, and the outline's corner counts as part of slot 2's
    // cell.
    rig.form.pressMouse({2, 108, 54});  // any button, on the outline's corner
    EXPECT_EQ(rig.numsquare, 2);
}

// ---- Colour picking --------------------------------------------------------------

struct PressCase {
    const char* name;
    // The form width, which sets how many shade boxes a row holds.
    int width;
    const char* family;
    int x;
    int y;
    std::int32_t stored;  // 0: the press is ignored
};

class ShadePresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(ShadePresses, StoreTheShadeUnderThePressOrNothing) {
    const PressCase& c = GetParam();
    EditorRig rig(c.width, 600);
    rig.setPalette({A}, 2);
    ASSERT_TRUE(rig.enterEditor());
    // Grey is offered under Choose non-color; the other families sit under Choose color.
    const char* menu = std::string(c.family) == "Grey" ? "Choose non-color" : "Choose color";
    ASSERT_TRUE(rig.clickMenu(menu, c.family));
    // State 2 is the shade page.
    ASSERT_EQ(rig.editor->state(), 2);
    rig.form.pressMouse({1, c.x, c.y});
    // An ignored press keeps the shade page and the palette. A pick returns to the swatch page,
    // stores the shade in slot 2 (the selected empty slot after {A}) and moves the selection to
    // slot 3.
    if (c.stored == 0) {
        EXPECT_EQ(rig.editor->state(), 2);
        EXPECT_EQ(rig.palette(), std::vector<std::int32_t>{A});
    } else {
        EXPECT_EQ(rig.editor->state(), 1);
        EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, c.stored}));
        EXPECT_EQ(static_cast<std::int32_t>(rig.editor->lastPickedColour()), c.stored);
        EXPECT_EQ(rig.numsquare, 3);
    }
}

// Shade boxes start at x = 8 and repeat every 104 pixels; each is 82 wide and 34 high. Shade 1
// covers 8..89 by 66..99, so x = 90 or y = 100 already misses. With rows of 7, shade 12 is row 2,
// column 5. At 1024, with rows of 9, it is row 2, column 3. There the ninth box spans 840..921, so
// 880 is inside, 921 is its far edge and 930 misses.
INSTANTIATE_TEST_SUITE_P(
    PaletteEditor, ShadePresses,
    ::testing::Values(
        // 800 wide: rows of 7 at y = 66, 132, 198.
        PressCase{"Blue12At800", 800, "Blue", 8 + 4 * 104 + 40, 132 + 16, 16711680},  // shade 12
        PressCase{"Blue1Corner", 800, "Blue", 8, 66, packColour(187, 187, 255)},     // shade 1, its corner
        PressCase{"Blue1FarCorner", 800, "Blue", 89, 99, packColour(187, 187, 255)},    // the opposite corner
        PressCase{"GapRight", 800, "Blue", 90, 80, 0},                            // the gap right of it
        PressCase{"GapBelow", 800, "Blue", 50, 100, 0},                           // the gap below it
        PressCase{"RightOfTheRow", 800, "Blue", 760, 80, 0},                           // right of the row
        PressCase{"Red20", 800, "Red", 8 + 5 * 104 + 1, 198 + 1, packColour(119, 0, 0)},  // shade 20
        PressCase{"Grey14Edge", 800, "Grey", 8 + 6 * 104 + 81, 132, packColour(110, 110, 110)},  // shade 14
        // 1024 wide: rows of 9; the ninth box (x from 840) can be picked.
        PressCase{"Blue12At1024", 1024, "Blue", 8 + 2 * 104 + 40, 132 + 16, 16711680},  // shade 12
        PressCase{"NinthBoxAt1024", 1024, "Blue", 880, 80, packColour(51, 51, 255)},      // shade 9
        PressCase{"Brown18FarCorner", 1024, "Brown", 921, 132 + 33, packColour(170, 85, 0)},  // shade 18, its far corner
        PressCase{"GapAfterTheNinth", 1024, "Blue", 930, 80, 0},                            // the gap after the ninth
        PressCase{"Green20At1024", 1024, "Green", 8 + 1 * 104 + 10, 198 + 10, packColour(0, 119, 0)}),  // shade 20
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteEditor, ShadePagesReplaceEachOtherAndHideTheWayBack) {
    EditorRig rig;
    rig.setPalette({A}, 2);
    ASSERT_TRUE(rig.enterEditor());
    ASSERT_TRUE(rig.clickMenu("Choose color", "Blue"));
    // The host is told the shade page's state.
    EXPECT_EQ(rig.host.colormode4, 2);
    EXPECT_EQ(rig.visibleLabels(), std::vector<std::string>{"Please choose a shade of blue:"});
    EXPECT_EQ(rig.form.visibleMenus(), (std::vector<std::string>{"Choose color", "Choose non-color"}));
    EXPECT_FALSE(rig.button("Delete Color").visible());
    // White and Black cannot be clicked while a shade page is shown.
    EXPECT_FALSE(rig.clickMenu("Choose non-color", "White"));
    EXPECT_FALSE(rig.clickMenu("Choose non-color", "Black"));
    // Shade 1's box starts at 8, 66, the same corner the ShadePresses cases press.
    EXPECT_EQ(rig.surface.pixelAt(8, 66), shadeColour(kShadeBlue, 1));

    // The same family again leaves the page alone.
    rig.surface.setPixelAt(500, 500, 77);
    ASSERT_TRUE(rig.clickMenu("Choose color", "Blue"));
    EXPECT_EQ(rig.surface.pixelAt(500, 500), 77u);

    // A different family clears the whole page before drawing, which is why the hand-set pixel
    // turns white.
    ASSERT_TRUE(rig.clickMenu("Choose color", "Red"));
    EXPECT_EQ(rig.visibleLabels(), std::vector<std::string>{"Please choose a shade of red:"});
    EXPECT_EQ(rig.surface.pixelAt(8, 66), shadeColour(kShadeRed, 1));
    EXPECT_EQ(rig.surface.pixelAt(500, 500), kWhite);

    // 20, 70 falls inside shade 1's box, so this picks red shade 1 into slot 2 and returns to the
    // swatch page.
    rig.form.pressMouse({1, 20, 70});
    EXPECT_EQ(rig.editor->state(), 1);
    EXPECT_EQ(rig.visibleLabels(), std::vector<std::string>{"Chosen colors (in order of importance):"});
    // White and Black can be clicked again and fill the selected empty slot in turn, slots 3 and
    // 4, leaving the selection on 5.
    EXPECT_TRUE(rig.clickMenu("Choose non-color", "White"));
    EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, static_cast<std::int32_t>(shadeColour(kShadeRed, 1)),
                                                        16777213}));
    EXPECT_TRUE(rig.clickMenu("Choose non-color", "Black"));
    EXPECT_EQ(rig.palette().back(), 2);
    EXPECT_EQ(rig.numsquare, 5);
}

TEST(PaletteEditor, PicksFillAFullPaletteUpToSlot64) {
    EditorRig rig;
    rig.setPalette({A, B, C, A, B}, 6);
    ASSERT_TRUE(rig.enterEditor());
    // With slot 2 selected, a pick replaces that slot's colour instead of appending, and the
    // selection jumps to the first empty slot, 6.
    rig.pressSwatch(2);
    ASSERT_TRUE(rig.clickMenu("Choose non-color", "Black"));
    EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, 2, C, A, B}));
    EXPECT_EQ(rig.numsquare, 6);

    EditorRig full;
    full.setPalette(kFull, 64);
    ASSERT_TRUE(full.enterEditor());
    // A full palette has no empty slot, so entering selects slot 64.
    ASSERT_EQ(full.numsquare, 64);
    // The pick overwrites slot 64 and the selection stays there.
    ASSERT_TRUE(full.clickMenu("Choose non-color", "White"));
    EXPECT_EQ(full.palcolors[64], 16777213);
    EXPECT_EQ(full.numsquare, 64);
}

// ---- The whole page is cleared ------------------------------------------------------

TEST(PaletteEditor, WideFormsAreClearedBeyondAThousandPixels) {
    EditorRig rig(1280, 720);
    rig.setPalette(fullPalette(), 64);
    ASSERT_TRUE(rig.enterEditor());
    // Slot 13 stands at x = 1208 on a form 1280 wide.
    EXPECT_EQ(rig.surface.pixelAt(1208 + 42, 66), static_cast<Colour>(13 * 1000 + 7));
    // Reset must clear the page out to its far corner, 1279, 719, not just the first thousand
    // pixels.
    ASSERT_TRUE(rig.click("Reset Colors"));
    EXPECT_EQ(rig.surface.pixelAt(1208 + 42, 66), kWhite);
    EXPECT_EQ(rig.surface.pixelAt(1279, 719), kWhite);

    // setPalette writes the fields without drawing; the page changes only at the next editor
    // action.
    rig.setPalette(fullPalette(), 64);
    rig.pressSwatch(1);  // draws without clearing: all 64 again
    ASSERT_EQ(rig.surface.pixelAt(1208 + 42, 66), static_cast<Colour>(13 * 1000 + 7));
    // Opening a shade page clears slot 13's area as well.
    ASSERT_TRUE(rig.clickMenu("Choose color", "Blue"));
    EXPECT_EQ(rig.surface.pixelAt(1208 + 42, 66), kWhite);
    // On this form the shade rows hold 12 boxes; the twelfth can be picked.
    EXPECT_EQ(rig.surface.pixelAt(8 + 11 * 104 + 40, 80), 16711680u);
    // Slot 1 was selected by the press above, so this pick of blue shade 12 replaces slot 1's
    // colour.
    rig.form.pressMouse({1, 8 + 11 * 104 + 40, 80});
    EXPECT_EQ(rig.palcolors[1], 16711680);
}

// ---- Save and load pages -------------------------------------------------------------

TEST(PaletteEditor, SaveThenLoadThroughThePagesGivesTheSamePaletteAndBytes) {
    EditorRig rig;
    // An empty palette with one slot shown, so picks fill slots 1, 2 and 3 in turn.
    rig.setPalette({}, 1);
    ASSERT_TRUE(rig.enterEditor());
    ASSERT_TRUE(rig.clickMenu("Choose color", "Blue"));
    rig.form.pressMouse({1, 8 + 4 * 104 + 40, 132 + 16});  // shade 12
    ASSERT_TRUE(rig.clickMenu("Choose non-color", "White"));
    ASSERT_TRUE(rig.clickMenu("Choose non-color", "Black"));
    const std::vector<std::int32_t> made = {16711680, 16777213, 2};
    ASSERT_EQ(rig.palette(), made);

    ASSERT_TRUE(rig.clickMenu("Options", "Save color-palette"));
    // State 3 is the save page; only Options stays on the bar, and its Quit entry is disabled.
    EXPECT_EQ(rig.editor->state(), 3);
    EXPECT_EQ(rig.host.colormode4, 3);
    EXPECT_EQ(rig.form.visibleMenus(), std::vector<std::string>{"Options"});
    EXPECT_FALSE(rig.clickMenu("Options", "Quit to main page"));  // the menu is disabled here
    // The field keeps what was typed, leading blanks included; the saved name drops them and gains
    // .palette.
    ASSERT_TRUE(rig.Text11().typeOver("  mine.palette"));
    EXPECT_EQ(rig.Text11().text(), "  mine.palette");
    ASSERT_TRUE(rig.click("Done"));
    EXPECT_EQ(rig.editor->state(), 1);
    EXPECT_EQ(rig.form.visibleMenus(),
              (std::vector<std::string>{"Options", "Choose color", "Choose non-color"}));
    const std::string bytes = readFile(rig.dir / "mine.palette");
    // The file holds all 64 slots, each followed by CR LF: the three colours and 61 zeros, then
    // the count line, numcolors = 4.
    std::string expected = "16711680\r\n16777213\r\n2\r\n";
    for (int i = 0; i < 61; ++i) expected += "0\r\n";
    expected += "4\r\n";
    EXPECT_EQ(bytes, expected);
    // File2 is the load page's list and File3 the save page's; the save adds the new file to both.
    EXPECT_EQ(rig.File2().entries(), std::vector<std::string>{"mine.palette"});
    EXPECT_EQ(rig.File3().entries(), std::vector<std::string>{"mine.palette"});

    ASSERT_TRUE(rig.click("Reset Colors"));
    ASSERT_TRUE(rig.palette().empty());
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    // State 4 is the load page; with no earlier choice, its read-only field shows the first listed
    // file.
    EXPECT_EQ(rig.editor->state(), 4);
    EXPECT_EQ(rig.host.colormode4, 4);
    EXPECT_EQ(rig.Text7().text(), "mine.palette");  // the first file when none was chosen
    EXPECT_TRUE(rig.Text7().readOnly());
    ASSERT_TRUE(rig.File2().clickEntry(0));
    EXPECT_EQ(rig.editor->lastChosenFile(), "mine.palette");
    ASSERT_TRUE(rig.click("Done"));
    EXPECT_EQ(rig.editor->state(), 1);
    EXPECT_EQ(rig.palette(), made);
    // Loading shows the three colours and one empty slot, and selects that empty slot 4.
    EXPECT_EQ(rig.numcolors, 4);
    EXPECT_EQ(rig.numsquare, 4);

    ASSERT_TRUE(rig.clickMenu("Options", "Save color-palette"));
    // Clicking a listed name on the save page copies it into the name field.
    ASSERT_TRUE(rig.File3().clickEntry(0));
    EXPECT_EQ(rig.Text11().text(), "mine.palette");
    // Typing over it gives again.palette, with the same bytes, since the palette has not changed.
    ASSERT_TRUE(rig.Text11().typeOver("again"));
    ASSERT_TRUE(rig.click("Done"));
    EXPECT_EQ(readFile(rig.dir / "again.palette"), bytes);
    EXPECT_EQ(rig.File2().entries(), (std::vector<std::string>{"again.palette", "mine.palette"}));
}

TEST(PaletteEditor, TheLoadPageOffersTheNameChosenBefore) {
    EditorRig rig;
    writeFile(rig.dir / "a.palette", "255\r\n");
    writeFile(rig.dir / "b.palette", "65280\r\n");
    rig.setPalette({}, 1);
    ASSERT_TRUE(rig.enterEditor());
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    EXPECT_EQ(rig.Text7().text(), "a.palette");
    // Clicking the second entry puts its name into the read-only field.
    ASSERT_TRUE(rig.File2().clickEntry(1));
    EXPECT_EQ(rig.Text7().text(), "b.palette");
    ASSERT_TRUE(rig.click("Cancel"));
    EXPECT_TRUE(rig.palette().empty());  // Cancel loads nothing
    EXPECT_EQ(rig.editor->state(), 1);
    // Cancel loaded nothing, but the page still opens on the name chosen before it.
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    EXPECT_EQ(rig.Text7().text(), "b.palette");
    ASSERT_TRUE(rig.click("Done"));
    // A short file: every slot after its end takes the last value read.
    EXPECT_EQ(rig.palcolors[1], 65280);
    EXPECT_EQ(rig.palcolors[64], 65280);
    // Every slot now holds 65280, so the palette is full and the selection sits on slot 64.
    EXPECT_EQ(rig.numsquare, 64);
}

// A file's last line, the count, does not decide how much of it is shown:
// every colour it holds is, with one empty slot after the last.
TEST(PaletteEditor, ALoadShowsEveryColourTheFileHoldsWhateverItsCount) {
    // colours(n) writes 64 value lines, 1000 * i + 7 for the first n slots and 0 for the rest, so
    // colours(10) leaves slot 11 as the first empty slot.
    const auto colours = [](int n) {
        std::string text;
        for (int i = 1; i <= 64; ++i) text += std::to_string(i <= n ? 1000 * i + 7 : 0) + "\r\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string file;
        int numcolors;  // after the load
        int numsquare;
    };
    // In the gap case slot 2 reads 0 and becomes the selection, while the values read after it
    // keep all 64 slots shown.
    for (const Case& c : std::vector<Case>{
             {"count below the colours", colours(10) + "2\r\n", 11, 11},
             {"no count line", colours(10), 11, 11},
             {"count above the colours", colours(10) + "40\r\n", 11, 11},
             {"a gap: the colours after it are shown too", "5\r\n0\r\n7\r\n" + std::string() + "3\r\n", 64, 2},
             {"64 colours, count 1", colours(64) + "1\r\n", 64, 64},
             {"an empty file", "", 1, 1},
         }) {
        SCOPED_TRACE(c.name);
        EditorRig rig(1024, 768);
        writeFile(rig.dir / "ten.palette", c.file);
        rig.setPalette({A, B}, 3);
        ASSERT_TRUE(rig.enterEditor());
        ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
        ASSERT_TRUE(rig.click("Done"));
        ASSERT_EQ(rig.editor->state(), 1);
        EXPECT_EQ(rig.numcolors, c.numcolors);
        EXPECT_EQ(rig.numsquare, c.numsquare);
        // Every shown slot has its cell, whole on the page, and can be selected.
        const std::vector<SwatchCell> cells = swatchCells(c.numcolors, 1024, 768);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.numcolors));
        const SwatchCell& selected = cells[static_cast<std::size_t>(c.numsquare - 1)];
        // The selection mark's colour shows two pixels above the selected cell's corner.
        EXPECT_EQ(rig.surface.pixelAt(selected.x, selected.y - 2), consoleColour(12));
        // This point in the last cell's area shows the mark's colour only when the last cell is
        // the selected one, and consoleColour(0) otherwise.
        EXPECT_EQ(rig.surface.pixelAt(cells.back().x + 54, cells.back().y + 22),
                  cells.back().slot == c.numsquare ? consoleColour(12) : consoleColour(0));
        // A press on the last-but-one slot, or on slot 1 when only one is shown, must select it,
        // so the cells drawn are the ones presses find.
        rig.pressSwatch(c.numcolors == 1 ? 1 : c.numcolors - 1);
        EXPECT_EQ(rig.numsquare, c.numcolors == 1 ? 1 : c.numcolors - 1);
    }
}

// A name is cut by letters, not bytes, and a listed file is loaded by its own
// name even when that name is not text.
TEST(PaletteEditor, NamesKeepWholeLettersAndListedFilesTheirOwnBytes) {
    EditorRig rig;
    rig.setPalette({A, B, C}, 4);
    ASSERT_TRUE(rig.enterEditor());
    std::string elevenE;
    // Eleven two-byte letters: 22 bytes, but 11 letters against the field's limit of 19.
    for (int i = 0; i < 11; ++i) elevenE += "\xc3\xa9";
    ASSERT_TRUE(rig.clickMenu("Options", "Save color-palette"));
    ASSERT_TRUE(rig.Text11().typeOver(elevenE));
    EXPECT_EQ(rig.Text11().text(), elevenE);  // 11 letters fit the field's 19
    ASSERT_TRUE(rig.click("Done"));
    ASSERT_EQ(rig.editor->state(), 1);
    const std::string fileName = elevenE + ".palette";
    EXPECT_EQ(rig.File2().entries(), std::vector<std::string>{fileName});
#ifdef _WIN32
    // On Windows the name is checked as the eleven letters in a wide path.
    EXPECT_TRUE(fs::exists(rig.dir.path() / fs::path(std::wstring(11, L'\u00e9') + L".palette")));
#else
    EXPECT_TRUE(fs::exists(rig.dir / fileName));
#endif

    ASSERT_TRUE(rig.click("Reset Colors"));
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    // With no file chosen before, the field offers the first listed one.
    EXPECT_EQ(rig.Text7().text(), fileName);
    ASSERT_TRUE(rig.click("Done"));
    EXPECT_EQ(rig.editor->state(), 1);
    EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, B, C}));

#ifndef _WIN32
    // "caf" and a Latin-1 "é": bytes that are no UTF-8. The list and the
    // field show a replacement character; Done loads the file itself.
    writeFile(rig.dir / "caf\xe9.palette", "255\r\n0\r\n");
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    const std::string shown = "caf\xef\xbf\xbd.palette";
    // The non-UTF-8 name is listed first, shown with a replacement character.
    ASSERT_EQ(rig.File2().entries(), (std::vector<std::string>{shown, fileName}));
    ASSERT_TRUE(rig.File2().clickEntry(0));
    EXPECT_EQ(rig.Text7().text(), shown);
    ASSERT_TRUE(rig.click("Done"));
    EXPECT_EQ(rig.editor->state(), 1);
    // The file held 255 then 0, and palette() stops at the 0.
    EXPECT_EQ(rig.palette(), std::vector<std::int32_t>{255});
    // The load page opens again on that file.
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    EXPECT_EQ(rig.Text7().text(), shown);
    // lastChosenFile keeps the file's own bytes, while the field shows the readable form.
    EXPECT_EQ(rig.editor->lastChosenFile(), "caf\xe9.palette");
#endif
}

TEST(PaletteEditor, AFailedSaveStaysOnThePageWithItsReason) {
    struct Case {
        const char* name;
        const char* typed;  // nullptr: nothing typed
        bool folderMissing;
        const char* reasonHas;
    };
    for (const Case& c : std::vector<Case>{
             {"no name", nullptr, false, "type a name for the palette first"},
             {"blanks", "   ", false, "blanks alone are no name"},
             {"only an extension", ".palette", false, "first full stop (.), so nothing is left of \".palette\""},
             {"a way up", "../evil", false, "first full stop (.), so nothing is left of \"../evil\""},
             {"two stops", "..", false, "nothing is left of \"..\""},
             {"hidden", ".hidden", false, "nothing is left of \".hidden\""},
             {"a slash", "a/b", false, "cannot hold < > : \" / \\ | ? * or control"},
             {"a drive", "D:x", false, "cannot hold < > :"},
             {"a stream", "ab:c", false, "cannot hold < > :"},
             {"a device", "Con", false, "Con is the name of a device on Windows"},
             {"a missing folder", "mine", true, "mine.palette"},
         }) {
        SCOPED_TRACE(c.name);
        testing::TempDir other;
        // In the missing-folder case the palette folder is a path inside another temporary folder
        // that is never created; otherwise an empty path makes the rig use its own folder.
        const fs::path folder = c.folderMissing ? other / "gone" : fs::path();
        EditorRig rig(800, 600, folder);
        // keep.palette sits in rig.dir, which is the palette folder except in the missing-folder
        // case; either way it must come through untouched.
        writeFile(rig.dir / "keep.palette", "1\r\n");
        rig.setPalette({A, B}, 3);
        ASSERT_TRUE(rig.enterEditor());
        ASSERT_TRUE(rig.clickMenu("Options", "Save color-palette"));
        if (c.typed != nullptr) {
            ASSERT_TRUE(rig.Text11().typeOver(c.typed));
        }
        ASSERT_TRUE(rig.click("Done"));
        // A failed save keeps the save page and its name field, and adds one label that gives the
        // reason on a single line.
        EXPECT_EQ(rig.editor->state(), 3);
        EXPECT_TRUE(rig.Text11().visible());
        const std::vector<std::string> labels = rig.visibleLabels();
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_NE(labels[1].find(c.reasonHas), std::string::npos) << labels[1];
        EXPECT_EQ(labels[1].find('\n'), std::string::npos);
        EXPECT_EQ(readFile(rig.dir / "keep.palette"), "1\r\n");

        // Cancel returns to the swatch page with the reason gone and the palette as it was.
        ASSERT_TRUE(rig.click("Cancel"));
        EXPECT_EQ(rig.editor->state(), 1);
        EXPECT_EQ(rig.visibleLabels(), std::vector<std::string>{"Chosen colors (in order of importance):"});
        EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, B}));
    }
}

// Root writes into any folder, so as root the editor runs in a child
// process as the user "nobody".
TEST(PaletteEditor, AnUnwritableFolderIsReportedAndTheOldFileKept) {
#ifdef _WIN32
    GTEST_SKIP() << "folder modes are POSIX; Windows folders have access lists";
#else
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    const bool root = ::geteuid() == 0;
    testing::TempDir dir;
    const fs::path folder = dir / "palettes";
    fs::create_directory(folder);
    writeFile(folder / "mine.palette", "1\r\n");
    // As root, the temporary folder is opened to search by others, and the palette folder and its
    // file are handed to nobody, so that once the child drops root it can reach the folder but not
    // write to it.
    if (root) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNoGroup), 0);
        ASSERT_EQ(::chown((folder / "mine.palette").c_str(), kNobody, kNoGroup), 0);
    }
    // Mode 0500 leaves the owner read and search but no write, so no file can be created or
    // replaced there.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);

    const testing::ChildResult run = testing::runInChild(std::chrono::seconds(20), [&](std::string& report) {
        // Groups and the group id are dropped before the user id, because a process that has given
        // up root can no longer change them.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
            report = "skip: cannot become nobody";
            return 0;
        }
        // If a probe file can be created, the folder is writable anyway, and the test skips
        // instead of failing.
        const int probe = ::open((folder / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (probe >= 0) {
            report = "skip: the folder is writable all the same";
            return 0;
        }
        EditorRig rig(800, 600, folder);
        rig.setPalette({A, B}, 3);
        if (!rig.enterEditor() || !rig.clickMenu("Options", "Save color-palette") ||
            !rig.Text11().typeOver("mine") || !rig.click("Done")) {
            report = "the editor could not be driven";
            return 1;
        }
        // The report records the state, whether the last label names the failure, and the file's
        // bytes, so the parent compares them all as one string.
        report += "state " + std::to_string(rig.editor->state());
        report += rig.visibleLabels().back().find("Not saved: mine.palette") != std::string::npos
                      ? ", reported"
                      : ", not reported";
        report += ", file " + readFile(folder / "mine.palette");
        return 0;
    });
    ::chmod(folder.c_str(), 0700);
    ASSERT_TRUE(run.finished);
    // A report starting with "skip:" comes from the child's own checks.
    if (run.report.rfind("skip:", 0) == 0) GTEST_SKIP() << run.report;
    EXPECT_EQ(run.exitStatus, 0);
    // Expected: still on the save page, the failure named, and mine.palette still holding 1.
    EXPECT_EQ(run.report, "state 3, reported, file 1\r\n");
#endif
}

TEST(PaletteEditor, AFileThatVanishedIsReportedAndLeftOffTheList) {
    EditorRig rig;
    writeFile(rig.dir / "gone.palette", "255\r\n");
    rig.setPalette({A, B}, 3);
    ASSERT_TRUE(rig.enterEditor());
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    ASSERT_EQ(rig.Text7().text(), "gone.palette");
    // The file is removed after the page has listed it, so Done meets a name that no longer
    // exists.
    fs::remove(rig.dir / "gone.palette");
    ASSERT_TRUE(rig.click("Done"));
    // The load page stays, the message names the file, the list no longer shows it, and the
    // palette is untouched.
    EXPECT_EQ(rig.editor->state(), 4);
    EXPECT_NE(rig.visibleLabels().back().find("gone.palette is no longer"), std::string::npos);
    EXPECT_TRUE(rig.File2().entries().empty());
    EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, B}));

    // With no palette file at all, Done says so.
    EditorRig empty;
    ASSERT_TRUE(empty.enterEditor());
    ASSERT_TRUE(empty.clickMenu("Options", "Load color-palette"));
    // With no file, the field is empty, and Done reports that instead of loading.
    EXPECT_EQ(empty.Text7().text(), "");
    ASSERT_TRUE(empty.click("Done"));
    EXPECT_EQ(empty.editor->state(), 4);
    EXPECT_EQ(empty.visibleLabels().back(), "There is no palette file to load.");
}

// ---- At the form's density ------------------------------------------------------------

// A rig at `dpi` on a form as large as `width` x `height` pixels are at the
// standard density.
std::unique_ptr<EditorRig> rigAt(int dpi, int width = 1024, int height = 768) {
    // Scales the standard size by dpi / kStandardDpi with integer division: 1024 x 768 gives 2048
    // x 1536 at 192 and 1536 x 1152 at 144.
    return std::make_unique<EditorRig>(width * dpi / kStandardDpi, height * dpi / kStandardDpi, fs::path(), dpi);
}

// Whether `big` is `half` with each pixel drawn as two by two.
::testing::AssertionResult doubled(const Surface& big, const Surface& half) {
    // Compares each pixel of big with the pixel of half at x / 2, y / 2, so big pixels 0 and 1
    // both map to half's pixel 0.
    if (big.width() != 2 * half.width() || big.height() != 2 * half.height())
        return ::testing::AssertionFailure() << "sizes " << big.width() << " x " << big.height();
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            if (big.pixelAt(x, y) != half.pixelAt(x / 2, y / 2))
                return ::testing::AssertionFailure() << "differs at " << x << ", " << y << ": " << big.pixelAt(x, y)
                                                     << " for " << half.pixelAt(x / 2, y / 2);
        }
    }
    return ::testing::AssertionSuccess();
}

// Twelve slots with colours, white, a family label of each width and an
// empty thirteenth: two rows at 1024 pixels.
std::vector<std::int32_t> mixedPalette() {
    return {A, -3, B, 16777213, -7, C, -1, 2, -2, 1000007, -4, 44444};
}

// The same steps at 96 and at 192 dots per inch leave the same page, each
// pixel doubled: numbers, labels, colour boxes, outlines, the selection's
// red outline, the shade boxes and the keyboard's ring.
TEST(PaletteEditorDensity, At192EveryPageIsThePageAt96Doubled) {
    // Both rigs show the same form, one at twice the density, so each step can be compared pixel
    // for pixel.
    const auto standard = rigAt(96);
    const auto dense = rigAt(192);
    struct Step {
        const char* name;
        std::function<void(EditorRig&)> act;
    };
    const std::vector<Step> steps = {
        {"the swatch page", [](EditorRig& r) { ASSERT_TRUE(r.enterEditor()); }},
        {"arrows move the selection", [](EditorRig& r) {
             r.editor->keyPressed(Key::Up);
             r.editor->keyPressed(Key::Left);
         }},
        {"a press selects slot 4", [](EditorRig& r) { r.pressSwatch(4); }},
        {"a shade page", [](EditorRig& r) { ASSERT_TRUE(r.clickMenu("Choose color", "Purple")); }},
        {"arrows move the ring", [](EditorRig& r) {
             r.editor->keyPressed(Key::Down);
             r.editor->keyPressed(Key::Right);
         }},
        {"Enter picks the marked shade", [](EditorRig& r) { r.editor->keyPressed(Key::Enter); }},
        {"another shade page, the ring where it was", [](EditorRig& r) {
             ASSERT_TRUE(r.clickMenu("Choose non-color", "Grey"));
         }},
    };
    // setPalette does not draw, so the first step, entering, draws both pages from the same
    // palette.
    for (EditorRig* r : {standard.get(), dense.get()}) r->setPalette(mixedPalette(), 13);
    // Each step runs on both rigs before comparing, and the states must match first, so the pixel
    // check compares like pages.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*standard);
        step.act(*dense);
        ASSERT_EQ(dense->editor->state(), standard->editor->state());
        EXPECT_TRUE(doubled(dense->surface, standard->surface));
    }
    EXPECT_EQ(dense->palette(), standard->palette());
    // Slot 4 was selected by the press. On the purple page the ring moves from shade 1 down to 10
    // and right to 11, with rows of 9 as at 1024, and Enter stores shade 11 there.
    EXPECT_EQ(dense->palcolors[4], static_cast<std::int32_t>(shadeColour(kShadePurple, 11)));
}

// A press at the middle of a box at the form's density picks what the
// same press picks at the standard density; the box's own corners pick it
// too, the pixel beyond them does not.
TEST(PaletteEditorDensity, PressesPickWhatTheyPickAt96) {
    for (const int dpi : {144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dots per inch");
        const auto rig = rigAt(dpi);
        const int width = rig->surface.width();
        const auto scaled = [dpi](int standard) { return standard * dpi / kStandardDpi; };

        // shadeBoxes(1024) is the standard layout; `boxes` is the layout at this density on the
        // scaled form.
        const std::array<ShadeBox, 20> standardBoxes = shadeBoxes(1024);
        const std::array<ShadeBox, 20> boxes = shadeBoxes(width, dpi);
        for (const ShadeBox& b : standardBoxes) {
            SCOPED_TRACE("shade " + std::to_string(b.entry));
            // The centre rounds up, (left + right + 1) / 2, before scaling: a box 8..89 has its
            // centre at 49, which is 98 at 192 dots per inch.
            const int x = scaled((b.left + b.right + 1) / 2);
            const int y = scaled((b.top + b.bottom + 1) / 2);
            EXPECT_EQ(shadeAt(x, y, width, dpi), b.entry);
            const ShadeBox& at = boxes[static_cast<std::size_t>(b.entry - 1)];
            // The scaled box's own corner pixels must pick its shade, and the pixel just right of
            // it or just above it must pick nothing.
            EXPECT_EQ(shadeAt(at.left, at.top, width, dpi), b.entry);
            EXPECT_EQ(shadeAt(at.right, at.bottom, width, dpi), b.entry);
            EXPECT_EQ(shadeAt(at.right + 1, y, width, dpi), std::nullopt);
            EXPECT_EQ(shadeAt(x, at.top - 1, width, dpi), std::nullopt);
        }
        // Through the editor: a press at the middle of shade 12's box.
        rig->setPalette({A}, 2);
        ASSERT_TRUE(rig->enterEditor());
        ASSERT_TRUE(rig->clickMenu("Choose color", "Blue"));
        const ShadeBox& twelve = standardBoxes[11];
        // +40 and +16 fall inside shade 12's standard box, and their scaled point must fall inside
        // the dense one.
        rig->form.pressMouse({1, scaled(twelve.left + 40), scaled(twelve.top + 16)});
        EXPECT_EQ(rig->palette(), (std::vector<std::int32_t>{A, static_cast<std::int32_t>(shadeColour(kShadeBlue, 12))}));

        // Slots: the middle of each colour box selects its slot; the
        // outline's corners select it, the pixel beyond them nothing.
        rig->setPalette(mixedPalette(), 13);
        const std::vector<SwatchCell> standardCells = swatchCells(13, 1024, 768);
        const std::vector<SwatchCell> cells = swatchCells(13, width, rig->surface.height(), dpi);
        ASSERT_EQ(cells.size(), standardCells.size());
        for (const SwatchCell& c : standardCells) {
            SCOPED_TRACE("slot " + std::to_string(c.slot));
            // The selection is first set to another slot, so a match after the press shows that
            // the press made it.
            rig->numsquare = c.slot == 1 ? 2 : 1;
            rig->form.pressMouse({1, scaled(c.x + 42), scaled(c.y + 10)});
            EXPECT_EQ(rig->numsquare, c.slot);
            const PixelBox& o = cells[static_cast<std::size_t>(c.slot - 1)].outline;
            const int h = rig->surface.height();
            // Hits are found by the outline: its corners select the slot, and the pixel left of it
            // or below it selects nothing.
            EXPECT_EQ(swatchAt(o.left, o.top, 13, width, h, dpi), c.slot);
            EXPECT_EQ(swatchAt(o.right, o.bottom, 13, width, h, dpi), c.slot);
            EXPECT_EQ(swatchAt(o.left - 1, o.top, 13, width, h, dpi), std::nullopt);
            EXPECT_EQ(swatchAt(o.right, o.bottom + 1, 13, width, h, dpi), std::nullopt);
        }
    }
}

// Every place and size on the drawn pages is the standard one at the
// form's density, within a pixel; the rows hold as many boxes.
TEST(PaletteEditorDensity, BoxesAndCellsScaleWithinAPixel) {
    // Compares a pixel position with the exact scaled value, allowing one pixel of rounding.
    const auto within = [](int got, double want) { return std::abs(got - want) <= 1.0; };
    for (const int dpi : {120, 144, 192}) {
        const double k = dpi / 96.0;
        // At 120 dots per inch k is 1.25, giving a 1280 x 960 form.
        const int width = static_cast<int>(1024 * k);
        const int height = static_cast<int>(768 * k);
        SCOPED_TRACE(std::to_string(dpi) + " dots per inch");
        const std::array<ShadeBox, 20> standard = shadeBoxes(1024);
        const std::array<ShadeBox, 20> boxes = shadeBoxes(width, dpi);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const ShadeBox& s = standard[i];
            const ShadeBox& b = boxes[i];
            // Right and bottom are compared as right + 1 and bottom + 1, the exclusive ends, so
            // sizes must scale as well as places.
            EXPECT_TRUE(within(b.left, s.left * k) && within(b.top, s.top * k) && within(b.right + 1, (s.right + 1) * k) &&
                        within(b.bottom + 1, (s.bottom + 1) * k))
                << "shade " << i + 1 << ": " << b.left << ", " << b.top << " to " << b.right << ", " << b.bottom;
        }
        const std::vector<SwatchCell> standardCells = swatchCells(64, 1024, 768);
        const std::vector<SwatchCell> cells = swatchCells(64, width, height, dpi);
        ASSERT_EQ(cells.size(), standardCells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            for (const auto& [b, s] : {std::pair{cells[i].outline, standardCells[i].outline},
                                       std::pair{cells[i].colourBox, standardCells[i].colourBox}}) {
                EXPECT_TRUE(within(b.left, s.left * k) && within(b.top, s.top * k) &&
                            within(b.right + 1, (s.right + 1) * k) && within(b.bottom + 1, (s.bottom + 1) * k))
                    << "slot " << i + 1 << ": " << b.left << ", " << b.top << " to " << b.right << ", " << b.bottom;
            }
        }
    }
}

// The places of the shown controls, in pixels at the form's density.
std::vector<PixelPlace> shownControls(const HeadlessDialogForm& form) {
    std::vector<PixelPlace> places;
    // Each control is tried as each kind; a cast that does not match gives null and adds nothing.
    const auto add = [&](const auto* control) {
        // Places are held in twips and converted at the form's density.
        if (control != nullptr && control->visible()) places.push_back(pixelPlace(control->place(), form.dotsPerInch()));
    };
    for (const auto& c : form.controls()) {
        add(dynamic_cast<const HeadlessLabel*>(c.get()));
        add(dynamic_cast<const HeadlessButton*>(c.get()));
        add(dynamic_cast<const HeadlessTextField*>(c.get()));
        add(dynamic_cast<const HeadlessListBox*>(c.get()));
    }
    return places;
}

// The first pixel drawn on the page (not the page's white) that a shown
// control covers; nothing when none is.
std::optional<std::pair<int, int>> drawnUnderAControl(const EditorRig& rig) {
    for (const PixelPlace& p : shownControls(rig.form)) {
        // Only pixels inside the surface are checked, since a control may reach past the drawing.
        for (int y = p.top; y < p.top + p.height; ++y)
            for (int x = p.left; x < p.left + p.width; ++x)
                if (rig.surface.contains(x, y) && rig.surface.pixelAt(x, y) != kWhite) return std::pair{x, y};
    }
    return std::nullopt;
}

// Nothing drawn runs under a caption or a button: a full palette of 64
// slots (8 rows on the smaller form), a shade page with the ring on the
// first shade, next to the prompt.
TEST(PaletteEditorDensity, NothingDrawnRunsUnderACaptionOrAButton) {
    struct Case {
        int dpi, width, height;
    };
    for (const Case& c : {Case{96, 800, 600}, Case{144, 800, 600}, Case{192, 800, 600}, Case{192, 1024, 768}}) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dots per inch, " + std::to_string(c.width));
        const auto rig = rigAt(c.dpi, c.width, c.height);
        rig->setPalette(fullPalette(), 64);
        ASSERT_TRUE(rig->enterEditor());
        ASSERT_EQ(swatchCells(64, rig->surface.width(), rig->surface.height(), c.dpi).size(), 64u);
        EXPECT_EQ(shownControls(rig->form).size(), 5u);  // the caption and four buttons
        // No pixel other than white may lie under the caption or the buttons.
        EXPECT_EQ(drawnUnderAControl(*rig), std::nullopt);
        ASSERT_TRUE(rig->clickMenu("Choose color", "Blue"));
        EXPECT_EQ(shownControls(rig->form).size(), 1u);  // the prompt
        EXPECT_EQ(drawnUnderAControl(*rig), std::nullopt);
    }
}

// ---- The keyboard ------------------------------------------------------------------

// The ring of the keyboard's mark around a shade box stands three and four
// pixels clear of the box.
bool markedAround(const Surface& surface, int entry) {
    // The box's corners are left, top and left + 81, top + 33, the 82 x 34 box that ShadePresses
    // presses.
    const ShadeBox box = shadeBoxes(surface.width())[static_cast<std::size_t>(entry - 1)];
    for (int clear = 3; clear <= 4; ++clear) {
        if (surface.pixelAt(box.left - clear, box.top - clear) != consoleColour(0) ||
            surface.pixelAt(box.left + 81 + clear, box.top + 33 + clear) != consoleColour(0))
            return false;
    }
    // White at two and at five pixels out shows the ring is two pixels wide and stands off the
    // box.
    return surface.pixelAt(box.left - 2, box.top - 2) == kWhite && surface.pixelAt(box.left - 5, box.top - 5) == kWhite;
}

TEST(PaletteEditorKeys, ArrowsMoveTheShadeMarkAndEnterOrSpacePicksTheMarkedShade) {
    using K = Key;
    struct Case {
        int width;
        std::vector<Key> arrows;
        int marked;
    };
    // 800 wide: rows of 7, 7 and 6; 1024 wide: rows of 9, 9 and 2.
    const std::vector<Case> cases = {
        {800, {}, 1},
        {800, {K::Left, K::Up}, 1},
        {800, {K::Right, K::Right}, 3},
        {800, {K::Down}, 8},
        {800, {K::Down, K::Down, K::Down}, 15},
        {800, {K::Right, K::Right, K::Right, K::Right, K::Right, K::Right, K::Down, K::Down}, 20},
        {800, {K::Down, K::Down, K::Right, K::Right, K::Right, K::Right, K::Right, K::Right}, 20},
        {1024, {K::Right, K::Right, K::Down}, 12},
        {1024, {K::Down, K::Down, K::Up}, 10},
        {1024, {K::Right, K::Right, K::Right, K::Right, K::Right, K::Right, K::Right, K::Right, K::Down, K::Down}, 20},
    };
    // At 800 the shades run 1..7, 8..14, 15..20. Left and Up at shade 1 stay there, and Down from
    // 15 has no row below. Six Rights from 1 reach 7, and two Downs then reach 20, the last box,
    // since row 3 has no seventh. From 15, six Rights stop at 20. At 1024, Down, Down, Up goes 1,
    // 10, 19, then back to 10.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        EditorRig rig(c.width, 600);
        rig.setPalette({A}, 2);
        ASSERT_TRUE(rig.enterEditor());
        ASSERT_TRUE(rig.clickMenu("Choose color", "Blue"));
        EXPECT_TRUE(markedAround(rig.surface, 1));
        // Each arrow is taken by the editor.
        for (const Key k : c.arrows) EXPECT_TRUE(rig.editor->keyPressed(k));
        EXPECT_EQ(rig.editor->markedShade(), c.marked);
        EXPECT_TRUE(markedAround(rig.surface, c.marked));
        if (c.marked != 1) {
            EXPECT_FALSE(markedAround(rig.surface, 1));
        }
        // Enter in one half of the cases, Space in the other: a pick as a
        // press on that shade makes it.
        ASSERT_TRUE(rig.editor->keyPressed(i % 2 == 0 ? Key::Enter : Key::Space));
        EXPECT_EQ(rig.editor->state(), 1);
        EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{A, static_cast<std::int32_t>(shadeColour(kShadeBlue, c.marked))}));
        // The pick goes into slot 2 and the selection moves on to slot 3.
        EXPECT_EQ(rig.numsquare, 3);
    }
}

TEST(PaletteEditorKeys, TheMarkStaysWhereItWasOnTheNextShadePage) {
    EditorRig rig;
    ASSERT_TRUE(rig.enterEditor());
    ASSERT_TRUE(rig.clickMenu("Choose color", "Blue"));
    // Down moves the ring from shade 1 to 8 at the default width of 800.
    rig.editor->keyPressed(Key::Down);
    ASSERT_TRUE(rig.clickMenu("Choose color", "Red"));
    EXPECT_TRUE(markedAround(rig.surface, 8));
    // Enter stores red shade 8 into slot 1, the slot selected in the empty palette.
    rig.editor->keyPressed(Key::Enter);
    ASSERT_TRUE(rig.clickMenu("Choose non-color", "Grey"));
    EXPECT_TRUE(markedAround(rig.surface, 8));
    rig.editor->keyPressed(Key::Space);
    EXPECT_EQ(rig.palette(), (std::vector<std::int32_t>{static_cast<std::int32_t>(shadeColour(kShadeRed, 8)),
                                                        static_cast<std::int32_t>(shadeColour(kShadeGrey, 8))}));
}

// An arrow on the swatch page leaves the page exactly as a press on the
// slot it leads to does.
TEST(PaletteEditorKeys, ArrowsMoveTheSelectionAsAPressOnTheSlotDoes) {
    struct Case {
        int from;
        Key key;
        int to;
    };
    // Ten colours and the empty eleventh slot, 800 wide: 8 cells a row.
    const std::vector<Case> cases = {
        {1, Key::Left, 1},  {1, Key::Right, 2}, {2, Key::Down, 10}, {5, Key::Down, 11},
        {10, Key::Up, 2},   {11, Key::Right, 11}, {3, Key::Up, 3},  {9, Key::Left, 8},
    };
    std::vector<std::int32_t> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(1000 * i + 7);
    // Cells run 1..8, then 9..11. Down from 2 is 10; Down from 5 has no cell below and lands on
    // 11, the last; Left from 9 goes back to 8 at the end of the row above; Up from 3 and Right
    // from 11 stay where they are.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EditorRig byKey;
        byKey.setPalette(ten, 11);
        ASSERT_TRUE(byKey.enterEditor());
        byKey.pressSwatch(c.from);
        EXPECT_TRUE(byKey.editor->keyPressed(c.key));
        EXPECT_EQ(byKey.numsquare, c.to);

        EditorRig byPress;
        byPress.setPalette(ten, 11);
        ASSERT_TRUE(byPress.enterEditor());
        byPress.pressSwatch(c.from);
        // The second rig presses its way to the same slot, and both drawings must match pixel for
        // pixel.
        byPress.pressSwatch(c.to);
        EXPECT_EQ(byKey.surface.pixels(), byPress.surface.pixels());
        // Saving is enabled exactly when the new selection is not slot 1.
        EXPECT_EQ(byKey.entry("Options", "Save color-palette")->enabled(), c.to > 1);
    }
}

// The editor takes the keys its page has a use for and lets the others go
// on to the control that has the keyboard (a list's or a field's arrows, a
// button's Space).
TEST(PaletteEditorKeys, KeysWithoutAUseOnThePageGoOn) {
    EditorRig rig;
    std::filesystem::create_directories(rig.paletteFolder);
    writeFile(rig.paletteFolder / "one.palette", "255\r\n0\r\n");
    rig.setPalette({A}, 2);
    // Before entering, the editor takes no key and leaves them all to the main page.
    for (const Key k : {Key::Left, Key::Space, Key::Enter, Key::Escape, Key::Other}) {
        EXPECT_FALSE(rig.editor->keyPressed(k));  // the main page's
    }
    ASSERT_TRUE(rig.enterEditor());
    // On the swatch page Space and Enter go on, while arrows move the selection.
    EXPECT_FALSE(rig.editor->keyPressed(Key::Space));
    EXPECT_FALSE(rig.editor->keyPressed(Key::Enter));
    EXPECT_TRUE(rig.editor->keyPressed(Key::Left));
    rig.pressSwatch(2);
    ASSERT_TRUE(rig.clickMenu("Options", "Save color-palette"));
    // The save page gives the name field the keyboard, and its keys go on to the field, apart from
    // Escape, which the editor takes.
    EXPECT_EQ(rig.form.focusedControl(), &rig.Text11());
    for (const Key k : {Key::Left, Key::Right, Key::Up, Key::Down, Key::Space, Key::Other}) {
        EXPECT_FALSE(rig.editor->keyPressed(k));
    }
    EXPECT_TRUE(rig.editor->keyPressed(Key::Escape));
    ASSERT_TRUE(rig.clickMenu("Options", "Load color-palette"));
    EXPECT_EQ(rig.form.focusedControl(), &rig.Text7());
    EXPECT_FALSE(rig.editor->keyPressed(Key::Down));
    // On the load page Enter is taken and loads the offered one.palette; the file holds 255 then
    // 0, so palette() reads {255}.
    EXPECT_TRUE(rig.editor->keyPressed(Key::Enter));  // loads "one"
    EXPECT_EQ(rig.palette(), std::vector<std::int32_t>{255});
}

}  // namespace
}  // namespace plorvane
