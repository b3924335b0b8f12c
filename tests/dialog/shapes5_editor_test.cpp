// The palette editor inside the configuration dialog: "Edit colors" from
// the main page, a colour picked and saved, and back to the main page as it
// was, with and without the test run.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/shapes5.h"
#include "dialog_fixture.h"
#include "palettes/shade_tables.h"
#include "settings/settings_file.h"

namespace plorvane {
namespace {

using testing::DialogRun;
using testing::firstDifference;
using testing::readFile;
using testing::writeFile;
using testing::doneWithDefaults;

// The shown button with this caption (the editor's "Done" and "Cancel"
// share their captions with the main page's).
HeadlessButton* shownButton(HeadlessDialogForm& form, const std::string& caption) {
    for (const auto& c : form.controls()) {
        auto* b = dynamic_cast<HeadlessButton*>(c.get());
        if (b != nullptr && b->visible() && b->caption() == caption) return b;
    }
    return nullptr;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(ConfigDialogEditor, MenusStandAtTheirPlacesOnTheBar) {
    DialogRun run;
    run.open();
    std::vector<std::string> bar;
    for (const auto& m : run.form().menuBar().items()) bar.push_back(m->caption());
    EXPECT_EQ(bar, (std::vector<std::string>{"Options", "Options", "Pattern mode", "Choose color",
                                             "Choose non-color"}));
    EXPECT_EQ(run.form().visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
}

TEST(ConfigDialogEditor, PickSaveAndBackToTheMainPage) {
    DialogRun run;
    shapes5& d = run.open();
    const Surface::Pixels mainPage = d.formSurface().pixels();

    ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
    EXPECT_EQ(run.form().visibleMenus(),
              (std::vector<std::string>{"Options", "Choose color", "Choose non-color"}));
    EXPECT_FALSE(d.Command3->visible());
    EXPECT_FALSE(d.Text2->visible());

    ASSERT_TRUE(run.chooseShown("Choose color", "Blue"));
    run.form().pressMouse({1, 8 + 4 * 104 + 40, 132 + 16});  // shade 12 on a form 800 wide
    EXPECT_EQ(d.palcolors[1], 16711680);
    EXPECT_EQ(d.numsquare, 2);

    ASSERT_TRUE(run.chooseShown("Options", "Save color-palette"));
    ASSERT_TRUE(run.form().textField(3840, 240)->typeOver("mine"));
    ASSERT_TRUE(shownButton(run.form(), "Done")->click());
    const std::vector<std::string> file = lines(readFile(run.data.paletteFolder() / "mine.palette"));
    ASSERT_EQ(file.size(), 65u);
    EXPECT_EQ(file[0], "16711680\r");
    EXPECT_EQ(file[1], "0\r");
    EXPECT_EQ(file[64], "2\r");

    ASSERT_TRUE(run.chooseShown("Options", "Quit to main page"));
    EXPECT_EQ(d.colormode4, 0);
    EXPECT_EQ(run.form().visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_TRUE(d.Command3->visible());
    EXPECT_TRUE(d.Text2->visible());
    EXPECT_FALSE(d.Text1->visible());
    EXPECT_EQ(d.formSurface().pixels(), mainPage);

    // Done writes the edited palette with the settings.
    ASSERT_TRUE(DialogRun::button(d.Command3).click());
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
    EXPECT_EQ(back.palcolors[1], 16711680);
    EXPECT_EQ(back.palcolors[2], 0);
    EXPECT_EQ(back.fields.numcolors, 2);
}

TEST(ConfigDialogEditor, ThreeShadesSavedAsMineBecomeTheUserDefinedColours) {
    DialogRun run;
    shapes5& d = run.open();
    ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
    // Blue shade 12, red shade 1, grey shade 20 (rows of 7 on a form 800 wide).
    const std::vector<std::pair<const char*, std::pair<int, int>>> picks = {
        {"Blue", {8 + 4 * 104 + 40, 132 + 16}}, {"Red", {8 + 40, 66 + 16}}, {"Grey", {8 + 5 * 104 + 40, 198 + 16}}};
    for (const auto& [family, at] : picks) {
        ASSERT_TRUE(run.chooseShown(std::string(family) == "Grey" ? "Choose non-color" : "Choose color", family));
        run.form().pressMouse({1, at.first, at.second});
    }
    const std::vector<std::int32_t> chosen = {16711680, packColour(255, 187, 187), packColour(59, 59, 59)};
    ASSERT_EQ(std::vector<std::int32_t>(d.palcolors.begin() + 1, d.palcolors.begin() + 4), chosen);

    ASSERT_TRUE(run.chooseShown("Options", "Save color-palette"));
    ASSERT_TRUE(run.form().textField(3840, 240)->typeOver("mine"));
    ASSERT_TRUE(shownButton(run.form(), "Done")->click());
    ASSERT_TRUE(run.chooseShown("Options", "Quit to main page"));
    ASSERT_TRUE(run.choose({"Options", "Color mode", "User defined colors"}));
    ASSERT_TRUE(DialogRun::button(d.Command3).click());

    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
    EXPECT_EQ(std::vector<std::int32_t>(back.palcolors.begin() + 1, back.palcolors.begin() + 5),
              (std::vector<std::int32_t>{chosen[0], chosen[1], chosen[2], 0}));
    EXPECT_EQ(back.fields.numcolors, 4);
    EXPECT_EQ(back.fields.upalette, 0);
    EXPECT_EQ(back.fields.tcolor, 1);
    EXPECT_EQ(back.fields.tcolor2, 1);
    PaletteSlots saved{};
    double count = 0;
    ASSERT_TRUE(readPaletteFile(run.data.paletteFolder() / "mine.palette", saved, count));
    EXPECT_EQ(saved, back.palcolors);
    EXPECT_EQ(count, 4);
}

// Ten colours under a count of 2, from the settings file or a palette file:
// all ten are shown and Done writes all ten.
TEST(ConfigDialogEditor, DoneWritesEveryColourThatWasReadWhateverTheFilesCount) {
    PaletteSlots ten{};
    for (int i = 1; i <= 10; ++i) ten[static_cast<std::size_t>(i)] = 1000 * i + 7;
    for (const bool fromPaletteFile : {false, true}) {
        SCOPED_TRACE(fromPaletteFile ? "loaded palette file" : "settings file");
        DialogRun run(1024, 768);
        // A hand-edited settings file: the count 2 on line 1, ten colours below.
        SettingsFields f = doneWithDefaults();
        f.numcolors = 2;
        const std::string firstLine = settingsFileText(f, {});
        f.numcolors = 64;
        const std::string all = settingsFileText(f, fromPaletteFile ? PaletteSlots{} : ten);
        std::filesystem::create_directories(run.data.root());
        writeFile(run.data.settingsFile(),
                  firstLine.substr(0, firstLine.find('\n') + 1) + all.substr(all.find('\n') + 1));
        std::filesystem::create_directories(run.data.paletteFolder());
        writeFile(run.data.paletteFolder() / "ten.palette", paletteFileText(ten, 2));
        shapes5& d = run.open();
        ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
        if (fromPaletteFile) {
            ASSERT_TRUE(run.chooseShown("Options", "Load color-palette"));
            ASSERT_TRUE(shownButton(run.form(), "Done")->click());
        }
        EXPECT_EQ(d.numcolors, 11);
        EXPECT_EQ(d.numsquare, 11);
        ASSERT_TRUE(run.chooseShown("Options", "Quit to main page"));
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
        DialogSettings back;
        ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
        EXPECT_EQ(back.palcolors, ten);
        EXPECT_EQ(back.fields.numcolors, 11);
    }
}

TEST(ConfigDialogEditor, TheTestRunsSpriteWaitsBehindTheEditorAndComesBackWhereItWas) {
    DialogRun run(1024, 768);
    shapes5& d = run.open();
    ASSERT_TRUE(run.choose({"Pattern mode", "Create single shape"}));
    ASSERT_TRUE(run.choose({"Options", "Test Screen-Saver"}));
    run.wait(0.5);
    ASSERT_TRUE(d.Picture1().visible());
    ASSERT_TRUE(d.spriteLoop().running());
    const int left = d.Picture1().left();
    const int top = d.Picture1().top();
    const int pictures = d.picturesMade();

    ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_FALSE(d.spriteLoop().running());
    EXPECT_FALSE(d.ssaver->enabled());
    run.wait(25);  // more than the seconds between pictures
    EXPECT_EQ(d.picturesMade(), pictures);

    ASSERT_TRUE(run.chooseShown("Options", "Quit to main page"));
    EXPECT_TRUE(d.Picture1().visible());
    EXPECT_EQ(d.Picture1().left(), left);
    EXPECT_EQ(d.Picture1().top(), top);
    EXPECT_TRUE(d.spriteLoop().running());
    EXPECT_TRUE(d.ssaver->enabled());
    EXPECT_FALSE(d.Command3->visible());  // the test run keeps the main page's controls hidden
    run.wait(0.5);
    EXPECT_NE(std::pair(d.Picture1().left(), d.Picture1().top()), std::pair(left, top));
}

// A stationary single shape in the test run: the editor opens and quits, and
// the shape stands still where it stood, no sprite moving over it.
TEST(ConfigDialogEditor, QuitBringsBackAStationaryShapeStill) {
    DialogRun run(1024, 768);
    shapes5& d = run.open();
    ASSERT_TRUE(run.choose({"Pattern mode", "Create single shape"}));
    ASSERT_TRUE(run.choose({"Options", "Shape settings", "Shapes Stationary"}));
    ASSERT_TRUE(run.choose({"Options", "Test Screen-Saver"}));
    run.wait(0.5);
    ASSERT_FALSE(d.Picture1().visible());
    const Surface::Pixels still = d.formSurface().pixels();

    ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
    ASSERT_TRUE(run.chooseShown("Options", "Quit to main page"));
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_FALSE(d.spriteLoop().running());
    EXPECT_EQ(d.formSurface().pixels(), still);
    const int left = d.Picture1().left();
    run.wait(2);
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_EQ(d.Picture1().left(), left);
    EXPECT_EQ(d.formSurface().pixels(), still);
}

// Escape goes back one step from wherever the user is; every change made on
// the way (a field, the palette) is still there for Done.
TEST(ConfigDialogKeys, EscapeGoesBackOneStepAndKeepsTheWork) {
    struct Step {
        int colormode4;
        double ssmode;
    };
    struct Case {
        const char* name;
        std::function<void(DialogRun&)> reach;
        std::vector<Step> afterEachEscape;  // down to the main page
    };
    const auto pickBlue = [](DialogRun& r) {
        ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
        ASSERT_TRUE(r.chooseShown("Choose color", "Blue"));
        r.form().pressMouse({1, 8 + 4 * 104 + 40, 132 + 16});  // shade 12
    };
    const std::vector<Case> cases = {
        {"swatch page", pickBlue, {{0, 0}}},
        {"shade page",
         [&](DialogRun& r) {
             pickBlue(r);
             ASSERT_TRUE(r.chooseShown("Choose color", "Red"));
         },
         {{1, 0}, {0, 0}}},
        {"typing on the save page",
         [&](DialogRun& r) {
             pickBlue(r);
             ASSERT_TRUE(r.chooseShown("Options", "Save color-palette"));
             ASSERT_TRUE(r.form().textField(3840, 240)->typeOver("half"));
         },
         {{1, 0}, {0, 0}}},
        {"load page",
         [&](DialogRun& r) {
             pickBlue(r);
             ASSERT_TRUE(r.chooseShown("Options", "Load color-palette"));
         },
         {{1, 0}, {0, 0}}},
        {"test run",
         [&](DialogRun& r) {
             pickBlue(r);
             ASSERT_TRUE(r.chooseShown("Options", "Quit to main page"));
             ASSERT_TRUE(r.choose({"Options", "Test Screen-Saver"}));
         },
         {{0, 0}}},
        {"editor during the test run",
         [&](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Options", "Test Screen-Saver"}));
             pickBlue(r);
         },
         {{0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        shapes5& d = run.open();
        ASSERT_TRUE(DialogRun::text(d.Text2).typeOver("300"));
        c.reach(run);
        ASSERT_EQ(d.palcolors[1], 16711680);
        for (const Step& step : c.afterEachEscape) {
            run.form().pressKey(Key::Escape);
            ASSERT_FALSE(d.ended());
            EXPECT_EQ(d.colormode4, step.colormode4);
            EXPECT_EQ(d.ssmode, step.ssmode);
        }
        // On the main page, as it was.
        EXPECT_EQ(run.form().visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
        EXPECT_TRUE(d.Command3->visible());
        EXPECT_EQ(d.Text2->text(), "300");
        EXPECT_EQ(d.palcolors[1], 16711680);
        EXPECT_FALSE(std::filesystem::exists(run.data.paletteFolder() / "half.palette"));
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
        DialogSettings back;
        ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
        EXPECT_EQ(back.fields.swidth, 300);
        EXPECT_EQ(back.palcolors[1], 16711680);
    }
}

TEST(ConfigDialogKeys, EscapeOnAShadePageShowsTheSwatchPageAsAPickWould) {
    DialogRun run;
    shapes5& d = run.open();
    ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
    const Surface::Pixels swatches = d.formSurface().pixels();
    ASSERT_TRUE(run.chooseShown("Choose color", "Blue"));
    ASSERT_FALSE(run.form().menu({"Choose non-color", "White"})->reachable());
    run.form().pressKey(Key::Escape);
    EXPECT_EQ(d.colormode4, 1);
    EXPECT_EQ(d.formSurface().pixels(), swatches);
    EXPECT_EQ(run.form().visibleMenus(), (std::vector<std::string>{"Options", "Choose color", "Choose non-color"}));
    EXPECT_TRUE(run.form().menu({"Choose non-color", "White"})->reachable());
    EXPECT_EQ(d.palcolors[1], 0);  // nothing picked
    EXPECT_EQ(d.numsquare, 1);
    // The same family opens again.
    ASSERT_TRUE(run.chooseShown("Choose color", "Blue"));
    EXPECT_EQ(d.colormode4, 2);
}

// Enter presses the "Done" of the page shown, and nothing where a page has
// none.
TEST(ConfigDialogKeys, EnterPressesThePagesDone) {
    struct Case {
        const char* name;
        std::function<void(DialogRun&)> reach;
        bool ends;
        int colormode4;  // afterwards, when the dialog stays
        const char* paletteFile;  // saved by it, or nullptr
    };
    const std::vector<Case> cases = {
        {"main page", [](DialogRun&) {}, true, 0, nullptr},
        {"test run", [](DialogRun& r) { ASSERT_TRUE(r.choose({"Options", "Test Screen-Saver"})); }, false, 0, nullptr},
        {"swatch page", [](DialogRun& r) { ASSERT_TRUE(r.choose({"Options", "Edit colors"})); }, false, 1, nullptr},
        // Enter picks the marked shade there, as a press on it does.
        {"shade page",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
             ASSERT_TRUE(r.chooseShown("Choose non-color", "Grey"));
         },
         false, 1, nullptr},
        {"save page",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
             ASSERT_TRUE(r.chooseShown("Choose non-color", "Black"));
             ASSERT_TRUE(r.chooseShown("Options", "Save color-palette"));
             ASSERT_TRUE(r.form().textField(3840, 240)->typeOver("night"));
         },
         false, 1, "night.palette"},
        {"save page without a name",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
             ASSERT_TRUE(r.chooseShown("Choose non-color", "Black"));
             ASSERT_TRUE(r.chooseShown("Options", "Save color-palette"));
         },
         false, 3, nullptr},
        {"load page",
         [](DialogRun& r) {
             std::filesystem::create_directories(r.data.paletteFolder());
             writeFile(r.data.paletteFolder() / "one.palette", "255\r\n0\r\n");
             ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
             ASSERT_TRUE(r.chooseShown("Options", "Load color-palette"));
         },
         false, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        shapes5& d = run.open();
        ASSERT_TRUE(DialogRun::text(d.Text2).typeOver("300"));
        c.reach(run);
        run.form().pressKey(Key::Enter);
        EXPECT_EQ(d.ended(), c.ends);
        EXPECT_EQ(run.settingsFileExists(), c.ends);
        if (c.ends) {
            DialogSettings back;
            ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
            EXPECT_EQ(back.fields.swidth, 300);
            continue;
        }
        EXPECT_EQ(d.colormode4, c.colormode4);
        if (c.paletteFile != nullptr) {
            EXPECT_TRUE(std::filesystem::exists(run.data.paletteFolder() / c.paletteFile));
        }
        if (std::string(c.name) == "load page") {
            EXPECT_EQ(d.palcolors[1], 255);
        }
    }
}

// The access keys of the items shown together, from `menu` down: each a
// letter of its item's caption, none twice among siblings. Returns what is
// wrong, one line per fault.
std::vector<std::string> accessKeyFaults(const HeadlessMenuItem& menu, const std::string& path) {
    std::vector<std::string> faults;
    std::string seen;
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (const auto& item : menu.items()) {
        if (!item->visible()) continue;
        const std::string where = path + " > " + item->caption();
        const char key = lower(item->accessKey());
        std::string caption = item->caption();
        for (char& c : caption) c = lower(c);
        if (key == 0 || caption.find(key) == std::string::npos) {
            faults.push_back(where + ": no access key in its caption");
        } else if (seen.find(key) != std::string::npos) {
            faults.push_back(where + ": access key '" + std::string(1, key) + "' taken by a sibling");
        }
        seen += key;
        const std::vector<std::string> inner = accessKeyFaults(*item, where);
        faults.insert(faults.end(), inner.begin(), inner.end());
    }
    return faults;
}

TEST(ConfigDialogKeys, EveryMenuAndEntryShownHasItsOwnAccessKey) {
    const std::vector<std::pair<const char*, std::function<void(DialogRun&)>>> pages = {
        {"main page", [](DialogRun&) {}},
        {"test run", [](DialogRun& r) { ASSERT_TRUE(r.choose({"Options", "Test Screen-Saver"})); }},
        {"swatch page", [](DialogRun& r) { ASSERT_TRUE(r.choose({"Options", "Edit colors"})); }},
        {"shade page",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
             ASSERT_TRUE(r.chooseShown("Choose color", "Green"));
         }},
        {"save page",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Options", "Edit colors"}));
             ASSERT_TRUE(r.chooseShown("Choose non-color", "White"));
             ASSERT_TRUE(r.chooseShown("Options", "Save color-palette"));
         }},
    };
    for (const auto& [name, reach] : pages) {
        SCOPED_TRACE(name);
        DialogRun run;
        run.open();
        reach(run);
        EXPECT_EQ(accessKeyFaults(run.form().menuBar(), "bar"), std::vector<std::string>{});
    }
    // The captions keep their text.
    DialogRun run;
    run.open();
    EXPECT_EQ(run.form().visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_EQ(run.form().menu({"Options"})->accessKey(), 'O');
    EXPECT_EQ(run.form().menu({"Pattern mode"})->accessKey(), 'P');
}

// A palette of three colours from the keyboard alone: the menus by their
// access keys, the shades by the arrows and Enter or Space, the selection by
// the arrows; the shift and reset buttons as Space on them presses them (the
// system's controls do that), the name typed into the field that has the
// keyboard; saved, emptied, loaded, and written by Done.
TEST(ConfigDialogKeys, APaletteBuiltReorderedSavedAndLoadedFromTheKeyboard) {
    DialogRun run;  // 800 wide: shade rows of 7
    shapes5& d = run.open();
    HeadlessDialogForm& f = run.form();
    const auto shade = [](int code, int entry) { return static_cast<std::int32_t>(shadeColour(code, entry)); };

    ASSERT_TRUE(f.pressAccessKeys("oe"));  // Options, Edit colors
    ASSERT_TRUE(f.pressAccessKeys("cb"));  // Choose color, Blue
    for (const Key k : {Key::Right, Key::Right, Key::Down}) ASSERT_TRUE(f.pressKey(k));
    ASSERT_TRUE(f.pressKey(Key::Enter));  // blue 10
    ASSERT_TRUE(f.pressAccessKeys("cr"));  // Red: the mark is still on 10
    ASSERT_TRUE(f.pressKey(Key::Up));
    ASSERT_TRUE(f.pressKey(Key::Space));  // red 3
    ASSERT_TRUE(f.pressAccessKeys("ng"));  // Choose non-color, Grey
    ASSERT_TRUE(f.pressKey(Key::Enter));  // grey 3
    ASSERT_EQ(d.palcolors[1], shade(kShadeBlue, 10));
    ASSERT_EQ(d.palcolors[2], shade(kShadeRed, 3));
    ASSERT_EQ(d.palcolors[3], shade(kShadeGrey, 3));
    EXPECT_EQ(d.numsquare, 4);

    // Grey to the front: the selection on it, "Shifter Color Upwards" twice.
    ASSERT_TRUE(f.pressKey(Key::Left));
    EXPECT_EQ(d.numsquare, 3);
    ASSERT_TRUE(f.button("Shifter Color Upwards")->click());
    ASSERT_TRUE(f.button("Shifter Color Upwards")->click());
    const std::vector<std::int32_t> trio = {shade(kShadeGrey, 3), shade(kShadeBlue, 10), shade(kShadeRed, 3)};
    ASSERT_EQ((std::vector<std::int32_t>{d.palcolors[1], d.palcolors[2], d.palcolors[3]}), trio);

    // Saved: the save page opens with the keyboard in its name field.
    ASSERT_TRUE(f.pressKey(Key::Right));  // "Save color-palette" wants a selection past slot 1
    ASSERT_TRUE(f.pressAccessKeys("os"));
    auto* name = f.textField(3840, 240);
    ASSERT_EQ(f.focusedControl(), name);
    ASSERT_TRUE(name->typeOver("trio"));
    ASSERT_TRUE(f.pressKey(Key::Enter));
    EXPECT_EQ(d.colormode4, 1);
    ASSERT_TRUE(std::filesystem::exists(run.data.paletteFolder() / "trio.palette"));

    // Emptied, then loaded back.
    ASSERT_TRUE(f.button("Reset Colors")->click());
    ASSERT_EQ(d.palcolors[1], 0);
    ASSERT_TRUE(f.pressAccessKeys("ol"));
    EXPECT_EQ(f.focusedControl(), f.textField(1680, 240));
    EXPECT_EQ(f.textField(1680, 240)->text(), "trio.palette");
    ASSERT_TRUE(f.pressKey(Key::Enter));
    EXPECT_EQ(d.colormode4, 1);

    // Back to the main page, and Enter is Done.
    ASSERT_TRUE(f.pressAccessKeys("oq"));
    ASSERT_TRUE(f.pressKey(Key::Enter));
    ASSERT_TRUE(d.ended());
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
    EXPECT_EQ((std::vector<std::int32_t>{back.palcolors[1], back.palcolors[2], back.palcolors[3], back.palcolors[4]}),
              (std::vector<std::int32_t>{trio[0], trio[1], trio[2], 0}));
}

// A page of the editor shown at 96 dots per inch, then the form moved to a
// monitor at 192 (with twice the pixels, or the same): the page is drawn as
// a dialog opened there draws it after the same steps, its selection and
// the keyboard's mark where they were; the way back shows the main page at
// the new size.
TEST(ConfigDialogEditor, MovedToAMonitorOfAnotherDensityThePageShownIsDrawnThere) {
    struct Case {
        const char* name;
        std::function<void(HeadlessDialogForm&)> steps;
    };
    const auto threeColours = [](HeadlessDialogForm& f) {
        ASSERT_TRUE(f.pressAccessKeys("oe"));
        ASSERT_TRUE(f.pressAccessKeys("cb"));
        ASSERT_TRUE(f.pressKey(Key::Enter));
        ASSERT_TRUE(f.pressAccessKeys("cr"));
        ASSERT_TRUE(f.pressKey(Key::Right));
        ASSERT_TRUE(f.pressKey(Key::Enter));
        ASSERT_TRUE(f.pressAccessKeys("ng"));
        ASSERT_TRUE(f.pressKey(Key::Enter));
    };
    const Case cases[] = {
        {"the swatch page, the selection on slot 2",
         [&](HeadlessDialogForm& f) {
             threeColours(f);
             ASSERT_TRUE(f.pressKey(Key::Left));
             ASSERT_TRUE(f.pressKey(Key::Left));
         }},
        {"a shade page, the mark moved",
         [&](HeadlessDialogForm& f) {
             threeColours(f);
             // (Left and Right: the rows differ in length from one width
             // and density to another, so Up and Down lead elsewhere.)
             ASSERT_TRUE(f.pressAccessKeys("cp"));
             ASSERT_TRUE(f.pressKey(Key::Right));
             ASSERT_TRUE(f.pressKey(Key::Right));
         }},
        {"the save page", [&](HeadlessDialogForm& f) {
             threeColours(f);
             ASSERT_TRUE(f.pressAccessKeys("os"));
         }},
    };
    struct Monitor {
        int width, height;
    };
    for (const Case& c : cases) {
        for (const Monitor m : {Monitor{1600, 1200}, Monitor{800, 600}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(m.width) + " wide");
            DialogRun moved(800, 600, 3);
            shapes5& d = moved.open();
            c.steps(moved.form());
            DialogRun there(m.width, m.height, 3);
            there.platform.setDialogDpi(192);
            shapes5& t = there.open();
            c.steps(there.form());
            ASSERT_EQ(d.colormode4, t.colormode4);

            moved.form().moveToMonitor(m.width, m.height, 192);
            EXPECT_EQ(firstDifference(d.formSurface(), t.formSurface()), "");
            EXPECT_EQ(d.numsquare, t.numsquare);
            EXPECT_EQ(d.paletteEditor().markedShade(), t.paletteEditor().markedShade());

            // Back to the main page: the picture as a dialog opened there
            // shows it, whole.
            while (d.colormode4 != 0) ASSERT_TRUE(moved.form().pressKey(Key::Escape));
            while (t.colormode4 != 0) ASSERT_TRUE(there.form().pressKey(Key::Escape));
            ASSERT_EQ(d.colormode4, 0);
            EXPECT_EQ(firstDifference(d.formSurface(), t.formSurface()), "");
        }
    }
}

// Every menu and entry the user can see has a letter of its own in its
// menu, on every page: Alt and a letter never reaches a hidden menu, nor
// one of two.
TEST(ConfigDialogKeys, AccessKeysAreOneAMenuOnEveryPage) {
    DialogRun run;
    run.open();
    HeadlessDialogForm& f = run.form();
    const auto unique = [&f] {
        std::vector<const HeadlessMenuItem*> open = {&f.menuBar()};
        while (!open.empty()) {
            const HeadlessMenuItem* menu = open.back();
            open.pop_back();
            std::string keys;
            for (const auto& item : menu->items()) {
                if (!item->reachable()) continue;
                const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(item->accessKey())));
                EXPECT_NE(k, 0) << item->caption();
                EXPECT_EQ(keys.find(k), std::string::npos) << item->caption();
                keys += k;
                if (!item->items().empty()) open.push_back(item.get());
            }
        }
    };
    unique();
    ASSERT_TRUE(f.pressAccessKeys("oe"));
    unique();
    ASSERT_TRUE(f.pressAccessKeys("cb"));
    unique();
    ASSERT_TRUE(f.pressKey(Key::Enter));
    ASSERT_TRUE(f.pressKey(Key::Right));
    ASSERT_TRUE(f.pressAccessKeys("os"));
    unique();
    // The editor's own "Options" is disabled on the save page: Alt+O opens nothing.
    EXPECT_FALSE(f.pressAccessKeys("oq"));
}

}  // namespace
}  // namespace plorvane
