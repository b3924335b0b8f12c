// The Windows program under Wine on a private X server: show mode fills
// the whole screen with a symmetric picture, a second start ends at once,
// and a key ends the run; the preview runs in a host window and ends with
// it; the settings dialog opens with its controls, and its Done writes the
// settings file, also when driven by the keyboard alone; Escape from a menu
// gives the keyboard back to the field that had it, while Left and Right
// still go from menu to menu. Run by scripts/test-windows.sh, which gives the program file
// (PLORVANE_WINDOWS_SCR), the host window's program (PLORVANE_PREVIEW_HOST)
// and the Wine prefix (WINEPREFIX).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/paste_cases.h"
#include "support/temp_dir.h"
#include "support/x_test_server.h"

namespace plorvane {
namespace {

using namespace std::chrono_literals;
using testing::kBorderPixel;
using testing::blockIsSymmetric;
using testing::Process;
using testing::readFile;
using testing::TempDir;
using testing::waitUntil;
using testing::XTestServer;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr std::uint32_t kDesktop = 0x123456;      // the root window's colour, which no picture has

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// A path of ours as the Windows program sees it (Wine's drive Z: is /).
std::string windowsPath(const std::filesystem::path& path) {
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// One X server for the whole suite: Wine's first start on a display is slow.
class SaverUnderWine : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XTestServer>(kWidth, kHeight); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        scr_ = envOr("PLORVANE_WINDOWS_SCR", "");
        if (scr_.empty()) GTEST_SKIP() << "PLORVANE_WINDOWS_SCR names no program (scripts/test-windows.sh gives it)";
        ASSERT_TRUE(server_->ok()) << "Xvfb did not start";
        server_->setRootBackground(kDesktop);
        ASSERT_TRUE(server_->xdotool({"mousemove", std::to_string(kWidth / 2), std::to_string(kHeight / 2)}));
    }

    // A Windows program under Wine, with our data folder.
    Process start(const std::vector<std::string>& switches, const std::string& program = {}) {
        std::vector<std::string> args{envOr("WINE", "/usr/bin/wine"), program.empty() ? scr_ : program};
        args.insert(args.end(), switches.begin(), switches.end());
        std::filesystem::create_directories(home());
        return Process(args, {"DISPLAY=" + server_->display(), "PLORVANE_HOME=" + windowsPath(home()),
                              "WINEDEBUG=-all"});
    }

    std::filesystem::path home() const { return dir_.path() / "data"; }
    std::string marker() const { return readFile(home() / "Plorvane.tempfile"); }

    // Waits for the settings dialog of `dialog` and returns the top of its
    // drawing area, below the menu bar: the first preview is a pattern whose
    // grid lines, in the border colour, start at the area's top left. -1
    // when it did not show.
    int dialogAreaTop(Process& dialog) {
        // The area's first row shows the preview's border colour below the
        // dialog's menu bar. A column of that colour from the top is a
        // picture of an earlier run that the screen still shows (a pattern's
        // first column), not the dialog. While Wine still draws the window
        // such a row shows at other heights for a moment: the row counts
        // once the main page's label shows below it and both stay a second.
        int areaTop = -1;
        int seen = -1;
        auto seenSince = std::chrono::steady_clock::now();
        const bool shown = waitUntil(
            [&] {
                areaTop = -1;
                std::uint32_t above = server_->pixel(server_->root(), 0, 0);
                for (int y = 1; y < 60 && areaTop < 0; ++y) {
                    const std::uint32_t here = server_->pixel(server_->root(), 0, y);
                    if (here == kBorderPixel && above != kBorderPixel) areaTop = y;
                    above = here;
                }
                if (areaTop >= 0 && !labelShows(areaTop)) areaTop = -1;
                const auto now = std::chrono::steady_clock::now();
                if (areaTop != seen) {
                    seen = areaTop;
                    seenSince = now;
                    return false;
                }
                return areaTop >= 0 && now - seenSince >= 1s;
            },
            90s);
        EXPECT_TRUE(shown) << "the dialog did not show with its controls (the program "
                           << (dialog.poll() ? "ended" : "runs") << ")";
        return shown ? areaTop : -1;
    }

