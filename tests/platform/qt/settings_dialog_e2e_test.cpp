// The configuration dialog of the real program on a private X server: "/C"
// shows the form with its preview, xdotool types and clicks as a user does,
// and the settings file tells what Done wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/text_file.h"
#include "platform/file_system.h"
#include "settings/settings_file.h"
#include "support/paste_cases.h"
#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using testing::kBorderPixel;
using testing::blockIsSymmetric;
using testing::Process;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class SettingsDialogEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()) << "Xvfb did not start"; }

    void start() {
        std::filesystem::create_directories(dir / "runtime");
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
        dialog = Process({PLORVANE_BIN, "/C"},
                         {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + home().string(),
                          "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0",
                          "XSCREENSAVER_WINDOW="});
        // The preview is a pattern whose left column is the border colour:
        // the first such row below the menu bar is the drawing area's top.
        // The form counts as shown once that row and the whole screen stay
        // as they are for a while (a window manager may still place it).
        std::vector<std::uint32_t> last;
        int lastTop = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                int found = -1;
                for (int y = 0; y < 100 && found < 0; ++y) {
                    if (server.pixel(server.root(), 0, y) == kBorderPixel &&
                        server.pixel(server.root(), 0, y + 300) == kBorderPixel)
                        found = y;
                }
                std::vector<std::uint32_t> now = server.image(server.root(), kWidth, kHeight);
                const bool steady = found >= 0 && found == lastTop && now == last;
                lastTop = found;
                last = std::move(now);
                if (!steady) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return steady;
            },
            std::chrono::seconds(20)))
            << "the dialog's preview did not show";
        top = lastTop;
        shown = last;
    }

    // A point of the form's drawing area given in twips, on the screen.
    std::vector<std::string> at(int twipsX, int twipsY) const {
        return {std::to_string(twipsX / 15), std::to_string(top + twipsY / 15)};
    }
    bool clickAt(int twipsX, int twipsY) {
        std::vector<std::string> args = {"mousemove"};
        for (const std::string& s : at(twipsX, twipsY)) args.push_back(s);
        args.insert(args.end(), {"click", "1"});
        return server.xdotool(args);
    }
    // Replaces the text of the field whose top left is at the place given.
    bool typeInto(int twipsX, int twipsY, const std::string& text) {
        return clickAt(twipsX + 60, twipsY + 60) && server.xdotool({"key", "ctrl+a"}) &&
               server.xdotool({"type", "--delay", "50", text});
    }

    std::filesystem::path home() const { return dir.path() / "data"; }
    std::filesystem::path settingsFile() const { return home() / "Plorvane.settings"; }

    // Keys as a keyboard-only user presses them.
    bool keys(const std::vector<std::string>& names) {
        std::vector<std::string> args{"key", "--delay", "80"};
        args.insert(args.end(), names.begin(), names.end());
        return server.xdotool(args);
    }
    // `open` opens a menu (Alt and a letter, F10); once its window shows,
    // `then` chooses in it.
    bool inMenu(const std::string& open, const std::vector<std::string>& then) {
        if (!waitUntil([&] { return !server.popupShown(); }, std::chrono::seconds(5))) return false;
        if (!keys({open})) return false;
        if (!waitUntil([&] { return server.popupShown(); }, std::chrono::seconds(5))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return then.empty() || keys(then);
    }
    // The pixel at (x, y) of the drawing area.
    std::uint32_t areaPixel(int x, int y) { return server.pixel(server.root(), x, top + y); }
    // Ten seconds: a sanitizer build on a busy machine has been seen to take
    // more than five to put the page back after the test run.
    bool areaShows(int x, int y, std::uint32_t colour) {
        return waitUntil([&] { return areaPixel(x, y) == colour; }, std::chrono::seconds(10));
    }
    // The focus mark's yellow band just left of the control at (left, top)
    // in twips.
    bool markedAt(int twipsLeft, int twipsTop) { return areaShows(twipsLeft / 15 - 2, twipsTop / 15 + 8, kMarkYellow); }

    static constexpr std::uint32_t kMarkYellow = 0xFFFF00;
    static constexpr std::uint32_t kPageWhite = 0xFFFFFF;

    XTestServer server{kWidth, kHeight};
    TempDir dir;
    Process dialog;
    int top = 0;
    std::vector<std::uint32_t> shown;  // the screen once the form showed
};

