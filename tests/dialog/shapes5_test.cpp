#include "dialog/shapes5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dialog/dialog_fixture.h"
#include "support/file_size_limit.h"

namespace plorvane {
namespace {

using testing::DialogRun;
using testing::firstDifference;
using testing::doneWithDefaults;
using testing::FileSizeLimit;
using testing::readFile;
using testing::writeFile;

const std::vector<std::string> kBasic = {"Options", "Color mode", "Basic color (15 colors)"};
const std::vector<std::string> kTrue = {"Options", "Color mode", "True color (16000000 colors)"};
const std::vector<std::string> kUser = {"Options", "Color mode", "User defined colors"};
const std::vector<std::string> kRandom = {"Options", "Color mode", "Choose random palette"};
const std::vector<std::string> kTestRun = {"Options", "Test Screen-Saver"};
const std::vector<std::string> kLeaveTestRun = {"Options", "Screen-Saver options"};
const std::vector<std::string> kSingle = {"Pattern mode", "Create single shape"};
const std::vector<std::string> kPattern = {"Pattern mode", "Create pattern"};
const std::vector<std::string> kSlow = {"Options", "Animation speed", "Slow"};
const std::vector<std::string> kStationary = {"Options", "Shape settings", "Shapes Stationary"};
const std::vector<std::string> kAnimated = {"Options", "Shape settings", "Shapes Animated"};
const std::vector<std::string> kRestore = {"Options", "Restore default settings"};

// ---- The form as it opens ----

TEST(ConfigDialog, OpensFullScreenWithTheMainPageAndAPatternPreview) {
    DialogRun run;
    shapes5& d = run.open();
    EXPECT_TRUE(run.form().form().shown());
    EXPECT_EQ(run.form().visibleMenus(), (std::vector<std::string>{"Options", "Pattern mode"}));
    EXPECT_EQ(d.Text2->text(), "200");
    EXPECT_EQ(d.Text3->text(), "16");
    EXPECT_EQ(d.Text9->text(), "1");
    EXPECT_EQ(d.Text10->text(), "2");
    EXPECT_EQ(d.Text5->text(), "10");
    EXPECT_EQ(d.Text2->maxLength(), 3);
    EXPECT_EQ(d.Text10->maxLength(), 1);
    EXPECT_FALSE(d.Text1->visible());
    EXPECT_FALSE(d.Label1->visible());
    EXPECT_TRUE(d.Option2->selected());
    EXPECT_EQ(d.Label2->caption(), "Size of shape: (40 to 400):");
    EXPECT_EQ(d.Label2->background(), packColour(0, 255, 0));
    EXPECT_EQ(DialogRun::button(d.Command3).place(), (TwipRect{9600, 240, 1215, 495}));
    EXPECT_TRUE(d.regmode->checked());
    EXPECT_TRUE(d.crandom->checked());
    EXPECT_TRUE(d.cpattern->checked());
    EXPECT_TRUE(d.tfast->checked());
    EXPECT_FALSE(d.quit->visible());
    // The first preview is a pattern over the whole form; no sprite shows and
    // nothing is scheduled while the form waits for the user.
    EXPECT_EQ(d.picturesMade(), 1);
    EXPECT_EQ(d.generatorState().bbmv, 2);
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_FALSE(run.platform.nextDue().has_value());
    EXPECT_TRUE(run.errors.str().empty());
}

// Every control's place on the form in twips, whatever its kind.
std::vector<TwipRect> controlPlaces(const HeadlessDialogForm& form) {
    std::vector<TwipRect> places;
    for (const auto& c : form.controls()) {
        const Control* control = c.get();
        if (auto* b = dynamic_cast<const HeadlessButton*>(control)) places.push_back(b->place());
        if (auto* l = dynamic_cast<const HeadlessLabel*>(control)) places.push_back(l->place());
        if (auto* t = dynamic_cast<const HeadlessTextField*>(control)) places.push_back(t->place());
        if (auto* k = dynamic_cast<const HeadlessCheckBox*>(control)) places.push_back(k->place());
        if (auto* o = dynamic_cast<const HeadlessOptionButton*>(control)) places.push_back(o->place());
        if (auto* i = dynamic_cast<const HeadlessListBox*>(control)) places.push_back(i->place());
    }
    return places;
}

bool overlap(const PixelPlace& a, const PixelPlace& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST(ConfigDialog, At192DpiEveryControlIsTwiceItsStandardSizeAndThePicturesKeepTheirPixels) {
    DialogRun standard(1024, 768, 5);
    standard.open();
    DialogRun dense(2048, 1536, 5);
    dense.platform.setDialogDpi(192);
    dense.open();
    ASSERT_EQ(dense.form().dotsPerInch(), 192);
    // Every page's controls, the palette editor's too.
    const std::vector<TwipRect> places = controlPlaces(dense.form());
    ASSERT_EQ(places, controlPlaces(standard.form()));
    ASSERT_GT(places.size(), 40u);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PixelPlace at96 = pixelPlace(places[i], 96);
        const PixelPlace at192 = pixelPlace(places[i], 192);
        for (const auto& [big, small] : {std::pair{at192.left, at96.left}, {at192.top, at96.top},
                                         {at192.width, at96.width}, {at192.height, at96.height}})
            EXPECT_LE(std::abs(big - 2 * small), 1) << "control " << i;
        // Nothing overlaps at 192 that did not at 96, and the other way round.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_EQ(overlap(at192, pixelPlace(places[j], 192)), overlap(at96, pixelPlace(places[j], 96)))
                << "controls " << j << " and " << i;
    }
    // The preview is the same picture in screen pixels: a pixel of a shape
    // is a pixel of the screen at any density.
    const Surface* small = standard.form().form().surface();
    const Surface* big = dense.form().form().surface();
    ASSERT_TRUE(small && big);
    for (int y = 0; y < small->height(); ++y)
        for (int x = 0; x < small->width(); ++x)
            ASSERT_EQ(big->pixel(x, y), small->pixel(x, y)) << x << ", " << y;
}

// ---- A move to a monitor of another size and density ----

// The form moved from a monitor at 96 dots per inch to one at 192 with
// twice the pixels: the main page shows the same picture laid out as a
// dialog opened there draws it (the picture in screen pixels), with no
// strip of the old size left; Picture1 stands at its place at 192.
TEST(ConfigDialog, MovedToALargerDenserMonitorTheMainPageIsLaidOutAsItIsDrawnThere) {
    struct Case {
        const char* name;
        std::function<void(DialogRun&)> steps;
    };
    const Case cases[] = {
        {"a pattern", [](DialogRun&) {}},
        {"a single shape",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Pattern mode", "Create single shape"}));
             r.dialog->Command1_Click();
         }},
        {"the animated test run's ground",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Pattern mode", "Create single shape"}));
             ASSERT_TRUE(r.choose({"Options", "Test Screen-Saver"}));
         }},
        {"the shape still after the test run",
         [](DialogRun& r) {
             ASSERT_TRUE(r.choose({"Pattern mode", "Create single shape"}));
             ASSERT_TRUE(r.choose({"Options", "Test Screen-Saver"}));
             ASSERT_TRUE(r.choose({"Options", "Screen-Saver options"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun moved(800, 600, 7);
        moved.open();
        c.steps(moved);
        DialogRun there(1600, 1200, 7);
        there.platform.setDialogDpi(192);
        there.open();
        c.steps(there);
        const int refreshes = moved.form().form().refreshes();
        moved.form().moveToMonitor(1600, 1200, 192);
        EXPECT_EQ(firstDifference(moved.dialog->formSurface(), there.dialog->formSurface()), "");
        EXPECT_GT(moved.form().form().refreshes(), refreshes);
        EXPECT_EQ(moved.dialog->Picture1().visible(), there.dialog->Picture1().visible());
    }
}

// Before any picture, Picture1 stands at its design place in twips: at the
// new density after a move, as large as the design says there; once moved
// by the sprite, it keeps its place.
TEST(ConfigDialog, Picture1KeepsItsTwipsPlaceAtTheNewDensityUntilItIsMoved) {
    DialogRun moved(800, 600, 7);
    Shapes5Setup setup;
    setup.data = moved.data;
    setup.runMode = RunMode::Preview;  // the form is built; no picture is made
    shapes5 d(moved.platform, moved.random, moved.platform.createDialogForm(), setup);
    ASSERT_EQ(d.Picture1().left(), twipsToPixels(3240, 96));
    moved.platform.lastDialog()->moveToMonitor(800, 600, 144);
    EXPECT_EQ(d.Picture1().left(), twipsToPixels(3240, 144));
    EXPECT_EQ(d.Picture1().top(), twipsToPixels(1560, 144));
    EXPECT_EQ(d.picture1Surface().width(), twipsToPixels(3015, 144));
    EXPECT_EQ(d.picture1Surface().height(), twipsToPixels(2415, 144));

    DialogRun run(800, 600, 7);
    shapes5& shown = run.open();
    ASSERT_TRUE(run.choose({"Pattern mode", "Create single shape"}));
    ASSERT_TRUE(run.choose({"Options", "Test Screen-Saver"}));
    const int left = shown.Picture1().left();
    const int top = shown.Picture1().top();
    run.form().moveToMonitor(800, 600, 192);
    EXPECT_EQ(shown.Picture1().left(), left);
    EXPECT_EQ(shown.Picture1().top(), top);
}

// ---- Done writes what the fields say ----

TEST(ConfigDialog, DoneWritesTheFieldsAsTheyWereEdited) {
    struct Case {
        const char* name;
        std::function<void(DialogRun&, shapes5&)> edit;
        std::function<void(SettingsFields&)> expect;
    };
    const auto type = [](TextField* shapes5::*field, const char* keys) {
        return [field, keys](DialogRun&, shapes5& d) { ASSERT_TRUE(DialogRun::text(d.*field).typeOver(keys)); };
    };
    const auto set = [](TextField* shapes5::*field, const char* text) {
        return [field, text](DialogRun&, shapes5& d) { (d.*field)->setText(text); };
    };
    const auto menu = [](std::vector<std::string> path) {
        return [path](DialogRun& r, shapes5&) { ASSERT_TRUE(r.choose(path)); };
    };
    const Case cases[] = {
        {"no change", [](DialogRun&, shapes5&) {}, [](SettingsFields&) {}},
        {"size 999", type(&shapes5::Text2, "999"), [](SettingsFields& f) { f.swidth = 400; }},
        {"size 12", type(&shapes5::Text2, "12"), [](SettingsFields& f) { f.swidth = 40; }},
        {"size emptied",
         [](DialogRun&, shapes5& d) { ASSERT_TRUE(DialogRun::text(d.Text2).clearByKey()); },
         [](SettingsFields& f) { f.swidth = 40; }},
        {"detail 30", type(&shapes5::Text3, "30"), [](SettingsFields& f) { f.detailf = 25; }},
        {"complexity 30", type(&shapes5::Text9, "30"), [](SettingsFields& f) { f.complexy4 = 25; }},
        {"smoothness 0", type(&shapes5::Text10, "0"), [](SettingsFields& f) { f.sharpf = 1; }},
        // The fields take no letters and no sign: a key that would make
        // the text no number changes nothing.
        {"smoothness x", type(&shapes5::Text10, "x"), [](SettingsFields&) {}},
        {"smoothness x from the program", set(&shapes5::Text10, "x"), [](SettingsFields& f) { f.sharpf = 1; }},
        {"seconds 0", type(&shapes5::Text5, "0"), [](SettingsFields& f) { f.timebl = 1; }},
        {"seconds -3", type(&shapes5::Text5, "-3"), [](SettingsFields& f) { f.timebl = 3; }},
        {"seconds abc", type(&shapes5::Text5, "abc"), [](SettingsFields&) {}},
        {"size 2.5e2", type(&shapes5::Text2, "2.5e2"), [](SettingsFields& f) { f.swidth = 40; }},  // "2.5"
        {"seconds 99", type(&shapes5::Text5, "99"), [](SettingsFields& f) { f.timebl = 50; }},
        // The field takes two characters; a longer text only comes from the
        // program itself.
        {"seconds 2.5", set(&shapes5::Text5, "2.5"), [](SettingsFields& f) { f.timebl = 2; }},
        {"seconds 3.5", set(&shapes5::Text5, "3.5"), [](SettingsFields& f) { f.timebl = 4; }},
        {"size random",
         [](DialogRun&, shapes5& d) { ASSERT_TRUE(DialogRun::check(d.Check1).click()); },
         [](SettingsFields& f) { f.sizeran = 1; }},
        {"smoothness random",
         [](DialogRun&, shapes5& d) { ASSERT_TRUE(DialogRun::check(d.Check4).click()); },
         [](SettingsFields& f) { f.smoothran = 1; }},
        {"shapes regular",
         [](DialogRun&, shapes5& d) { ASSERT_TRUE(DialogRun::option(d.Option1).click()); },
         [](SettingsFields& f) { f.complexy = 1; }},
        {"slow", menu(kSlow), [](SettingsFields& f) { f.nwait4 = 1; }},
        {"stationary", menu(kStationary), [](SettingsFields& f) { f.smode2 = 1; }},
        {"single shape", menu(kSingle), [](SettingsFields& f) { f.mpattern = 0; }},
        {"basic colours", menu(kBasic),
         [](SettingsFields& f) {
             f.tcolor = 0;
             f.tcolor2 = 0;
             f.upalette = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        shapes5& d = run.open();
        c.edit(run, d);
        SettingsFields want = doneWithDefaults();
        c.expect(want);
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
        EXPECT_EQ(run.settingsFile(), settingsFileText(want, PaletteSlots{}));
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(run.platform.exitStatus(), 0);
        EXPECT_TRUE(run.form().form().closed());
    }
}

TEST(ConfigDialog, DoneWithDefaultsWritesTheKnownFirstLine) {
    DialogRun run;
    shapes5& d = run.open();
    ASSERT_TRUE(DialogRun::button(d.Command3).click());
    const std::string file = run.settingsFile();
    EXPECT_EQ(file.substr(0, file.find("\r\n")),
              " 16  200  0  2  1  4  2  1  1  0  0  1  0  10  0  0  0  0  0  1  1  1  1");
}

TEST(ConfigDialog, TheKeyChecksCapTheFieldsAtOnce) {
    DialogRun run;
    shapes5& d = run.open();
    DialogRun::text(d.Text2).typeOver("999");
    EXPECT_EQ(d.Text2->text(), "400");
    DialogRun::text(d.Text9).typeOver("30");
    EXPECT_EQ(d.Text9->text(), "25");
    DialogRun::text(d.Text5).typeOver("60");
    EXPECT_EQ(d.Text5->text(), "50");
    // Values below the range are raised only later.
    DialogRun::text(d.Text2).typeOver("12");
    EXPECT_EQ(d.Text2->text(), "12");
}

// What each field lets the user type: digits, and a decimal point in the
// fields whose values keep fractions (size, detail, complexity); the seconds
// are whole, and smoothness has room for one digit.
TEST(ConfigDialog, TheNumberFieldsTakeOnlyWhatCanBeANumber) {
    struct Case {
        TextField* shapes5::*field;
        const char* name;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {&shapes5::Text2, "size", "abc", "200"},
             {&shapes5::Text2, "size", "1.5", "1.5"},
             {&shapes5::Text2, "size", "1.2.", "1.2"},
             {&shapes5::Text2, "size", "-5", "5"},
             {&shapes5::Text2, "size", "12a", "12"},
             {&shapes5::Text2, "size", " 99", "99"},
             {&shapes5::Text3, "detail", ".5", ".5"},  // two characters at most
             {&shapes5::Text3, "detail", "x", "16"},
             {&shapes5::Text9, "complexity", "7.", "7."},
             {&shapes5::Text9, "complexity", "e7", "7"},
             {&shapes5::Text10, "smoothness", "3", "3"},
             {&shapes5::Text10, "smoothness", ".", "2"},
             // The seconds round a fraction as soon as it has a digit (as
             // Done does, halves to the even second): a point is never
             // dropped between two digits that would then make a third
             // number.
             {&shapes5::Text5, "seconds", "7.5", "8"},
             {&shapes5::Text5, "seconds", "2.5", "2"},
             {&shapes5::Text5, "seconds", "7.4", "7"},
             {&shapes5::Text5, "seconds", "12.5", "12"},
             {&shapes5::Text5, "seconds", "7.", "7."},
             {&shapes5::Text5, "seconds", "49.7", "50"},
             {&shapes5::Text5, "seconds", "1.2.", "1."},
             {&shapes5::Text5, "seconds", "abc", "10"},
             {&shapes5::Text5, "seconds", "+7", "7"},
         }) {
        SCOPED_TRACE(std::string(c.name) + " [" + c.typed + "]");
        DialogRun run;
        shapes5& d = run.open();
        ASSERT_TRUE(DialogRun::text(d.*c.field).typeOver(c.typed));
        EXPECT_EQ((d.*c.field)->text(), c.shown);
    }
    // Text the program set that is no number (a hand-edited settings file
    // can give one) can still be shortened and replaced.
    DialogRun run;
    shapes5& d = run.open();
    d.Text2->setText("1e2");
    ASSERT_TRUE(DialogRun::text(d.Text2).clearByKey());
    EXPECT_EQ(d.Text2->text(), "");
    ASSERT_TRUE(DialogRun::text(d.Text2).typeOver("150"));
    EXPECT_EQ(d.Text2->text(), "150");
}

// ---- Colour modes ----

TEST(ConfigDialog, ColourModeEntriesCheckOneEntryAndSetItsTriple) {
    struct Case {
        std::vector<std::vector<std::string>> clicks;
        std::vector<std::string> checked;
        double tcolor, tcolor2, upalette;
    };
    const Case cases[] = {
        {{}, kRandom, 1, 1, 1},
        {{kBasic}, kBasic, 0, 0, 0},
        {{kBasic, kBasic}, kBasic, 0, 0, 0},
        {{kTrue}, kTrue, 1, 0, 0},
        {{kUser}, kUser, 1, 1, 0},
        {{kBasic, kUser}, kUser, 1, 1, 0},
        {{kUser, kTrue}, kTrue, 1, 0, 0},
        {{kTrue, kRandom}, kRandom, 1, 1, 1},
        {{kRandom}, kRandom, 1, 1, 1},
    };
    for (const Case& c : cases) {
        DialogRun run;
        shapes5& d = run.open();
        for (const auto& click : c.clicks) ASSERT_TRUE(run.choose(click));
        SCOPED_TRACE(c.checked.back() + " after " + std::to_string(c.clicks.size()) + " clicks");
        for (const auto& entry : {kBasic, kTrue, kUser, kRandom})
            EXPECT_EQ(run.form().menu(entry)->checked(), entry == c.checked) << entry.back();
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
        DialogSettings back;
        ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
        EXPECT_EQ(back.fields.tcolor, c.tcolor);
        EXPECT_EQ(back.fields.tcolor2, c.tcolor2);
        EXPECT_EQ(back.fields.upalette, c.upalette);
    }
}

TEST(ConfigDialog, TheFilesColourTripleChecksOneEntryAndDoneWritesThatEntrysTriple) {
    struct Case {
        double tcolor, tcolor2, upalette;
        std::vector<std::string> checked;
        double wantTcolor, wantTcolor2, wantUpalette;
    };
    const Case cases[] = {
        {0, 0, 0, kBasic, 0, 0, 0},
        {1, 0, 0, kTrue, 1, 0, 0},
        {1, 1, 0, kUser, 1, 1, 0},
        {1, 1, 1, kRandom, 1, 1, 1},
        // Triples of no mode: the entry checked decides what Done writes.
        {0, 1, 0, kBasic, 0, 0, 0},
        {1, 1, 5, kRandom, 1, 1, 1},
        {2, 1, 0, kRandom, 1, 1, 1},
        {1, 3, 0, kRandom, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tcolor) + " " + std::to_string(c.tcolor2) + " " + std::to_string(c.upalette));
        DialogRun run;
        SettingsFields f = doneWithDefaults();
        f.tcolor = c.tcolor;
        f.tcolor2 = c.tcolor2;
        f.upalette = c.upalette;
        run.writeSettingsFile(f);
        shapes5& d = run.open();
        for (const auto& entry : {kBasic, kTrue, kUser, kRandom})
            EXPECT_EQ(run.form().menu(entry)->checked(), entry == c.checked) << entry.back();
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
        SettingsFields want = f;
        want.tcolor = c.wantTcolor;
        want.tcolor2 = c.wantTcolor2;
        want.upalette = c.wantUpalette;
        EXPECT_EQ(run.settingsFile(), settingsFileText(want, PaletteSlots{}));
    }
}

// ---- Reading a file into the controls ----

TEST(ConfigDialog, OpensWithTheFilesValuesInTheControls) {
    DialogRun run;
    SettingsFields f = doneWithDefaults();
    f.detailf = 7;
    f.swidth = 1000;  // shown as read; the generator and Done limit it
    f.complexy4 = 30;
    f.sharpf = 4;
    f.timebl = 3;
    f.nwait4 = 1;
    f.smode2 = 1;
    f.mpattern = 0;
    f.complexy = 1;
    f.sizeran = 1;
    f.compran = 1;
    f.numcolors = 2;
    PaletteSlots palette{};
    palette[1] = 255;
    palette[2] = -3;
    run.writeSettingsFile(f, palette);
    shapes5& d = run.open();
    EXPECT_EQ(d.Text3->text(), "7");
    EXPECT_EQ(d.Text9->text(), "25");
    EXPECT_EQ(d.Text10->text(), "4");
    EXPECT_EQ(d.Text5->text(), "3");
    EXPECT_TRUE(d.tslow->checked());
    EXPECT_FALSE(d.tfast->checked());
    EXPECT_TRUE(d.xmove->checked());
    EXPECT_FALSE(d.smove->checked());
    EXPECT_TRUE(d.csingle->checked());
    EXPECT_FALSE(d.cpattern->checked());
    EXPECT_TRUE(d.Option1->selected());
    EXPECT_EQ(d.Check1->value(), 1);
    EXPECT_EQ(d.Check2->value(), 0);
    EXPECT_EQ(d.Check3->value(), 1);
    EXPECT_EQ(d.palcolors[1], 255);
    EXPECT_EQ(d.palcolors[2], -3);
    EXPECT_EQ(d.numcolors, 3);  // the two colours and the empty slot after them
    // The first preview is a single shape; its size field was read by the
    // generator and limited to 400.
    EXPECT_EQ(d.generatorState().bbmv, 1);
    EXPECT_EQ(d.Text2->text(), "400");
}

TEST(ConfigDialog, APatternModeOtherThanZeroOrOneCountsAsPatternMode) {
    DialogRun run;
    SettingsFields f = doneWithDefaults();
    f.mpattern = 5;
    run.writeSettingsFile(f);
    shapes5& d = run.open();
    EXPECT_TRUE(d.cpattern->checked());
    EXPECT_FALSE(d.csingle->checked());
    EXPECT_EQ(d.picturesMade(), 1);  // a preview is drawn
    // The test run shows its pictures and can be left again.
    ASSERT_TRUE(run.choose(kTestRun));
    EXPECT_EQ(d.ssmode, 1);
    EXPECT_TRUE(d.Timer1.enabled());
    ASSERT_TRUE(run.choose(kLeaveTestRun));
    EXPECT_TRUE(d.Command3->visible());
    ASSERT_TRUE(DialogRun::button(d.Command3).click());
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
    EXPECT_EQ(back.fields.mpattern, 1);
}

// The display animates a single shape only when `smode2` is 0: any other
// value from a hand-edited file is stationary in the dialog too.
TEST(ConfigDialog, AMotionModeOtherThanZeroIsStationaryAsTheDisplayTakesIt) {
    for (const double smode2 : {0.0, 1.0, 2.0, -1.0, 0.5, 7.0}) {
        SCOPED_TRACE(smode2);
        const bool animated = smode2 == 0;
        DialogRun run;
        SettingsFields f = doneWithDefaults();
        f.smode2 = smode2;
        f.mpattern = 0;
        run.writeSettingsFile(f);
        shapes5& d = run.open();
        EXPECT_EQ(d.smove->checked(), animated);
        EXPECT_EQ(d.xmove->checked(), !animated);
        ASSERT_TRUE(run.choose(kTestRun));
        run.wait(12);  // past the next picture of the test run
        EXPECT_GE(d.picturesMade(), 2);
        EXPECT_EQ(d.Picture1().visible(), animated);
        EXPECT_EQ(d.spriteLoop().running(), animated);
        ASSERT_TRUE(run.choose(kLeaveTestRun));
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
        DialogSettings back;
        ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
        EXPECT_EQ(back.fields.smode2, animated ? 0 : 1);
    }
}

// ---- Restore, Cancel, close ----

TEST(ConfigDialog, RestoreThenDoneWritesTheDefaultsAndAnEmptyPalette) {
    DialogRun run;
    SettingsFields f = doneWithDefaults();
    f.detailf = 3;
    f.swidth = 333;
    f.complexy2 = 9;
    f.complexy = 1;
    f.tcolor = 0;
    f.tcolor2 = 0;
    f.upalette = 0;
    f.sharpf = 7;
    f.mpattern = 0;
    f.nwait4 = 1;
    f.complexy4 = 12;
    f.smode2 = 1;
    f.timebl = 30;
    f.sizeran = f.detran = f.compran = f.smoothran = 1;
    f.ndarg = 42;
    f.numcolors = 3;
    PaletteSlots palette{};
    palette[1] = 255;
    palette[2] = 65280;
    palette[3] = -1;
    run.writeSettingsFile(f, palette);
    shapes5& d = run.open();
    DialogRun::text(d.Text2).typeOver("77");
    ASSERT_TRUE(run.choose(kRestore));
    ASSERT_TRUE(DialogRun::button(d.Command3).click());

    SettingsFields want = doneWithDefaults();
    want.centerf = 0;
    want.ndarg = 42;  // carried from reading to writing
    EXPECT_EQ(run.settingsFile(), settingsFileText(want, PaletteSlots{}));
}

TEST(ConfigDialog, CancelCloseEscapeAndALostWindowLeaveTheFileByteForByte) {
    const std::string handEdited = " 5 300 0 1 0 4 3 1 0 1 0 2 1 7 0 0 0 0 9 0 0 1 1\r\n 255\r\n";
    const std::vector<std::pair<const char*, std::function<void(DialogRun&, shapes5&)>>> ways = {
        {"Cancel", [](DialogRun&, shapes5& d) { ASSERT_TRUE(DialogRun::button(d.Command77).click()); }},
        {"close", [](DialogRun& r, shapes5&) { r.form().requestClose(); }},
        {"Escape", [](DialogRun& r, shapes5&) { r.form().pressKey(Key::Escape); }},
        {"window destroyed from outside", [](DialogRun& r, shapes5&) { r.form().form().hostGone(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        DialogRun run;
        std::filesystem::create_directories(run.data.root());
        writeFile(run.data.settingsFile(), handEdited);
        shapes5& d = run.open();
        DialogRun::text(d.Text2).typeOver("999");
        ASSERT_TRUE(run.choose(kBasic));
        ASSERT_TRUE(run.choose(kRestore));
        leave(run, d);
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(run.platform.exitStatus(), 0);
        EXPECT_TRUE(run.form().form().closed());
        EXPECT_EQ(run.settingsFile(), handEdited);
    }
    // With no file, none is made.
    DialogRun run;
    shapes5& d = run.open();
    ASSERT_TRUE(DialogRun::button(d.Command77).click());
    EXPECT_FALSE(run.settingsFileExists());
}

TEST(ConfigDialog, ADoneThatCannotWriteKeepsTheDialogAndTheOldFile) {
    PLORVANE_SKIP_WITHOUT_FILE_SIZE_LIMIT();
    DialogRun run;
    SettingsFields f = doneWithDefaults();
    f.swidth = 123;
    run.writeSettingsFile(f);
    const std::string old = run.settingsFile();
    shapes5& d = run.open();
    DialogRun::text(d.Text2).typeOver("250");
    {
        const FileSizeLimit limit(64);  // the new file needs about 300 bytes
        ASSERT_TRUE(DialogRun::button(d.Command3).click());
    }
    EXPECT_FALSE(d.ended());
    EXPECT_FALSE(run.platform.quitting());
    EXPECT_TRUE(d.saveErrorLabel->visible());
    EXPECT_NE(d.saveErrorLabel->caption().find("could not be saved"), std::string::npos);
    EXPECT_EQ(d.saveErrorLabel->caption().find('\n'), std::string::npos);
    EXPECT_EQ(run.settingsFile(), old);
    EXPECT_EQ(d.Text2->text(), "250");  // nothing chosen is lost

    // Once the file can be written, Done saves and ends.
    ASSERT_TRUE(DialogRun::button(d.Command3).click());
    EXPECT_TRUE(d.ended());
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
    EXPECT_EQ(back.fields.swidth, 250);
}

// ---- Preview and test run ----

// Leaves the dialog with a single shape drawn from the size field.
void drawSingleShape(DialogRun& run, shapes5& d) {
    ASSERT_TRUE(run.choose(kSingle));
    ASSERT_TRUE(DialogRun::button(d.Command1).click());
    ASSERT_EQ(d.generatorState().bbmv, 1);
}

TEST(ConfigDialog, TheTestRunReusesThePictureOnTheFormOnlyWhenItStillFits) {
    struct Case {
        const char* name;
        std::function<void(DialogRun&, shapes5&)> before;
        bool drawsNewPicture;
        bool spriteShows;
        double bbmvAfter;
    };
    const Case cases[] = {
        {"single shape of the size in the field", drawSingleShape, false, true, 1},
        {"size field changed",
         [](DialogRun& r, shapes5& d) {
             drawSingleShape(r, d);
             DialogRun::text(d.Text2).typeOver("150");
         },
         true, true, 1},
        {"size is random",
         [](DialogRun& r, shapes5& d) {
             drawSingleShape(r, d);
             DialogRun::check(d.Check1).click();
         },
         true, true, 1},
        {"single shape, stationary",
         [](DialogRun& r, shapes5& d) {
             drawSingleShape(r, d);
             r.choose(kStationary);
         },
         false, false, 1},
        {"single mode chosen after a pattern", [](DialogRun& r, shapes5&) { r.choose(kSingle); }, true, true, 1},
        {"pattern", [](DialogRun&, shapes5&) {}, false, false, 2},
        {"pattern, size is random",
         [](DialogRun&, shapes5& d) { DialogRun::check(d.Check1).click(); }, true, false, 2},
        {"pattern chosen after a single shape",
         [](DialogRun& r, shapes5& d) {
             drawSingleShape(r, d);
             r.choose(kPattern);
         },
         true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        shapes5& d = run.open();
        c.before(run, d);
        const int before = d.picturesMade();
        ASSERT_TRUE(run.choose(kTestRun));
        EXPECT_EQ(d.picturesMade() - before, c.drawsNewPicture ? 1 : 0);
        EXPECT_EQ(d.Picture1().visible(), c.spriteShows);
        EXPECT_EQ(d.generatorState().bbmv, c.bbmvAfter);
        EXPECT_EQ(d.ssmode, 1);
        EXPECT_TRUE(d.ssaver->checked());
        EXPECT_FALSE(d.regmode->checked());
        // The main page hides for the whole test run; only the menu leads out.
        for (const Control* c2 : std::initializer_list<const Control*>{d.Command1, d.Command3, d.Command77, d.Text2,
                                                                      d.Check1, d.Option2, d.Label5})
            EXPECT_FALSE(c2->visible());
        if (c.spriteShows) {
            // The shape became the sprite on a cleared form.
            EXPECT_EQ(d.formSurface().pixel(3, 3), kBorder);
            EXPECT_TRUE(d.spriteLoop().running());
        }
        ASSERT_TRUE(run.choose(kLeaveTestRun));
        EXPECT_EQ(d.ssmode, 0);
        EXPECT_FALSE(d.Picture1().visible());
        EXPECT_TRUE(d.Command3->visible());
        EXPECT_FALSE(d.Text1->visible());
        EXPECT_FALSE(d.spriteLoop().running());
    }
}

TEST(ConfigDialog, TheTestRunStartsByRaisingFieldsBelowTheirRange) {
    DialogRun run;
    shapes5& d = run.open();
    DialogRun::text(d.Text2).typeOver("20");
    DialogRun::text(d.Text3).typeOver("0");
    DialogRun::text(d.Text5).typeOver("0");
    ASSERT_TRUE(run.choose(kTestRun));
    EXPECT_EQ(d.Text2->text(), "40");
    EXPECT_EQ(d.Text3->text(), "1");
    EXPECT_EQ(d.Text5->text(), "1");
    EXPECT_EQ(d.Timer1.interval(), 1000);
    // A new pattern every second.
    const int before = d.picturesMade();
    run.wait(3.01);
    EXPECT_EQ(d.picturesMade() - before, 3);
}

TEST(ConfigDialog, Timer1DrawsNothingWhileThePaletteEditorIsShown) {
    DialogRun run;
    shapes5& d = run.open();
    DialogRun::text(d.Text5).typeOver("1");
    ASSERT_TRUE(run.choose(kTestRun));
    const int start = d.picturesMade();
    run.wait(2.01);
    EXPECT_EQ(d.picturesMade(), start + 2);
    ASSERT_TRUE(run.choose({"Options", "Edit colors"}));
    EXPECT_EQ(d.colormode4, 1);
    run.wait(3);
    EXPECT_EQ(d.picturesMade(), start + 2);
    ASSERT_TRUE(run.chooseShown("Options", "Quit to main page"));
    EXPECT_EQ(d.colormode4, 0);
    // The picture timer starts anew: the next picture a full second later.
    run.wait(0.95);
    EXPECT_EQ(d.picturesMade(), start + 2);
    run.wait(0.1);
    EXPECT_EQ(d.picturesMade(), start + 3);
}

TEST(ConfigDialog, TheSpriteMovesAPixelATickWhenSlowAndTwoHundredFiftyPixelsASecondWhenFast) {
    for (const bool slow : {true, false}) {
        SCOPED_TRACE(slow ? "slow" : "fast");
        DialogRun run(1600, 1200);
        shapes5& d = run.open();
        if (slow) {
            ASSERT_TRUE(run.choose(kSlow));
        }
        drawSingleShape(run, d);
        ASSERT_TRUE(run.choose(kTestRun));
        ASSERT_TRUE(d.Picture1().visible());
        // Centred for its size on the 1600 x 1200 form (a slow pass moves
        // one pixel at once, then waits for the tick).
        EXPECT_NEAR(d.sprite.abb, 800 - d.swidth / 2, 1.0);
        EXPECT_NEAR(d.sprite.dbb, 600 - d.swidth / 2, 1.0);
        const double x0 = d.sprite.abb;
        const double y0 = d.sprite.dbb;
        run.wait(1);
        const double moved = slow ? 64 : 250;
        EXPECT_NEAR(std::abs(d.sprite.abb - x0), moved, 1.0);
        EXPECT_NEAR(std::abs(d.sprite.dbb - y0), moved, 1.0);
        // Placed once per frame at most: the loop never spins.
        const auto& moves = static_cast<const HeadlessPictureWindow&>(d.Picture1()).moves();
        EXPECT_LE(moves.size(), 70u);
        EXPECT_NEAR(moves.back().left, toPixel(d.sprite.abb), 1);
    }
}

TEST(ConfigDialog, APatternPreviewAndAHiddenSpriteScheduleNothing) {
    DialogRun run;
    shapes5& d = run.open();
    EXPECT_FALSE(run.platform.nextDue().has_value());
    drawSingleShape(run, d);  // a still shape behind the controls
    EXPECT_FALSE(run.platform.nextDue().has_value());
    ASSERT_TRUE(run.choose(kTestRun));
    ASSERT_TRUE(run.choose(kStationary));
    EXPECT_FALSE(d.spriteLoop().running());
    // Only the test run's picture timer remains.
    EXPECT_EQ(run.platform.nextDue(), std::optional<Micros>(d.Timer1.nextTick()));
}

// A size that is not a multiple of ten: the capture is floored (237 -> 230),
// and painting the last shape back must stay within it.
TEST(ConfigDialog, LeavingTheTestRunPaintsTheShapeWithinItsCapture) {
    for (const bool viaStationary : {false, true}) {
        SCOPED_TRACE(viaStationary ? "Shapes Stationary" : "Screen-Saver options");
        DialogRun run;
        SettingsFields f = doneWithDefaults();
        f.swidth = 237;
        f.mpattern = 0;
        run.writeSettingsFile(f);
        shapes5& d = run.open();
        ASSERT_EQ(d.Text2->text(), "237");
        ASSERT_EQ(d.picture1Surface().width(), 232);  // Picture1 is the capture's size
        ASSERT_TRUE(run.choose(kTestRun));
        ASSERT_TRUE(d.Picture1().visible());
        EXPECT_EQ(d.picture1Surface().width(), 232);
        run.wait(0.5);
        ASSERT_TRUE(run.choose(viaStationary ? kStationary : kLeaveTestRun));
        EXPECT_FALSE(d.ended());
        EXPECT_FALSE(run.platform.quitting());
        EXPECT_FALSE(std::filesystem::exists(run.data.markerFile()));
        // The shape stands centred: 231 columns copied from (1, 1), the rest
        // of the form in the border colour.
        const int left = toPixel(400 - 237 / 2.0);
        const int top = toPixel(300 - 237 / 2.0);
        const Surface& pic = d.picture1Surface();
        for (int i = 0; i < 231; i += 23) {
            EXPECT_EQ(d.formSurface().pixel(left + i, top + i), pic.pixel(1 + i, 1 + i)) << i;
            EXPECT_EQ(d.formSurface().pixel(left + 230 - i, top + i), pic.pixel(231 - i, 1 + i)) << i;
        }
        EXPECT_EQ(d.formSurface().pixel(left + 232, top + 100), kBorder);
        EXPECT_EQ(d.formSurface().pixel(left - 1, top + 100), kBorder);
    }
}

// ---- The dialog's generator ----

TEST(ConfigDialog, EachPictureReadsTheFieldsAndWritesTheLimitedValuesBack) {
    DialogRun run;
    shapes5& d = run.open();
    ASSERT_TRUE(run.choose(kSingle));
    d.Text2->setText("abc");  // no number (the user cannot type it; the text can still hold it)
    d.Text3->setText("2.5");  // fractions stay
    DialogRun::text(d.Text9).typeOver("0");
    d.Text10->setText("x");
    DialogRun::text(d.Text5).typeOver("0");
    d.Text1->setText("99");
    DialogRun::check(d.Check2).click();  // random detail: the field keeps 2.5
    DialogRun::option(d.Option1).click();
    ASSERT_TRUE(DialogRun::button(d.Command1).click());
    EXPECT_EQ(d.Text2->text(), "40");
    EXPECT_EQ(d.Text3->text(), "2.5");
    EXPECT_EQ(d.Text9->text(), "1");
    EXPECT_EQ(d.Text10->text(), "1");
    EXPECT_EQ(d.Text5->text(), "1");
    EXPECT_EQ(d.Text1->text(), "20");
    EXPECT_EQ(d.swidth, 40);
    EXPECT_EQ(d.generatorState().complexy, 1);
    EXPECT_NE(d.generatorState().detailf, 2.5);  // drawn at random
    EXPECT_EQ(d.generatorState().hitlimit, 40 / 4.0);
    // A single shape outside the test run stands on the form behind the
    // controls; the sprite stays hidden.
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_NE(d.formSurface().pixel(400, 300), kBorder);
}

TEST(ConfigDialog, ARandomSizeStaysForAnAnimatedTestRunAndIsNewAfterAPattern) {
    DialogRun run;
    shapes5& d = run.open();
    DialogRun::check(d.Check1).click();
    DialogRun::text(d.Text5).typeOver("1");
    ASSERT_TRUE(run.choose(kSingle));
    // With the test run off every picture draws a size.
    std::vector<double> sizes;
    for (int i = 0; i < 4; ++i) {
        DialogRun::button(d.Command1).click();
        sizes.push_back(d.swidth);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_NE(sizes.front(), sizes.back());
    for (double s : sizes) EXPECT_TRUE(s >= 40 && s <= 399 && s == std::floor(s)) << s;

    ASSERT_TRUE(run.choose(kTestRun));
    const double first = d.swidth;
    run.wait(3.01);
    EXPECT_EQ(d.picturesMade(), 4 + 1 + 1 + 3);
    EXPECT_EQ(d.swidth, first);
    // Picture1 is the capture of that size, centred.
    EXPECT_EQ(d.picture1Surface().width(), 10 * static_cast<int>(first / 10) + 2);
    ASSERT_TRUE(run.choose(kPattern));
    ASSERT_TRUE(run.choose(kSingle));
    EXPECT_FALSE(d.swidth == first && d.gdswidth == first);
    EXPECT_TRUE(d.Picture1().visible());
    EXPECT_EQ(d.sprite.abb, 400 - d.swidth / 2);
}

TEST(ConfigDialog, APictureLeavesTimer1AsItFoundIt) {
    DialogRun run;
    shapes5& d = run.open();
    DialogRun::button(d.Command1).click();
    EXPECT_FALSE(d.Timer1.enabled());
    ASSERT_TRUE(run.choose(kTestRun));
    ASSERT_TRUE(d.Timer1.enabled());
    run.wait(10.01);
    EXPECT_TRUE(d.Timer1.enabled());
    EXPECT_EQ(d.Timer1.interval(), 10000);
}

TEST(ConfigDialog, ModeMenusDuringTheTestRun) {
    DialogRun run;
    shapes5& d = run.open();
    drawSingleShape(run, d);
    ASSERT_TRUE(run.choose(kTestRun));
    ASSERT_TRUE(d.spriteLoop().running());

    // Stationary: the shape freezes in the middle of the form.
    ASSERT_TRUE(run.choose(kStationary));
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_FALSE(d.spriteLoop().running());
    EXPECT_NE(d.formSurface().pixel(400, 300), kBorder);
    // Animated again: the sprite starts from the centre on a cleared form.
    ASSERT_TRUE(run.choose(kAnimated));
    EXPECT_TRUE(d.Picture1().visible());
    EXPECT_TRUE(d.spriteLoop().running());
    EXPECT_EQ(d.sprite.abb, 400 - d.swidth / 2);
    EXPECT_EQ(d.formSurface().pixel(400, 300), kBorder);

    // Slow from now on: one pixel a tick.
    ASSERT_TRUE(run.choose(kSlow));
    const double x = d.sprite.abb;
    run.wait(0.5);
    EXPECT_NEAR(std::abs(d.sprite.abb - x), 32, 1.0);

    // A pattern: no sprite; back to single shapes: a new moving shape.
    const int before = d.picturesMade();
    ASSERT_TRUE(run.choose(kPattern));
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_FALSE(d.spriteLoop().running());
    EXPECT_EQ(d.picturesMade(), before + 1);
    EXPECT_EQ(d.generatorState().bbmv, 2);
    // Stationary and then animated while the test run shows patterns: no
    // sprite shows over the pattern.
    ASSERT_TRUE(run.choose(kStationary));
    const Colour patternPixel = d.formSurface().pixel(10, 10);
    ASSERT_TRUE(run.choose(kAnimated));
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_EQ(d.formSurface().pixel(10, 10), patternPixel);
    ASSERT_TRUE(run.choose(kSingle));
    EXPECT_EQ(d.picturesMade(), before + 2);
    EXPECT_TRUE(d.Picture1().visible());
    EXPECT_TRUE(d.spriteLoop().running());

    // Restore during the test run: the restored mode is pattern.
    ASSERT_TRUE(run.choose(kRestore));
    EXPECT_EQ(d.generatorState().bbmv, 2);
    EXPECT_FALSE(d.Picture1().visible());
    EXPECT_EQ(d.ssmode, 1);
}

// ---- The palette and the random palette ----

TEST(ConfigDialog, ARandomPalettePreviewLeavesTheEditedPaletteAlone) {
    DialogRun run;
    SettingsFields f = doneWithDefaults();
    f.numcolors = 3;
    PaletteSlots edited{};
    edited[1] = 255;
    edited[2] = 65280;
    edited[3] = -4;
    run.writeSettingsFile(f, edited);
    // One palette file: every random pick reads it.
    PaletteSlots fromFile{};
    for (int i = 1; i <= 5; ++i) fromFile[i] = 100 * i;
    std::filesystem::create_directories(run.data.paletteFolder());
    writeFile(run.data.paletteFolder() / "warm.palette", paletteFileText(fromFile, 5));

    shapes5& d = run.open();
    d.numsquare = 2;  // the editor's selection
    for (const auto& mode : {kSingle, kPattern}) {
        SCOPED_TRACE(mode.back());
        run.choose(mode);
        ASSERT_TRUE(DialogRun::button(d.Command1).click());
        // The picture was painted with the file's palette...
        EXPECT_EQ(d.generatorState().palcolors[1], 100);
        EXPECT_EQ(d.generatorState().numcolors, 5);
        // ...and the palette being edited is as it was.
        EXPECT_EQ(d.palcolors, edited);
        EXPECT_EQ(d.numcolors, 4);  // as the dialog read it: three colours and an empty slot
        EXPECT_EQ(d.numsquare, 2);
    }
    ASSERT_TRUE(DialogRun::button(d.Command3).click());
    DialogSettings back;
    ASSERT_TRUE(readDialogSettings(run.data.settingsFile(), back));
    EXPECT_EQ(back.palcolors[1], 255);
    EXPECT_EQ(back.palcolors[3], -4);
    EXPECT_EQ(back.fields.numcolors, 4);
}

}  // namespace
}  // namespace plorvane