    // Whether the main page's controls are on the screen, as the green
    // label beside the size field (twips 120, 1560, 1935 x 255) shows; the
    // picture behind them comes first, and keys or clicks before the
    // controls would be lost.
    bool labelShows(int areaTop) {
        constexpr std::uint32_t kLabelGreen = 0x00FF00;
        const int bottom = areaTop + (1560 + 255) / 15;
        const auto img = server_->image(server_->root(), kWidth, bottom);
        if (img.size() != static_cast<std::size_t>(kWidth) * bottom) return false;
        int green = 0;
        for (int y = areaTop + 1560 / 15; y < bottom; ++y)
            for (int x = 120 / 15; x < (120 + 1935) / 15; ++x)
                green += img[static_cast<std::size_t>(y) * kWidth + x] == kLabelGreen;
        return green >= 100;
    }
    bool mainPageShows(int areaTop) {
        return waitUntil([&] { return labelShows(areaTop); }, 90s);
    }

    // Keys pressed one after another, as a hand would.
    bool keys(const std::vector<std::string>& names) {
        std::vector<std::string> args{"key", "--delay", "150"};
        args.insert(args.end(), names.begin(), names.end());
        return server_->xdotool(args);
    }

    // The menu bar's rows, above the drawing area, as they show now.
    std::vector<std::uint32_t> menuBar(int areaTop) { return server_->image(server_->root(), kWidth, areaTop); }

    // Whether a title of the bar shows highlighted: a block of the bar
    // differs from how it looked at `resting` (no menu open). The bar never
    // changes otherwise, whatever the picture below it does.
    bool menuTitleLit(int areaTop, const std::vector<std::uint32_t>& resting) {
        const auto now = menuBar(areaTop);
        if (now.size() != resting.size()) return false;
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] != resting[i];
        return changed >= 200;
    }

    // Opens a menu with its access key (`alt+letter`); true once a title
    // shows highlighted. (Wine at times lets an Alt+letter go by on a busy
    // machine just after a menu closed; then once more.)
    bool openMenu(const std::string& altLetter, int areaTop, const std::vector<std::uint32_t>& resting) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!keys({altLetter})) return false;
            if (waitUntil([&] { return menuTitleLit(areaTop, resting); }, 5s)) return true;
        }
        return false;
    }

    // The numbers of the settings file's first line.
    std::vector<int> firstLineNumbers() {
        std::istringstream line(readFile(home() / "Plorvane.settings"));
        std::string first;
        std::getline(line, first);
        std::istringstream numbers(first);
        std::vector<int> values;
        for (int v = 0; numbers >> v;) values.push_back(v);
        return values;
    }

    static std::unique_ptr<XTestServer> server_;
    std::string scr_;
    TempDir dir_;
};

std::unique_ptr<XTestServer> SaverUnderWine::server_;