TEST_F(SettingsDialogEndToEnd, ShowsASymmetricPreviewAndDoneWritesTheLimitedSize) {
    start();
    const auto& img = shown;
    ASSERT_EQ(img.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // Tiles of 200 at a pitch of 201 from (1, 1) of the drawing area; the
    // tile at column 2, row 1 lies clear of the controls.
    EXPECT_TRUE(blockIsSymmetric(img, kWidth, 1 + 201 * 2, top + 1 + 201, 199));
    // A shape, not an empty tile: more than the border colour. (Any two
    // given pixels may both fall on the outline, which has that colour too.)
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < 199; ++y)
        for (int x = 0; x < 199; ++x)
            colours.push_back(img[static_cast<std::size_t>(top + 1 + 201 + y) * kWidth + 1 + 201 * 2 + x]);
    std::sort(colours.begin(), colours.end());
    EXPECT_GE(std::unique(colours.begin(), colours.end()) - colours.begin(), 2);

    ASSERT_TRUE(typeInto(2040, 1560, "999"));  // the size field
    ASSERT_TRUE(clickAt(9600 + 600, 240 + 240));  // Done
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.swidth, 400);
}

TEST_F(SettingsDialogEndToEnd, TheNextDisplayRunShowsWhatDoneSaved) {
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "400"));
    // "Pattern mode", then its first entry, "Create single shape".
    ASSERT_TRUE(server.xdotool({"mousemove", "100", std::to_string(top / 2), "click", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(server.xdotool({"key", "Down", "Return"}));
    ASSERT_TRUE(clickAt(9600 + 600, 240 + 240));  // Done
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    ASSERT_EQ(saved.fields.mpattern, 0);
    ASSERT_EQ(saved.fields.swidth, 400);

    // The screensaver shows one moving shape of that size: a picture box of
    // 402 x 402 pixels (the shape and its frame) on the border colour.
    Process saver({PLORVANE_BIN, "/S"}, {"DISPLAY=" + server.display(), "PLORVANE_HOME=" + home().string(),
                                         "XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                                         "ASAN_OPTIONS=detect_leaks=0", "XSCREENSAVER_WINDOW="});
    int width = 0, height = 0;
    EXPECT_TRUE(waitUntil([&] {
        const auto img = server.image(server.root(), kWidth, kHeight);
        if (img.size() != static_cast<std::size_t>(kWidth) * kHeight || img[0] != kBorderPixel) return false;
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (img[static_cast<std::size_t>(y) * kWidth + x] != kBorderPixel) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        width = x1 - x0 + 1;
        height = y1 - y0 + 1;
        return width == 402 && height == 402;
    })) << width << " x " << height;
    ASSERT_TRUE(server.xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(), std::optional<int>(0));
}

TEST_F(SettingsDialogEndToEnd, CancelAfterChangesLeavesTheFileAsItWas) {
    SettingsFields f = dialogDefaults();
    f.swidth = 150;
    f.timebl = 7;
    std::filesystem::create_directories(home());
    const std::string old = settingsFileText(f, PaletteSlots{});
    ASSERT_TRUE(writeFileAtomically(settingsFile(), old));
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "300"));
    ASSERT_TRUE(typeInto(2160, 7200, "3"));
    ASSERT_TRUE(clickAt(9600 + 600, 1200 + 240));  // Cancel
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_EQ(readFile(settingsFile()), old);
}

// Whether the root window carries the property `name` (a window manager
// sets _NET_SUPPORTING_WM_CHECK once it runs).
bool rootHas(XTestServer& server, const std::string& name) {
    xcb_connection_t* c = server.connection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom == nullptr) return false;
    const xcb_atom_t a = atom->atom;
    std::free(atom);
    if (a == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* prop =
        xcb_get_property_reply(c, xcb_get_property(c, 0, server.root(), a, XCB_ATOM_ANY, 0, 1), nullptr);
    if (prop == nullptr) return false;
    const bool has = prop->type != XCB_ATOM_NONE;
    std::free(prop);
    return has;
}

TEST_F(SettingsDialogEndToEnd, TheWindowManagersCloseActsAsCancel) {
    const std::string openbox = PLORVANE_OPENBOX_BIN;
    if (openbox.empty()) GTEST_SKIP() << "openbox is not installed";
    Process wm({openbox, "--sm-disable"}, {"DISPLAY=" + server.display(), "HOME=" + dir.path().string(),
                                           "XDG_CONFIG_HOME=" + (dir / "config").string()});
    ASSERT_TRUE(waitUntil([this] { return rootHas(server, "_NET_SUPPORTING_WM_CHECK"); })) << "openbox did not start";
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "50"));
    // Openbox closes the focused window on Alt+F4: the close message.
    ASSERT_TRUE(server.xdotool({"key", "alt+F4"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(SettingsDialogEndToEnd, EscapeActsAsCancel) {
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "50"));
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

// No mouse at all: the menus by their access keys, Tab from control to
// control with the focus mark around each, digits into the size field,
// Enter for Done.
TEST_F(SettingsDialogEndToEnd, TheKeyboardAloneSetsTheSettingsAndPressesDone) {
    start();
    // Alt+P, "Pattern mode"; "s", "Create single shape".
    ASSERT_TRUE(inMenu("alt+p", {"s"}));
    // Alt+O, "Options"; "h", "Shape settings"; "t", "Shapes Stationary".
    ASSERT_TRUE(inMenu("alt+o", {"h"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(keys({"t"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The keyboard starts on the form: Tab reaches "Create random shape(s)",
    // "Done", "Cancel" and the size field, each marked in turn.
    ASSERT_TRUE(keys({"Tab"}));
    EXPECT_TRUE(markedAt(120, 720)) << "no focus mark around Create random shape(s)";
    ASSERT_TRUE(keys({"Tab"}));
    EXPECT_TRUE(markedAt(9600, 240)) << "no focus mark around Done";
    EXPECT_TRUE(areaShows(120 / 15 - 2, 720 / 15 + 8, areaPixel(120 / 15 - 10, 720 / 15 + 8)) ||
                areaPixel(120 / 15 - 2, 720 / 15 + 8) != kMarkYellow)
        << "the mark stayed around the button left";
    ASSERT_TRUE(keys({"Tab", "Tab"}));
    EXPECT_TRUE(markedAt(2040, 1560)) << "no focus mark around the size field";
    // Letters and a sign are no number: the field keeps its digits.
    ASSERT_TRUE(keys({"ctrl+a", "a", "b", "c", "minus"}));
    ASSERT_TRUE(keys({"ctrl+a", "3", "5", "0", "Return"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.swidth, 350);
    EXPECT_EQ(saved.fields.mpattern, 0);
    EXPECT_EQ(saved.fields.smode2, 1);
}

TEST_F(SettingsDialogEndToEnd, LettersInTheSizeFieldDoNotBecomeTheMinimum) {
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "abc"));
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.swidth, 200);
}

// A paste from the clipboard into the size field (three digits at most)
// keeps the longest start the field can hold, or the field as it was when
// nothing fits; a yellow note beside the field says what was left out, and
// a paste that fits whole shows none. Done writes what the field shows. Each
// case starts from what the one before saved.
TEST_F(SettingsDialogEndToEnd, APasteKeepsWhatTheFieldCanHoldOrSaysWhyNot) {
    ASSERT_STRNE(PLORVANE_XCLIP_BIN, "") << "xclip is needed for a clipboard";
    // The note's yellow just right of the field (which ends at 2040 + 375
    // twips), above its text.
    const int noteX = (2040 + 375) / 15 + 8, noteY = 1560 / 15 + 1;
    for (const auto& c : testing::kSizeFieldPastes) {
        SCOPED_TRACE(c.clipboard);
        start();
        const std::filesystem::path text = dir.path() / "clipboard.txt";
        ASSERT_TRUE(writeFileAtomically(text, c.clipboard));
        // xclip owns the clipboard and serves it for as long as it runs.
        Process clipboard({PLORVANE_XCLIP_BIN, "-selection", "clipboard", "-quiet", text.string()},
                          {"DISPLAY=" + server.display()});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(clickAt(2040 + 60, 1560 + 60));
        ASSERT_TRUE(keys({"ctrl+a", "ctrl+v"}));
        if (c.note) {
            EXPECT_TRUE(areaShows(noteX, noteY, kMarkYellow));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_NE(areaPixel(noteX, noteY), kMarkYellow);
        }
        ASSERT_TRUE(keys({"Return"}));
        ASSERT_EQ(dialog.wait(), std::optional<int>(0));
        DialogSettings saved;
        ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
        EXPECT_EQ(saved.fields.swidth, c.saved);
    }
}

// Enter on a focused button presses that button, not Done.
TEST_F(SettingsDialogEndToEnd, EnterPressesTheFocusedButton) {
    start();
    ASSERT_TRUE(keys({"Tab"}));
    ASSERT_TRUE(markedAt(120, 720));
    // "Create random shape(s)": a new pattern, and the dialog stays.
    const std::vector<std::uint32_t> before = server.image(server.root(), kWidth, kHeight);
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(waitUntil([&] { return server.image(server.root(), kWidth, kHeight) != before; }))
        << "no new picture";
    EXPECT_FALSE(dialog.poll());
    // Two more: "Cancel". Nothing is written.
    ASSERT_TRUE(keys({"Tab", "Tab"}));
    ASSERT_TRUE(markedAt(9600, 1200));
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

// Escape goes back one step: shade page, swatch page, test run, and only
// then the dialog. While a menu is open it closes the menu alone.
TEST_F(SettingsDialogEndToEnd, EscapeGoesBackOneStepAtATime) {
    start();
    // "Options", "Edit colors".
    ASSERT_TRUE(inMenu("alt+o", {"e"}));
    ASSERT_TRUE(areaShows(1000, 600, kPageWhite)) << "the swatch page did not show";
    // "Choose color", "Blue": shade 12 at the third box of the second row.
    ASSERT_TRUE(inMenu("alt+c", {"b"}));
    ASSERT_TRUE(areaShows(8 + 2 * 104 + 40, 132 + 16, 0x0000FF)) << "the blue shades did not show";
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(areaShows(8 + 2 * 104 + 40, 132 + 16, kPageWhite)) << "the shade page stayed";
    EXPECT_TRUE(areaShows(8, 54, 0xFF0000)) << "the swatch page did not come back";
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(areaShows(0, 300, kBorderPixel)) << "the main page did not come back";
    EXPECT_FALSE(dialog.poll());

    // "Test Screen-Saver": the controls go; Escape brings them back. The
    // Done button as the form first showed it: read now, a busy machine may
    // not have drawn the main page's controls again yet.
    const int doneX = 9600 / 15 + 5, doneY = 240 / 15 + 5;
    const std::uint32_t doneButton = shown[static_cast<std::size_t>(top + doneY) * kWidth + doneX];
    EXPECT_TRUE(areaShows(doneX, doneY, doneButton)) << "the main page's Done did not come back";
    ASSERT_TRUE(inMenu("alt+o", {"t"}));
    EXPECT_TRUE(waitUntil([&] { return areaPixel(doneX, doneY) != doneButton; })) << "the test run did not start";
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(areaShows(doneX, doneY, doneButton)) << "the test run did not end";
    EXPECT_FALSE(dialog.poll());

    // F10 opens the first menu; Escape closes it, and the dialog stays.
    ASSERT_TRUE(inMenu("F10", {"Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !server.popupShown(); })) << "the menu stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(dialog.poll());

    // On the main page Escape is Cancel: the closed menu left the keyboard
    // with the form.
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

// A menu closed by Escape leaves the keyboard where it was: Enter then is
// the form's (Done), not the bar's, which would open the menu again and
// pick its first entry unseen.
TEST_F(SettingsDialogEndToEnd, EscapeFromAMenuGivesTheKeyboardBackToTheForm) {
    start();
    ASSERT_TRUE(inMenu("alt+p", {"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !server.popupShown(); }));
    ASSERT_TRUE(keys({"Return", "Return"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.mpattern, 1) << "a pattern-mode entry was picked unseen";
}

// Alt alone leaves the keyboard, and its ring, on the control; a menu
// closed by Escape gives both back; Tab reaches the ticked option of the
// pair, not the other; the seconds field rounds a fraction.
TEST_F(SettingsDialogEndToEnd, TheRingStaysWithTheKeyboardThroughTheMenus) {
    start();
    ASSERT_TRUE(keys({"Tab"}));
    ASSERT_TRUE(markedAt(120, 720));
    ASSERT_TRUE(keys({"alt"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(server.popupShown());
    EXPECT_TRUE(markedAt(120, 720)) << "Alt alone took the ring away";
    ASSERT_TRUE(keys({"Tab"}));
    EXPECT_TRUE(markedAt(9600, 240)) << "Tab after Alt went nowhere";
    ASSERT_TRUE(inMenu("alt+o", {"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !server.popupShown(); }));
    EXPECT_TRUE(markedAt(9600, 240)) << "the ring did not come back after the menu";
    // Cancel, the size, detail, complexity and smoothness fields, then the
    // ticked "Shapes Fancy" (not "Shapes Regular" above it), then seconds.
    ASSERT_TRUE(keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"}));
    EXPECT_TRUE(markedAt(120, 5760)) << "Tab did not reach the ticked option";
    ASSERT_TRUE(keys({"Tab"}));
    EXPECT_TRUE(markedAt(2160, 7200)) << "no ring around the seconds field";
    ASSERT_TRUE(keys({"ctrl+a", "7", "period", "5", "Return"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
    DialogSettings saved;
    ASSERT_TRUE(readDialogSettings(settingsFile(), saved));
    EXPECT_EQ(saved.fields.timebl, 8);
    EXPECT_EQ(saved.fields.complexy, 2);
}

// Every page change of the palette editor, and the buttons and presses
// that change nothing but the palette, leave the keyboard with the form:
// Alt and a letter right after opens the menu, and the letter chooses.
TEST_F(SettingsDialogEndToEnd, NoKeyIsLostAfterAnyPageOfThePaletteEditor) {
    constexpr std::uint32_t kBlue12 = 0x0000FF;
    constexpr std::uint32_t kBlue1 = 0xBBBBFF;
    start();
    ASSERT_TRUE(inMenu("alt+o", {"e"}));
    ASSERT_TRUE(areaShows(1000, 600, kPageWhite)) << "the swatch page did not show";
    // The blue shades; the arrows move the mark (1024 wide: rows of 9) from
    // shade 1 to shade 12, Enter picks it.
    ASSERT_TRUE(inMenu("alt+c", {"b"}));
    ASSERT_TRUE(areaShows(8 + 2 * 104 + 40, 132 + 16, kBlue12)) << "the blue shades did not show";
    ASSERT_TRUE(keys({"Right", "Right", "Down"}));
    EXPECT_TRUE(areaShows(8 + 2 * 104 - 3, 132 - 3, 0x000000)) << "no mark around shade 12";
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kBlue12)) << "slot 1 did not take shade 12";

    // Escape from a shade page, then Alt+O and "Save color-palette": the
    // name goes into its field.
    ASSERT_TRUE(inMenu("alt+c", {"r"}));
    ASSERT_TRUE(areaShows(8 + 2 * 104 + 40, 132 + 16, 0xFF0000)) << "the red shades did not show";
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(areaShows(108, 54, 0xFF0000)) << "the swatch page did not come back";
    ASSERT_TRUE(inMenu("alt+o", {"s"}));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kPageWhite)) << "the save page did not show";
    ASSERT_TRUE(server.xdotool({"type", "--delay", "50", "one"}));
    ASSERT_TRUE(keys({"Return"}));
    const std::filesystem::path saved = home() / "Plorvane-palettes" / "one.palette";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(saved); })) << "the name did not reach its field";

    // After the save, the save page again; Escape from it; the load page.
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kBlue12));
    ASSERT_TRUE(inMenu("alt+o", {"s"}));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kPageWhite));
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kBlue12));
    ASSERT_TRUE(inMenu("alt+o", {"l"}));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kPageWhite)) << "the load page did not show";
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kBlue12)) << "the load did not bring the swatches back";

    // A click on a shade, then Alt+O.
    ASSERT_TRUE(inMenu("alt+c", {"b"}));
    ASSERT_TRUE(areaShows(8 + 40, 66 + 16, kBlue1));
    ASSERT_TRUE(clickAt((8 + 40) * 15, (66 + 16) * 15));
    ASSERT_TRUE(areaShows(108 + 42, 56 + 10, kBlue1)) << "slot 2 did not take the clicked shade";
    ASSERT_TRUE(inMenu("alt+o", {"s"}));
    ASSERT_TRUE(areaShows(108 + 42, 56 + 10, kPageWhite)) << "the save page did not show after a click";
    ASSERT_TRUE(keys({"Escape"}));

    // "Reset Colors", then Alt+O and "Quit to main page".
    ASSERT_TRUE(areaShows(108 + 42, 56 + 10, kBlue1));
    ASSERT_TRUE(clickAt(1800 + 600, 7200 + 240));
    ASSERT_TRUE(areaShows(8 + 42, 56 + 10, kPageWhite)) << "Reset Colors did not empty the palette";
    ASSERT_TRUE(inMenu("alt+o", {"q"}));
    ASSERT_TRUE(areaShows(0, 300, kBorderPixel)) << "the main page did not come back";

    // "Restore default settings", then Alt+O and "Edit colors".
    ASSERT_TRUE(inMenu("alt+o", {"r"}));
    ASSERT_TRUE(inMenu("alt+o", {"e"}));
    ASSERT_TRUE(areaShows(1000, 600, kPageWhite)) << "the editor did not open after a restore";
    ASSERT_TRUE(inMenu("alt+o", {"q"}));
    ASSERT_TRUE(areaShows(0, 300, kBorderPixel));
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_EQ(dialog.wait(), std::optional<int>(0));
}

// The load page's name field shows the start of a long name.
TEST_F(SettingsDialogEndToEnd, TheLoadPageShowsTheStartOfALongName) {
    std::filesystem::create_directories(home() / "Plorvane-palettes");
    // Capitals first, then low lines: the start is dark, the end all but blank.
    writeFileAtomically(home() / "Plorvane-palettes" / "MMMMMMM__________.palette", "255\r\n");
    start();
    ASSERT_TRUE(inMenu("alt+o", {"e"}));
    ASSERT_TRUE(areaShows(1000, 600, kPageWhite));
    ASSERT_TRUE(inMenu("alt+o", {"l"}));
    // The field Text7: 1680, 240 twips, 65 x 19 pixels. Its upper half,
    // left of the middle, holds capitals when the start shows.
    const int left = 1680 / 15, fieldTop = 240 / 15;
    int dark = 0;
    EXPECT_TRUE(waitUntil([&] {
        dark = 0;
        for (int y = fieldTop + 3; y < fieldTop + 10; ++y)
            for (int x = left + 2; x < left + 30; ++x) {
                const std::uint32_t p = areaPixel(x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200) ++dark;
            }
        return dark > 20;
    })) << dark << " dark pixels at the start of the name field";
}

// Another program destroys the dialog's window: the dialog ends as Cancel.
TEST_F(SettingsDialogEndToEnd, AWindowDestroyedFromOutsideEndsTheDialog) {
    start();
    ASSERT_TRUE(typeInto(2040, 1560, "50"));
    // The form is the top-level window that covers the screen.
    xcb_window_t form = 0;
    for (const xcb_window_t w : server.children(server.root())) {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(server.connection(), xcb_get_geometry(server.connection(), w), nullptr);
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
            server.connection(), xcb_get_window_attributes(server.connection(), w), nullptr);
        if (g && a && g->width == kWidth && g->height == kHeight && a->map_state == XCB_MAP_STATE_VIEWABLE) form = w;
        std::free(g);
        std::free(a);
    }
    ASSERT_NE(form, 0u);
    xcb_destroy_window(server.connection(), form);
    xcb_flush(server.connection());
    EXPECT_EQ(dialog.wait(), std::optional<int>(0)) << "the dialog went on without its window";
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

}  // namespace
}  // namespace plorvane