TEST_F(SaverUnderWine, ShowModeCoversTheScreenWithASymmetricPatternASecondShowEndsAndAKeyEndsTheRun) {
    Process saver = start({"/S"});
    // No settings file: a pattern of tiles; its grid lines are in the
    // border colour, from the top-left pixel on.
    ASSERT_TRUE(waitUntil([&] { return server_->pixel(server_->root(), 0, 0) == kBorderPixel; }, 90s))
        << "no picture showed (the program " << (saver.poll() ? "ended" : "runs") << ")";
    EXPECT_EQ(marker(), "987\r\n");

    // Tiles of 200 at a pitch of 201 from (1, 1); each tile's first 199
    // rows and columns are symmetric, and all tiles are the same.
    const auto img = server_->image(server_->root(), kWidth, kHeight);
    ASSERT_EQ(img.size(), static_cast<std::size_t>(kWidth) * kHeight);
    EXPECT_TRUE(blockIsSymmetric(img, kWidth, 1, 1, 199));
    EXPECT_TRUE(blockIsSymmetric(img, kWidth, 1 + 201 * 2, 1 + 201, 199));
    std::set<std::uint32_t> colours(img.begin(), img.end());
    EXPECT_GE(colours.size(), 4u);
    // Nothing of the desktop shows: the form covers the whole screen.
    EXPECT_EQ(colours.count(kDesktop), 0u);

    // A second show while this one runs ends at once; the marker stays.
    Process second = start({"/s"});
    EXPECT_EQ(second.wait(60s), std::optional<int>(0));
    EXPECT_FALSE(saver.poll().has_value());
    EXPECT_EQ(marker(), "987\r\n");

    ASSERT_TRUE(server_->xdotool({"key", "a"}));
    EXPECT_EQ(saver.wait(30s), std::optional<int>(0));
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(SaverUnderWine, PreviewRunsInItsHostAndEndsWithIt) {
    const std::string hostProgram = envOr("PLORVANE_PREVIEW_HOST", "");
    if (hostProgram.empty()) GTEST_SKIP() << "PLORVANE_PREVIEW_HOST names no program";
    // The host program (tests/platform/win32/preview_host.cpp) makes a
    // window, starts "/p <window>", says when the preview's window shows
    // inside it over its whole client area, destroys its window when told
    // and gives the preview's exit status.
    // (Wine shows nothing that one process draws in a child of another
    // process's window, so the pixels are not looked at here; the unit
    // tests check what a form paints.)
    const std::filesystem::path talk = dir_.path() / "host";
    std::filesystem::create_directories(talk);
    Process host = start({scr_, windowsPath(talk)}, hostProgram);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(talk / "ready"); }, 90s))
        << "the preview did not show in the host (host " << (host.poll() ? "ended" : "runs") << ")";
    EXPECT_EQ(marker(), "0\r\n");

    // The host goes; the preview, still running until then, ends with it.
    std::ofstream(talk / "destroy") << "now\n";
    EXPECT_EQ(host.wait(90s), std::optional<int>(0));
}

TEST_F(SaverUnderWine, TheSettingsDialogOpensAndItsDoneWritesWhatItsFieldsSay) {
    Process dialog = start({"/C"});
    const int areaTop = dialogAreaTop(dialog);
    ASSERT_GE(areaTop, 0);
    EXPECT_FALSE(std::filesystem::exists(home() / "Plorvane.settings"));

    // Places in twips on the drawing area, as the dialog's layout has them:
    // the size field at (2040, 1560), 375 x 285; Done at (9600, 240),
    // 1215 x 495.
    const auto click = [&](int left, int top, int width, int height) {
        const int x = (left + width / 2) / 15;
        const int y = areaTop + (top + height / 2) / 15;
        return server_->xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    };
    // 999 typed into the size field becomes 400 as the key goes up.
    ASSERT_TRUE(click(2040, 1560, 375, 285));
    ASSERT_TRUE(server_->xdotool({"key", "End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
    ASSERT_TRUE(server_->xdotool({"type", "--delay", "50", "999"}));
    ASSERT_TRUE(click(9600, 240, 1215, 495));
    EXPECT_EQ(dialog.wait(60s), std::optional<int>(0)) << "the drawing area was taken to start at row " << areaTop;
    const std::string settings = readFile(home() / "Plorvane.settings");
    EXPECT_EQ(settings.substr(0, settings.find("\r\n")),
              " 16  400  0  2  1  4  2  1  1  0  0  1  0  10  0  0  0  0  0  1  1  1  1");
}

// "/C" whose marker cannot be written (a folder has its name) says why in
// the system's message box as well as on stderr, and ends with the status
// of that line once the box is closed with Enter.
TEST_F(SaverUnderWine, ASettingsStartThatCannotWriteTheMarkerSaysWhyInTheSystemsMessageBox) {
    std::filesystem::create_directories(home() / "Plorvane.tempfile");
    Process dialog = start({"/C"});
    std::optional<XTestServer::Place> place;
    const bool shown = waitUntil(
        [&] {
            place = server_->windowNamed("Plorvane settings");
            if (!place || place->x < 0 || place->y < 0 || place->x + place->width > kWidth ||
                place->y + place->height > kHeight)
                return false;
            // Words on a face: several colours, dark ones among them.
            const auto img = server_->image(server_->root(), kWidth, kHeight);
            std::set<std::uint32_t> colours;
            int dark = 0;
            for (int y = place->y; y < place->y + place->height; ++y)
                for (int x = place->x; x < place->x + place->width; ++x) {
                    const std::uint32_t p = img[static_cast<std::size_t>(y) * kWidth + x];
                    colours.insert(p);
                    dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
                }
            return colours.size() >= 4 && dark > 100;
        },
        90s);
    ASSERT_TRUE(shown) << "no message box showed (the program " << (dialog.poll() ? "ended" : "runs") << ")";
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(dialog.poll().has_value());
    ASSERT_TRUE(server_->xdotool({"key", "Return"}));
    EXPECT_EQ(dialog.wait(60s), std::optional<int>(1));
    EXPECT_FALSE(std::filesystem::exists(home() / "Plorvane.settings"));
}

// The same dialog from the keyboard alone, as Windows does it: the menus'
// access keys, Escape back one step, Tab to the size field (its text
// selected, a focus mark around it), digits, Enter for Done.
TEST_F(SaverUnderWine, TheSettingsDialogWorksFromTheKeyboard) {
    Process dialog = start({"/C"});
    const int areaTop = dialogAreaTop(dialog);
    ASSERT_GE(areaTop, 0);
    const auto pixel = [&](int x, int y) { return server_->pixel(server_->root(), x, areaTop + y); };
    const auto shows = [&](int x, int y, std::uint32_t colour) {
        return waitUntil([&] { return pixel(x, y) == colour; }, 10s);
    };
    // The keyboard goes to the window the pointer presses on (no window
    // manager runs): a press on the picture, clear of every control.
    ASSERT_TRUE(server_->xdotool({"mousemove", "900", std::to_string(areaTop + 600), "click", "1"}));

    // Alt+O, "Edit colors": the swatch page; Escape, the main page again.
    ASSERT_TRUE(keys({"alt+o"}));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(keys({"e"}));
    ASSERT_TRUE(shows(1000, 600, 0xFFFFFF)) << "the swatch page did not show";
    // Alt+C, "Blue": the arrows move the mark from shade 1 to shade 12
    // (1024 wide: rows of 9), Enter puts it into slot 1.
    // (The bar is the system's here: on a busy machine Wine at times lets
    // an Alt+letter go by just after a menu closed; then once more.)
    for (int attempt = 0; attempt < 2 && pixel(8 + 2 * 104 + 40, 132 + 16) != 0x0000FF; ++attempt) {
        ASSERT_TRUE(keys({"alt+c"}));
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(keys({"b"}));
        shows(8 + 2 * 104 + 40, 132 + 16, 0x0000FF);
    }
    ASSERT_EQ(pixel(8 + 2 * 104 + 40, 132 + 16), 0x0000FFu) << "the blue shades did not show";
    ASSERT_TRUE(keys({"Right", "Right", "Down"}));
    EXPECT_TRUE(shows(8 + 2 * 104 - 3, 132 - 3, 0x000000)) << "no mark around shade 12";
    ASSERT_TRUE(keys({"Return"}));
    EXPECT_TRUE(shows(8 + 42, 56 + 10, 0x0000FF)) << "slot 1 did not take shade 12";
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(mainPageShows(areaTop)) << "the main page did not come back";
    EXPECT_FALSE(dialog.poll());

    // Create random shape(s), Done, Cancel, the size field.
    ASSERT_TRUE(keys({"Tab", "Tab", "Tab", "Tab"}));
    EXPECT_TRUE(shows(2040 / 15 - 2, 1560 / 15 + 8, 0xFFFF00))
        << "no focus mark around the size field: the pixel is " << std::hex << pixel(2040 / 15 - 2, 1560 / 15 + 8)
        << std::dec << ", with the drawing area taken to start at row " << areaTop;
    ASSERT_TRUE(keys({"a", "3", "5", "0", "Return"}));
    EXPECT_EQ(dialog.wait(60s), std::optional<int>(0));
    const std::string settings = readFile(home() / "Plorvane.settings");
    // Two slots shown now (the blue one and an empty one); the palette's
    // first line is the blue.
    EXPECT_EQ(settings.substr(0, settings.find("\r\n")),
              " 16  350  0  2  1  4  2  1  1  0  0  1  0  10  0  0  0  0  0  1  1  2  2");
    EXPECT_NE(settings.find("16711680"), std::string::npos) << settings.substr(0, 200);
}

// Escape from a drop-down that Alt+P opened leaves the menus at once: no
// title stays highlighted, the size field keeps the keyboard and its ring,
// and the digits typed next go into it; Enter is then Done, and no entry of
// the menu ran ("Create pattern" is still the mode written).
TEST_F(SaverUnderWine, EscapeFromADropDownGivesTheKeyboardBackToTheFocusedField) {
    Process dialog = start({"/C"});
    const int areaTop = dialogAreaTop(dialog);
    ASSERT_GE(areaTop, 0);
    const auto ringShows = [&] {
        return waitUntil(
            [&] { return server_->pixel(server_->root(), 2040 / 15 - 2, areaTop + 1560 / 15 + 8) == 0xFFFF00; }, 10s);
    };
    ASSERT_TRUE(server_->xdotool({"mousemove", "900", std::to_string(areaTop + 600), "click", "1"}));
    const auto resting = menuBar(areaTop);

    // Create random shape(s), Done, Cancel, the size field.
    ASSERT_TRUE(keys({"Tab", "Tab", "Tab", "Tab"}));
    ASSERT_TRUE(ringShows()) << "no focus ring around the size field";
    ASSERT_TRUE(openMenu("alt+p", areaTop, resting)) << "Alt+P opened no menu";
    ASSERT_TRUE(keys({"Escape"}));
    EXPECT_TRUE(waitUntil([&] { return !menuTitleLit(areaTop, resting); }, 10s))
        << "a title of the menu bar stays highlighted after Escape closed its menu";
    EXPECT_TRUE(ringShows()) << "the focus ring left the size field";

    ASSERT_TRUE(keys({"3", "5", "0", "Return"}));
    ASSERT_EQ(dialog.wait(60s), std::optional<int>(0)) << "Enter was not Done: the keys went to the menu bar";
    const std::string settings = readFile(home() / "Plorvane.settings");
    EXPECT_EQ(settings.substr(0, settings.find("\r\n")),
              " 16  350  0  2  1  4  2  1  1  0  0  1  0  10  0  0  0  0  0  1  1  1  1");
}

// Left and Right still go from one drop-down of the bar to the next, and an
// entry picked there runs: Alt+O, Right, Enter picks "Create single shape"
// of "Pattern mode"; Alt+P, Left, H, T picks "Shapes Stationary" of the
// "Shape settings" in "Options". Each pick ends the menus: Enter is Done.
TEST_F(SaverUnderWine, LeftAndRightGoFromOneDropDownToTheNextAndAPickThereRuns) {
    Process dialog = start({"/C"});
    const int areaTop = dialogAreaTop(dialog);
    ASSERT_GE(areaTop, 0);
    ASSERT_TRUE(server_->xdotool({"mousemove", "900", std::to_string(areaTop + 600), "click", "1"}));
    const auto resting = menuBar(areaTop);
    const auto menusEnd = [&] { return waitUntil([&] { return !menuTitleLit(areaTop, resting); }, 10s); };

    ASSERT_TRUE(openMenu("alt+o", areaTop, resting)) << "Alt+O opened no menu";
    ASSERT_TRUE(keys({"Right", "Return"}));
    ASSERT_TRUE(menusEnd()) << "the menus stayed open after Enter";
    // (Had Right left the menus, Enter would have been the form's Done.)
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(dialog.poll().has_value()) << "the dialog ended: Enter after Right picked nothing";

    ASSERT_TRUE(openMenu("alt+p", areaTop, resting)) << "Alt+P opened no menu";
    ASSERT_TRUE(keys({"Left", "h", "t"}));
    ASSERT_TRUE(menusEnd()) << "the menus stayed open after the pick";

    ASSERT_TRUE(keys({"Return"}));
    ASSERT_EQ(dialog.wait(60s), std::optional<int>(0)) << "Enter was not Done";
    const std::vector<int> numbers = firstLineNumbers();
    ASSERT_EQ(numbers.size(), 23u);
    EXPECT_EQ(numbers[8], 0) << "mpattern: \"Create single shape\" was not picked";
    EXPECT_EQ(numbers[12], 1) << "smode2: \"Shapes Stationary\" was not picked";
}

// A paste from the X clipboard, which Wine hands on to the Windows one, into
// the size field (three digits at most): the field keeps the longest start
// it can hold, or stays as it was when nothing fits, and a yellow note just
// right of it says what was left out; a paste that fits whole shows none.
// Done writes what the field shows. Each case starts from what the one
// before saved.
TEST_F(SaverUnderWine, APasteKeepsWhatTheFieldCanHoldOrSaysWhyNot) {
    ASSERT_STRNE(PLORVANE_XCLIP_BIN, "") << "xclip is needed for a clipboard";
    constexpr std::uint32_t kNoteYellow = 0xFFFF00;
    // The size field at (2040, 1560), 375 x 285 twips; the note starts 6
    // pixels right of it, clear of the focus ring (3 pixels), at its top.
    const int noteX = (2040 + 375) / 15 + 9, noteY = 1560 / 15 + 3;
    const std::filesystem::path text = dir_.path() / "clipboard.txt";
    for (const auto& c : testing::kSizeFieldPastes) {
        SCOPED_TRACE(c.clipboard);
        {
            std::ofstream out(text, std::ios::binary | std::ios::trunc);
            out << c.clipboard;
        }
        // xclip owns the clipboard and serves it for as long as it runs.
        Process clipboard({PLORVANE_XCLIP_BIN, "-selection", "clipboard", "-quiet", text.string()},
                          {"DISPLAY=" + server_->display()});
        Process dialog = start({"/C"});
        const int areaTop = dialogAreaTop(dialog);
        ASSERT_GE(areaTop, 0);
        const auto pixel = [&](int x, int y) { return server_->pixel(server_->root(), x, areaTop + y); };
        ASSERT_NE(pixel(noteX, noteY), kNoteYellow) << "a note before any paste";
        ASSERT_TRUE(server_->xdotool({"mousemove", std::to_string((2040 + 375 / 2) / 15),
                                      std::to_string(areaTop + (1560 + 285 / 2) / 15), "click", "1"}));
        ASSERT_TRUE(server_->xdotool({"key", "--delay", "150", "ctrl+a", "ctrl+v"}));
        if (c.note) {
            const bool shown = waitUntil([&] { return pixel(noteX, noteY) == kNoteYellow; }, 10s);
            EXPECT_TRUE(shown) << "no note beside the field: the pixel is " << std::hex << pixel(noteX, noteY);
            // It stays: nothing after the paste takes it away by itself.
            std::this_thread::sleep_for(1s);
            if (shown) {
                EXPECT_EQ(pixel(noteX, noteY), kNoteYellow) << "the note went by itself";
            }
        } else {
            std::this_thread::sleep_for(1500ms);
            EXPECT_NE(pixel(noteX, noteY), kNoteYellow) << "a note for a paste that fits whole";
        }
        ASSERT_TRUE(server_->xdotool({"key", "Return"}));
        ASSERT_EQ(dialog.wait(60s), std::optional<int>(0));
        // The second number of the first line is the size.
        const std::vector<int> numbers = firstLineNumbers();
        ASSERT_EQ(numbers.size(), 23u);
        EXPECT_EQ(numbers[1], c.saved);
    }
}

}  // namespace
}  // namespace plorvane
