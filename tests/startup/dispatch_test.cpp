/*
 * Tests start-up from the argument list to the end of a run. decideDispatch turns the arguments,
 * together with the screen locker's window text, into an action, a run mode, a host window and an
 * idle time, and chooseShowDisplay orders the displays to try. The fixture calls runPlorvane on
 * the headless platform with the real shape generator and a data folder of its own, and on each
 * platform it opens it schedules timed events that press keys, click dialog buttons or answer
 * message windows. The checks cover exit status, the marker file, which displays open in which
 * order, what is printed, and that show mode's picture equals the --render command's picture for
 * the same seed.
 */
#include "startup/dispatch.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>

#include "display/generator_picture_maker.h"
#include "display/sample_picture.h"
#include "image_decoding.h"
#include "platform/headless/headless_dialog.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings_file.h"
#include "startup/display_choice.h"
#include "startup/message_form.h"
#include "startup/render_command.h"
#include "startup/run_marker.h"
#ifndef _WIN32
#include "support/child_process.h"
#endif
#include "support/environment.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

struct DispatchCase {
    // Arguments as separate strings, as the program receives them.
    std::vector<std::string> args;
    StartAction action;
    RunMode runMode;
    // Expected host window, 0 when none is given.
    std::uint64_t host;
};

TEST(Dispatch, Table) {
    // The second argument stays empty, so no screen locker window takes part.
    const std::string none;
    // Windows-style switches are matched case-insensitively by their first two characters and take
    // a handle from the rest of the first argument or from a later one, past an empty argument
    // ("/P", "", "1234" gives 1234); "--window-id" takes hexadecimal (0x4d2, 0X4D2) or decimal
    // 1234 and refuses 0 or trailing letters.
    const std::vector<DispatchCase> cases = {
        {{}, StartAction::Usage, RunMode::Undecided, 0},
        {{"/s"}, StartAction::Show, RunMode::Show, 0},
        {{"/S"}, StartAction::Show, RunMode::Show, 0},
        {{"/S", "/x"}, StartAction::Show, RunMode::Show, 0},
        {{"/c:1234"}, StartAction::Configure, RunMode::Configure, 0},
        {{"/C"}, StartAction::Configure, RunMode::Configure, 0},
        {{"/p", "1234"}, StartAction::Preview, RunMode::Preview, 1234},
        {{"/p1234"}, StartAction::Preview, RunMode::Preview, 1234},
        {{"/P  1234"}, StartAction::Preview, RunMode::Preview, 1234},
        {{"/P", "", "1234"}, StartAction::Preview, RunMode::Preview, 1234},
        {{"/p"}, StartAction::Preview, RunMode::Preview, 0},
        {{"/p", "abc"}, StartAction::Preview, RunMode::Preview, 0},
        {{"/a", "77"}, StartAction::PasswordChange, RunMode::PasswordChange, 77},
        {{"/x"}, StartAction::Usage, RunMode::Undecided, 0},
        {{"S"}, StartAction::Usage, RunMode::Undecided, 0},
        {{"/"}, StartAction::Usage, RunMode::Undecided, 0},
        {{"--help"}, StartAction::Help, RunMode::Undecided, 0},
        {{"-h"}, StartAction::Help, RunMode::Undecided, 0},
        {{"--version"}, StartAction::Version, RunMode::Undecided, 0},
        {{"--render", "x.png"}, StartAction::Render, RunMode::Undecided, 0},
        {{"--root"}, StartAction::Module, RunMode::Module, 0},
        {{"-root"}, StartAction::Module, RunMode::Module, 0},
        {{"--window-id", "0x4d2"}, StartAction::Module, RunMode::Module, 1234},
        {{"-window-id", "1234"}, StartAction::Module, RunMode::Module, 1234},
        {{"--root", "--window-id", "0X4D2"}, StartAction::Module, RunMode::Module, 1234},
        {{"--window-id"}, StartAction::UsageError, RunMode::Undecided, 0},
        {{"--window-id", "0x"}, StartAction::UsageError, RunMode::Undecided, 0},
        {{"--window-id", "12ab"}, StartAction::UsageError, RunMode::Undecided, 0},
        {{"--window-id", "0"}, StartAction::UsageError, RunMode::Undecided, 0},
        {{"--frobnicate"}, StartAction::UsageError, RunMode::Undecided, 0},
    };
    for (const DispatchCase& c : cases) {
        std::string shown;
        // Brackets show each argument's bounds, empty ones included, in failure messages.
        for (const auto& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const Dispatch d = decideDispatch(c.args, none);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.runMode, c.runMode);
        EXPECT_EQ(d.hostWindow, c.host);
    }
}

TEST(Dispatch, IdleTakesOneTimeOrTheDefaultOfTenMinutes) {
    struct Case {
        std::vector<std::string> args;
        StartAction action;
        std::uint32_t ms;
    };
    // With no time given, the idle wait is ten minutes, 600 000 ms; a bare number counts minutes
    // (2 gives 120 000 ms) and a number with "s" counts seconds (90s gives 90 000 ms), while "2s",
    // words and a second value are refused.
    const Case cases[] = {
        {{"--idle"}, StartAction::Idle, 600'000},
        {{"--idle", "90s"}, StartAction::Idle, 90'000},
        {{"-idle", "2"}, StartAction::Idle, 120'000},
        {{"--idle", "2s"}, StartAction::UsageError, 0},
        {{"--idle", "soon"}, StartAction::UsageError, 0},
        {{"--idle", "5", "6"}, StartAction::UsageError, 0},
    };
    for (const Case& c : cases) {
        const Dispatch d = decideDispatch(c.args, "");
        // The last argument names the case in a failure message.
        EXPECT_EQ(d.action, c.action) << c.args.back();
        EXPECT_EQ(d.idleMs, c.ms) << c.args.back();
    }
}

TEST(Dispatch, RootTakesTheScreenLockersWindow) {
    // For --root the second argument gives the host window, in hexadecimal with 0x or in decimal;
    // text that is neither is a usage error, and an explicit --window-id wins over it.
    EXPECT_EQ(decideDispatch({"--root"}, "0x2a00007").hostWindow, 0x2a00007u);
    EXPECT_EQ(decideDispatch({"-root"}, "44040199").hostWindow, 44040199u);
    EXPECT_EQ(decideDispatch({"--root"}, "nonsense").action, StartAction::UsageError);
    EXPECT_EQ(decideDispatch({"--window-id", "5"}, "0x2a00007").hostWindow, 5u);
}

TEST(Dispatch, WindowIds) {
    // Window ids must fit in 32 bits and carry no leading space; leading zeros are read as
    // decimal, so "007" is 7.
    EXPECT_EQ(parseWindowId("0xffffffff"), std::optional<std::uint64_t>(0xffffffffu));
    EXPECT_EQ(parseWindowId("0x100000000"), std::nullopt);
    EXPECT_EQ(parseWindowId("4294967296"), std::nullopt);
    EXPECT_EQ(parseWindowId("-5"), std::nullopt);
    EXPECT_EQ(parseWindowId(" 5"), std::nullopt);
    EXPECT_EQ(parseWindowId("007"), std::optional<std::uint64_t>(7));
}

// The real entry point on the headless platform, with the real generator
// and a data folder of its own.
class EntryPointTest : public ::testing::Test {
protected:
    // Each test gets a data folder of its own under a fresh temporary directory.
    EntryPointTest() {
        env.data = DataFolder(dir.path() / "data");
        env.out = &out;
        env.err = &err;
        env.makeGenerator = makeShapeGenerator;
        env.samplePicture = makeSamplePicture;
        // A fixed seed makes the generator's pictures repeatable.
        env.seed = 7;
        // Counts every attempt, those refused by noDisplay included, and leaves `platform`
        // pointing at the newest platform, which the run owns.
        env.openDisplay = [this]() -> std::unique_ptr<DisplayPlatform> {
            ++displaysOpened;
            if (noDisplay) return nullptr;
            auto p = std::make_unique<HeadlessPlatform>(640, 480);
            platform = p.get();
            // The run limit ends, after 60 seconds of the platform's time, any run that no key or
            // host change ends; module-mode tests expect kRunLimitReached from it.
            p->setRunLimit(60 * kMicrosPerSecond);
            // Host window 1234, 200 by 150 pixels, is the one the preview, password change and
            // module tests name.
            p->addHostWindow(1234, 200, 150);
            // The test's script, if one is set, schedules its events on each new platform before
            // the run starts.
            if (script) script(*p);
            return p;
        };
    }

    // runMode receives the mode that runPlorvane settled on.
    int run(std::vector<std::string> args) { return runPlorvane(args, env, &runMode); }
    std::string marker() { return readFile(env.data.markerFile()); }
    void setMarker(const std::string& text) {
        // The data folder is created first, because a test may set the marker before any run has
        // made it.
        std::filesystem::create_directories(env.data.root());
        writeFile(env.data.markerFile(), text);
    }
    // Schedules a key on the full-screen form at `at`, and a look at the
    // marker just before it.
    void keyAt(Micros at) {
        script = [this, at](HeadlessPlatform& p) {
            // One tick before the key, the marker is read and the form is checked to be shown with
            // the pointer hidden (a cursor count below zero).
            p.at(at - 1, [this, &p] {
                markerDuringRun = marker();
                shownDuringRun = p.lastForm() && p.lastForm()->shown() && p.cursorCount() < 0;
            });
            // The key press ends a show-mode run with status 0.
            p.at(at, [&p] { p.lastForm()->deliver({InputKind::KeyPressed, {}}); });
        };
    }

    // What a message window showed, as a task a second into the run saw
    // it before pressing `key` on it.
    struct SeenMessage {
        std::string title;
        bool shown = false;
        // Count of pixels in the message text colour, which tells a window with words from an
        // empty one.
        int textPixels = 0;
        // True only if another key left the window open, then `key` closed it and the run got an
        // exit status.
        bool closedByTheKey = false;
    };
    void answerMessage(MessageKey key) {
        script = [this, key](HeadlessPlatform& p) {
            // The check runs one second into the run; if no message window is open by then,
            // nothing is recorded and `seen` stays empty.
            p.at(kMicrosPerSecond, [this, key, &p] {
                HeadlessMessageWindow* m = p.lastMessage();
                if (!m) return;
                SeenMessage s;
                s.title = m->title();
                s.shown = m->shown() && m->refreshes() > 0;
                if (const Surface* picture = m->surface())
                    s.textPixels = static_cast<int>(
                        std::count(picture->pixels().begin(), picture->pixels().end(), kMessageText));
                // A key that is not an answer comes first, to show that the window does not close
                // on just any key.
                m->pressKey(MessageKey::Other);
                const bool stayed = !m->closed();
                m->pressKey(key);
                // An exit status having a value shows that the run ends with the window.
                s.closedByTheKey = stayed && m->closed() && p.exitStatus().has_value();
                seen.push_back(s);
            });
        };
    }

    TempDir dir;
    StartupEnvironment env;
    std::ostringstream out, err;
    std::vector<SeenMessage> seen;
    RunMode runMode = RunMode::Undecided;
    // Applied to every platform the fixture opens, and kept across runs in one test until it is
    // replaced.
    std::function<void(HeadlessPlatform&)> script;
    HeadlessPlatform* platform = nullptr;
    int displaysOpened = 0;
    // When set, openDisplay counts the attempt but returns no platform.
    bool noDisplay = false;
    std::string markerDuringRun;
    bool shownDuringRun = false;
};

TEST_F(EntryPointTest, FirstStartRunsAndAKeyEndsItWithZero) {
    // The key comes at two seconds, after the check one tick earlier.
    keyAt(2 * kMicrosPerSecond);
    EXPECT_EQ(run({"/S"}), 0);
    EXPECT_EQ(runMode, RunMode::Show);
    // During the show the marker holds 987; once the key has ended the show, it holds 0.
    EXPECT_EQ(markerDuringRun, "987\r\n");
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_EQ(displaysOpened, 1);
    EXPECT_TRUE(shownDuringRun);
}

TEST_F(EntryPointTest, ALiveDisplayKeepsASecondStartOut) {
    // `live` holds the claim for the whole test, as a running display would.
    ClaimAttempt live = claimDisplay(env.data);
    ASSERT_EQ(live.outcome, ClaimOutcome::Claimed);
    setMarker("987\r\n");
    // A second start finds the display claimed and ends with 0, without opening a display or
    // touching the marker.
    EXPECT_EQ(run({"/S"}), 0);
    EXPECT_EQ(displaysOpened, 0);
    EXPECT_EQ(marker(), "987\r\n");
}

TEST_F(EntryPointTest, AStale987DoesNotBlock) {
    // A 987 marker with no claim behind it is not taken as a running display.
    setMarker("987\r\n");
    keyAt(kMicrosPerSecond);
    EXPECT_EQ(run({"/s"}), 0);
    EXPECT_EQ(displaysOpened, 1);
    EXPECT_EQ(markerDuringRun, "987\r\n");
    EXPECT_EQ(marker(), "0\r\n");
}

TEST_F(EntryPointTest, PreviewClearsTheMarkerAndEndsWithItsHost) {
    setMarker("987\r\n");
    // Destroying the host window at three seconds is what ends the preview.
    script = [](HeadlessPlatform& p) { p.at(3 * kMicrosPerSecond, [&p] { p.destroyHostWindow(1234); }); };
    EXPECT_EQ(run({"/p", "1234"}), 0);
    EXPECT_EQ(runMode, RunMode::Preview);
    // Preview writes 0 to the marker whatever it held.
    EXPECT_EQ(marker(), "0\r\n");
    ASSERT_NE(platform, nullptr);
}

TEST_F(EntryPointTest, PreviewOfNoWindowEndsAtOnce) {
    setMarker("987\r\n");
    // With no handle the preview ends at once with 0; it still opens one display, hence two after
    // the show.
    EXPECT_EQ(run({"/P"}), 0);
    EXPECT_EQ(marker(), "0\r\n");
    // Then a show-mode start runs.
    keyAt(kMicrosPerSecond);
    EXPECT_EQ(run({"/S"}), 0);
    EXPECT_EQ(displaysOpened, 2);
}

TEST_F(EntryPointTest, PasswordChangeClearsTheMarkerAndSaysWhoOwnsPasswords) {
    setMarker("987\r\n");
    EXPECT_EQ(run({"/A", "55"}), 0);
    EXPECT_EQ(marker(), "0\r\n");
    // With no changePassword set, a message on standard output says that passwords belong to the
    // screen locker.
    EXPECT_NE(out.str().find("screen locker"), std::string::npos);
    EXPECT_EQ(displaysOpened, 0);
}

TEST_F(EntryPointTest, PasswordChangeCallsTheSystemDialogOwnedByTheHostAfterTheMarker) {
    struct Case {
        std::vector<std::string> args;
        std::uint32_t owner;
    };
    // The owner is the handle from the next argument or from the rest of the first, up to
    // 4294967295, and 0 when none is given.
    const Case cases[] = {{{"/A", "55"}, 55}, {{"/a1234"}, 1234}, {{"/a", "4294967295"}, 4294967295u}, {{"/A"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        setMarker("987\r\n");
        std::vector<std::uint32_t> owners;
        std::string markerAtCall;
        // The callback records its owner and the marker as it stands at the call, which shows that
        // the marker is written first.
        env.changePassword = [&](std::uint32_t owner) {
            owners.push_back(owner);
            markerAtCall = marker();
        };
        // Output is cleared for each case, so the empty check below sees only this run.
        out.str("");
        EXPECT_EQ(run(c.args), 0);
        EXPECT_EQ(owners, std::vector<std::uint32_t>{c.owner});
        EXPECT_EQ(markerAtCall, "0\r\n");
        EXPECT_EQ(runMode, RunMode::PasswordChange);
        EXPECT_EQ(out.str(), "");  // the dialog, not the message
    }
    EXPECT_EQ(displaysOpened, 0);

    // A marker that cannot be written ends the start with a report before any dialog.
    int calls = 0;
    env.changePassword = [&](std::uint32_t) { ++calls; };
    // A file is put where the data folder belongs, so the marker cannot be written.
    std::filesystem::remove_all(env.data.root());
    writeFile(dir.path() / "data", "a file where the folder should be");
    // The start ends with status 1 and a report on stderr, and the password callback is not
    // called.
    EXPECT_EQ(run({"/A", "55"}), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_NE(err.str().find("plorvane: "), std::string::npos);
}

TEST_F(EntryPointTest, ConfigureOpensTheDialogAndEndsByDoneCancelOrEscape) {
    struct Way {
        std::vector<std::string> args;
        std::function<void(HeadlessDialogForm&)> act;
        bool saves;
    };
    // Typing 999 into the field that textField(2040, 1560) finds and pressing Done saves swidth
    // 400, the upper clamp of the size.
    const auto done = [](HeadlessDialogForm& d) {
        ASSERT_NE(d.textField(2040, 1560), nullptr);
        d.textField(2040, 1560)->typeOver("999");
        ASSERT_TRUE(d.button("Done")->click());
    };
    const Way ways[] = {
        {{"/C"}, done, true},
        {{"/c"}, [](HeadlessDialogForm& d) { ASSERT_TRUE(d.button("Cancel")->click()); }, false},
        {{"/C:1234"}, [](HeadlessDialogForm& d) { d.pressKey(Key::Escape); }, false},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.args[0]);
        // Each way starts with no settings file, so whether one exists afterwards shows whether
        // that way saved.
        std::filesystem::remove(env.data.settingsFile());
        setMarker("987\r\n");
        bool dialogShown = false;
        script = [&](HeadlessPlatform& p) {
            // One second in, the dialog must already be shown before the way acts on it.
            p.at(kMicrosPerSecond, [&] {
                ASSERT_NE(p.lastDialog(), nullptr);
                dialogShown = p.lastDialog()->form().shown();
                w.act(*p.lastDialog());
            });
        };
        EXPECT_EQ(run(w.args), 0);
        EXPECT_EQ(runMode, RunMode::Configure);
        EXPECT_TRUE(dialogShown);
        EXPECT_EQ(marker(), "0\r\n");  // start-up's rule for this mode
        // Done saves; Cancel and Escape leave no file.
        EXPECT_EQ(std::filesystem::exists(env.data.settingsFile()), w.saves);
    }
    DialogSettings saved;
    // One last Done run reads the file back to check what was saved.
    script = [&](HeadlessPlatform& p) { p.at(kMicrosPerSecond, [&] { done(*p.lastDialog()); }); };
    ASSERT_EQ(run({"/C"}), 0);
    ASSERT_TRUE(readDialogSettings(env.data.settingsFile(), saved));
    EXPECT_EQ(saved.fields.swidth, 400);
}

TEST_F(EntryPointTest, ConfigureOpensTheDisplayWithTheDialogsControls) {
    int dialogDisplays = 0;
    // The dialog opener wraps the fixture's plain one and counts how often it is used.
    const auto plain = env.openDisplay;
    env.openDialogDisplay = [&] {
        ++dialogDisplays;
        return plain();
    };
    script = [](HeadlessPlatform& p) {
        p.at(kMicrosPerSecond, [&p] { ASSERT_TRUE(p.lastDialog()->button("Cancel")->click()); });
    };
    EXPECT_EQ(run({"/C"}), 0);
    EXPECT_EQ(dialogDisplays, 1);
    keyAt(kMicrosPerSecond);
    EXPECT_EQ(run({"/S"}), 0);
    EXPECT_EQ(dialogDisplays, 1);  // the display modes open the plain one
}

// "/C" chooses its display as show mode does: Wayland on a Wayland desktop,
// X11 when no compositor answers, PLORVANE_PLATFORM first.
TEST_F(EntryPointTest, ConfigureOpensTheWaylandDialogOnAWaylandDesktopThenX11) {
    std::vector<std::string> opened;
    bool waylandThere = true;
    bool x11There = true;
    const auto headless = env.openDisplay;
    // Each opener records its name, and the flags decide whether a platform comes back.
    env.openDialogDisplay = [&]() -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("x11");
        return x11There ? headless() : nullptr;
    };
    env.openWaylandDialogDisplay = [&]() -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("wayland");
        return waylandThere ? headless() : nullptr;
    };
    struct Case {
        std::string platform, waylandDisplay;
        bool wayland, x11;
        std::vector<std::string> opened;
        int status;
        // Text that the single stderr line must contain when the status is not 0.
        const char* said = "";
    };
    // As in show mode, Wayland is tried before X11 when WAYLAND_DISPLAY is set and only X11 when
    // it is not; PLORVANE_PLATFORM limits the choice to one kind, and an unknown kind opens
    // nothing and ends with 2.
    const Case cases[] = {
        {"", "wayland-0", true, true, {"wayland"}, 0},
        {"", "wayland-0", false, true, {"wayland", "x11"}, 0},
        {"", "", true, true, {"x11"}, 0},
        {"x11", "wayland-0", true, true, {"x11"}, 0},
        {"wayland", "", true, false, {"wayland"}, 0},
        {"", "wayland-0", false, false, {"wayland", "x11"}, 1, "(neither WAYLAND_DISPLAY nor DISPLAY names one "},
        {"wayland", "wayland-0", false, true, {"wayland"}, 1, "(WAYLAND_DISPLAY names none "},
        {"x11", "wayland-0", true, false, {"x11"}, 1, "(DISPLAY names none "},
        {"mir", "wayland-0", true, true, {}, 2, "PLORVANE_PLATFORM"},
    };
    // The Wayland shell of show mode does not matter here.
    env.waylandShell = "layer";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform + " / " + c.waylandDisplay);
        env.platformChoice = c.platform;
        env.waylandDisplay = c.waylandDisplay;
        waylandThere = c.wayland;
        x11There = c.x11;
        opened.clear();
        err.str("");
        if (c.status == 0) {
            // The dialog is cancelled one second in, so the run ends with 0.
            script = [](HeadlessPlatform& p) {
                p.at(kMicrosPerSecond, [&p] { ASSERT_TRUE(p.lastDialog()->button("Cancel")->click()); });
            };
        } else {
            answerMessage(MessageKey::Enter);  // the reason also shows in a message window
        }
        EXPECT_EQ(run({"/C"}), c.status);
        EXPECT_EQ(opened, c.opened);
        const std::string said = err.str();
        if (c.status == 0) {
            EXPECT_TRUE(said.empty()) << said;
        } else {
            // A failed start prints exactly one line.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

// Every way "/C" ends before its dialog: one line on stderr, the same
// words in a message window on the display, and the status of the line
// alone once the window is closed.
TEST_F(EntryPointTest, ConfigureThatCannotStartSaysWhyOnStderrAndInAMessageWindow) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int status;
        std::string said;
    };
    // The plain opener is kept so the last case can wrap it.
    const auto plain = env.openDisplay;
    const Case cases[] = {
        {"the marker is a folder",
         [&] { std::filesystem::create_directories(env.data.markerFile()); }, 1,
         env.data.markerFile().string()},
        {"the dialog's part is missing",
         [&] {
             // The dialog's part reports itself missing, which ends the start with status 2 before
             // any dialog display opens.
             env.dialogUnavailable = [] { return std::optional<std::string>("the settings dialog is not installed"); };
         },
         2, "the settings dialog is not installed"},
        {"the dialog's display cannot be reached", [&] { env.openDialogDisplay = [] { return nullptr; }; }, 1,
         "no display to show the settings on"},
        {"the display has no controls",
         [&] {
             // plain() has to run first: it sets `platform`, which is then told to offer no dialog
             // controls.
             env.openDialogDisplay = [&, plain] {
                 std::unique_ptr<DisplayPlatform> p = plain();
                 platform->setDialogsAvailable(false);
                 return p;
             };
         },
         1, "the settings dialog cannot be shown on this display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no data folder and with the dialog hooks cleared, before arrange
        // sets its own.
        std::filesystem::remove_all(env.data.root());
        env.dialogUnavailable = nullptr;
        env.openDialogDisplay = nullptr;
        err.str("");
        seen.clear();
        // The message window is answered with Enter one second in.
        answerMessage(MessageKey::Enter);
        c.arrange();
        EXPECT_EQ(run({"/C"}), c.status);
        const std::string said = err.str();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // The line starts with the program's name prefix.
        EXPECT_EQ(said.rfind("plorvane: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, "Plorvane settings");
        EXPECT_TRUE(seen[0].shown);
        EXPECT_GT(seen[0].textPixels, 100);  // words, not an empty window
        // Another key left the window open and Enter closed it, ending the run with the case's
        // status.
        EXPECT_TRUE(seen[0].closedByTheKey);
    }
}

// With no display to be reached at all, the line on stderr is all; where
// only a Wayland compositor can be reached (no X server for the dialog),
// the window shows there.
TEST_F(EntryPointTest, ConfigureWithoutAnyDisplayIsOneLineAndWithWaylandAloneShowsThere) {
    std::vector<std::string> opened;
    bool waylandThere = false;
    const auto headless = env.openDisplay;
    // No X11 display can be reached.
    env.openDisplay = [&]() -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("x11");
        return nullptr;
    };
    env.openWaylandDisplay = [&](const std::string&) -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("wayland");
        return waylandThere ? headless() : nullptr;
    };
    // Escape answers the window where one opens; the first two cases open none.
    answerMessage(MessageKey::Escape);
    // Each display is tried for the dialog, then again for the window.
    struct Case {
        const char* waylandDisplay;
        const char* said;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"", "(DISPLAY names none that can be reached)", {"x11", "x11"}},
        {"wayland-0", "(neither WAYLAND_DISPLAY nor DISPLAY names one that can be reached)", {"x11", "wayland", "x11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waylandDisplay);
        env.waylandDisplay = c.waylandDisplay;
        opened.clear();
        err.str("");
        EXPECT_EQ(run({"/C"}), 1);
        // The whole stderr text is one line naming which variables pointed at nothing reachable.
        EXPECT_EQ(err.str(), std::string("plorvane: no display to show the settings on ") + c.said + "\n");
        // No message window was seen, since no display opened.
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(opened, c.opened);
    }
    waylandThere = true;
    opened.clear();
    EXPECT_EQ(run({"/C"}), 1);
    // The X11 try for the dialog fails, and the message window then opens on Wayland.
    EXPECT_EQ(opened, (std::vector<std::string>{"x11", "wayland"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].closedByTheKey);
}

// The message box of the system or of the dialog's toolkit comes first;
// where it cannot show, the program's own window does.
TEST_F(EntryPointTest, ConfigureSaysWhyInTheSystemsMessageBoxWhereItCan) {
    // dialogUnavailable makes every /C start end with status 2 before any dialog.
    env.dialogUnavailable = [] { return std::optional<std::string>("the settings dialog is not installed"); };
    std::vector<std::string> boxes;
    bool boxShows = true;
    // The box reports whether it showed; while it does, nothing else is opened.
    env.showMessage = [&](const std::string& text) {
        boxes.push_back(text);
        return boxShows;
    };
    answerMessage(MessageKey::Space);
    EXPECT_EQ(run({"/C"}), 2);
    // The box text wraps the reason as "The settings cannot be shown: ..." with a closing full
    // stop.
    EXPECT_EQ(boxes, std::vector<std::string>{"The settings cannot be shown: the settings dialog is not installed."});
    EXPECT_EQ(displaysOpened, 0);
    EXPECT_TRUE(seen.empty());
    boxShows = false;
    EXPECT_EQ(run({"/C"}), 2);
    EXPECT_EQ(boxes.size(), 2u);
    // When the box cannot show, the program's own window opens on a display and is answered there.
    EXPECT_EQ(displaysOpened, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].closedByTheKey);
}

TEST_F(EntryPointTest, ConfigureWithoutTheDialogsPartSaysHowToGetItAndOpensNoDialogDisplay) {
    setMarker("987\r\n");
    int asked = 0;
    // Counts how often start-up asks whether the dialog's part is there.
    env.dialogUnavailable = [&]() -> std::optional<std::string> {
        ++asked;
        return "the settings dialog is not installed; it comes with the package plorvane-settings";
    };
    int dialogDisplays = 0;
    env.openDialogDisplay = [&]() -> std::unique_ptr<DisplayPlatform> {
        ++dialogDisplays;
        return nullptr;
    };
    answerMessage(MessageKey::Enter);
    EXPECT_EQ(run({"/C"}), 2);
    // The reason is printed whole on one line after the "plorvane: " prefix.
    EXPECT_EQ(err.str(), "plorvane: the settings dialog is not installed; it comes with the package plorvane-settings\n");
    EXPECT_EQ(dialogDisplays, 0);
    EXPECT_EQ(marker(), "0\r\n");  // start-up's rule for the mode came first
    // The display modes never ask for it.
    keyAt(kMicrosPerSecond);
    EXPECT_EQ(run({"/S"}), 0);
    // The count stays at one after a show-mode run.
    EXPECT_EQ(asked, 1);
}

TEST_F(EntryPointTest, NothingToStartWritesNothingAndOpensNothing) {
    // No arguments and an unknown Windows-style switch both print the usage to stderr and end with
    // 2.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"/x"}}) {
        err.str("");
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(err.str().find("Usage: plorvane"), std::string::npos);
    }
    // A bad option is one line.
    err.str("");
    EXPECT_EQ(run({"--bogus"}), 2);
    EXPECT_EQ(err.str(), "plorvane: unknown option: --bogus (plorvane --help lists the options)\n");
    // Neither the usage nor a bad option creates the data folder or opens a display.
    EXPECT_FALSE(std::filesystem::exists(env.data.root()));
    EXPECT_EQ(displaysOpened, 0);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("Usage: plorvane"), std::string::npos);
    EXPECT_EQ(run({"--version"}), 0);
    // PLORVANE_VERSION is joined to the literal as adjacent string literals, so it must expand to
    // a string.
    EXPECT_NE(out.str().find("plorvane " PLORVANE_VERSION), std::string::npos);
}

TEST_F(EntryPointTest, NoDisplayEndsTheShowAndClearsTheMarker) {
    noDisplay = true;
    // Having no display ends the show with 1, and the marker is still set back to 0.
    EXPECT_EQ(run({"/S"}), 1);
    EXPECT_EQ(marker(), "0\r\n");
    EXPECT_NE(err.str().find("no display"), std::string::npos);
}

TEST(DisplayChoice, WaylandForShowWhereItRunsUnlessPlorvanePlatformSaysOtherwise) {
    using enum DisplayKind;
    struct Case {
        std::string platform, waylandDisplay;
        std::vector<DisplayKind> order;
    };
    // Kind names are matched exactly, so "X11" is refused like "qt" and the error names the value
    // given; with no choice made, WAYLAND_DISPLAY puts Wayland before X11.
    const Case cases[] = {
        {"", "", {X11}},
        {"", "wayland-0", {Wayland, X11}},
        {"x11", "wayland-0", {X11}},
        {"wayland", "", {Wayland}},
        {"wayland", "wayland-1", {Wayland}},
        {"X11", "wayland-0", {}},
        {"qt", "", {}},
    };
    for (const Case& c : cases) {
        const ShowDisplayChoice choice = chooseShowDisplay(c.platform, c.waylandDisplay);
        EXPECT_EQ(choice.order, c.order) << c.platform << " / " << c.waylandDisplay;
        // An error is expected exactly when the order is empty.
        EXPECT_EQ(choice.error.empty(), !c.order.empty()) << c.platform;
        if (!choice.error.empty()) {
            EXPECT_NE(choice.error.find(c.platform), std::string::npos);
        }
    }
}

// Show mode with a Wayland display beside the X11 one: which one opens, in
// which order, and what is said when none does.
TEST_F(EntryPointTest, ShowOpensWaylandWhereItRunsThenX11) {
    std::vector<std::string> opened;
    bool waylandThere = true;
    bool x11There = true;
    const auto headless = env.openDisplay;
    env.openDisplay = [&]() -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("x11");
        return x11There ? headless() : nullptr;
    };
    env.openWaylandDisplay = [&](const std::string& shell) -> std::unique_ptr<DisplayPlatform> {
        // The recorded name carries the Wayland shell when one is set.
        opened.push_back(shell.empty() ? "wayland" : "wayland " + shell);
        return waylandThere ? headless() : nullptr;
    };
    struct Case {
        std::string platform, waylandDisplay;
        bool wayland, x11;
        std::vector<std::string> opened;
        int status;
        const char* said = "";  // what the line of a status 1 names
    };
    const Case cases[] = {
        {"", "wayland-0", true, true, {"wayland"}, 0},
        {"", "wayland-0", false, true, {"wayland", "x11"}, 0},
        {"", "", true, true, {"x11"}, 0},
        {"x11", "wayland-0", true, true, {"x11"}, 0},
        {"wayland", "", true, false, {"wayland"}, 0},
        {"", "wayland-0", false, false, {"wayland", "x11"}, 1, "(neither WAYLAND_DISPLAY nor DISPLAY names one "},
        {"", "", true, false, {"x11"}, 1, "(DISPLAY names none "},
        {"wayland", "wayland-0", false, true, {"wayland"}, 1, "(WAYLAND_DISPLAY names none "},
        {"x11", "wayland-0", true, false, {"x11"}, 1, "(DISPLAY names none "},
        {"mir", "wayland-0", true, true, {}, 2},
    };
    for (const Case& c : cases) {
        env.platformChoice = c.platform;
        env.waylandDisplay = c.waylandDisplay;
        waylandThere = c.wayland;
        x11There = c.x11;
        opened.clear();
        err.str("");
        // Each case starts from a 0 marker, and whatever the outcome, the marker is 0 afterwards.
        setMarker("0\r\n");
        // Only runs expected to show get a key; the others end before any form appears.
        if (c.status == 0) keyAt(kMicrosPerSecond);
        EXPECT_EQ(run({"/S"}), c.status) << c.platform << " / " << c.waylandDisplay;
        EXPECT_EQ(opened, c.opened) << c.platform << " / " << c.waylandDisplay;
        EXPECT_EQ(marker(), "0\r\n");
        const std::string said = err.str();
        if (c.status == 0) {
            EXPECT_TRUE(said.empty()) << said;
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        if (c.status == 1) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        if (c.status == 2) {
            EXPECT_NE(said.find("PLORVANE_PLATFORM"), std::string::npos) << said;
        }
    }

    // PLORVANE_WAYLAND_SHELL goes to the Wayland display as it is; a shell
    // that is neither is named, and nothing opens.
    env.platformChoice.clear();
    env.waylandDisplay = "wayland-0";
    waylandThere = x11There = true;
    // "xdg" and "layer" reach the Wayland opener unchanged, and X11 is not tried once Wayland
    // opens.
    for (const std::string shell : {"xdg", "layer"}) {
        env.waylandShell = shell;
        opened.clear();
        keyAt(kMicrosPerSecond);
        EXPECT_EQ(run({"/S"}), 0);
        EXPECT_EQ(opened, std::vector<std::string>{"wayland " + shell});
    }
    // A shell asked for by name goes to Wayland alone: where the compositor
    // cannot give it, that is said and X11 is not tried.
    waylandThere = false;
    env.waylandShell = "layer";
    opened.clear();
    err.str("");
    // A named shell that the compositor cannot give ends with 1 and leaves X11 untried.
    EXPECT_EQ(run({"/S"}), 1);
    EXPECT_EQ(opened, std::vector<std::string>{"wayland layer"});
    EXPECT_NE(err.str().find("(WAYLAND_DISPLAY names none"), std::string::npos) << err.str();
    waylandThere = true;
    env.waylandShell = "wlr";
    opened.clear();
    err.str("");
    // A shell name other than layer or xdg ends with 2 before any display is tried.
    EXPECT_EQ(run({"/S"}), 2);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(err.str(), "plorvane: PLORVANE_WAYLAND_SHELL is layer or xdg, not wlr\n");
}

// --root outside xscreensaver draws on the root of the display that show
// mode would use: on Wayland, the background of the outputs.
TEST_F(EntryPointTest, RootGoesToWaylandWhereShowModeWouldAndXscreensaversWindowToX11) {
    std::vector<std::string> opened;
    const auto headless = env.openDisplay;
    env.openDisplay = [&]() -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("x11");
        return headless();
    };
    env.openWaylandDisplay = [&](const std::string&) -> std::unique_ptr<DisplayPlatform> {
        opened.push_back("wayland");
        return headless();
    };
    script = [](HeadlessPlatform& p) {
        // The form draws on the root window of whichever display opened.
        p.at(kMicrosPerSecond, [&p] { EXPECT_EQ(p.lastForm()->host(), HeadlessPlatform::kRootWindow); });
    };
    env.waylandDisplay = "wayland-0";
    // Nothing ends a --root run but the run limit.
    EXPECT_EQ(run({"--root"}), HeadlessPlatform::kRunLimitReached);
    EXPECT_EQ(opened, std::vector<std::string>{"wayland"});
    env.platformChoice = "x11";
    opened.clear();
    EXPECT_EQ(run({"--root"}), HeadlessPlatform::kRunLimitReached);
    EXPECT_EQ(opened, std::vector<std::string>{"x11"});
    env.platformChoice.clear();
    // With the screen locker's window given, --root opens X11 and draws in that window, even
    // though WAYLAND_DISPLAY is set.
    env.xscreensaverWindow = "1234";
    opened.clear();
    script = [](HeadlessPlatform& p) { p.at(kMicrosPerSecond, [&p] { EXPECT_EQ(p.lastForm()->host(), 1234u); }); };
    EXPECT_EQ(run({"--root"}), HeadlessPlatform::kRunLimitReached);
    EXPECT_EQ(opened, std::vector<std::string>{"x11"});
}

TEST_F(EntryPointTest, ModuleModeDrawsInTheGivenWindowAndLeavesTheMarker) {
    setMarker("987\r\n");
    script = [this](HeadlessPlatform& p) {
        p.at(kMicrosPerSecond, [this, &p] {
            ASSERT_NE(p.lastForm(), nullptr);
            // The form draws in host window 1234 and takes on its 200-pixel width.
            EXPECT_EQ(p.lastForm()->host(), 1234u);
            EXPECT_EQ(p.lastForm()->width(), 200);
            p.lastForm()->deliver({InputKind::KeyPressed, {}});  // ignored
            markerDuringRun = marker();
        });
    };
    EXPECT_EQ(run({"--window-id", "0x4d2"}), HeadlessPlatform::kRunLimitReached);
    EXPECT_EQ(markerDuringRun, "987\r\n");
    // Module mode neither writes the marker during the run nor clears it at the end.
    EXPECT_EQ(marker(), "987\r\n");

    env.xscreensaverWindow = "1234";
    EXPECT_EQ(run({"--root"}), HeadlessPlatform::kRunLimitReached);
    env.xscreensaverWindow.clear();
    script = [](HeadlessPlatform& p) {
        p.at(kMicrosPerSecond, [&p] { EXPECT_EQ(p.lastForm()->host(), HeadlessPlatform::kRootWindow); });
    };
    EXPECT_EQ(run({"-root"}), HeadlessPlatform::kRunLimitReached);
    EXPECT_EQ(run({"--window-id", "99"}), 1);  // no such window
}

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved before the change so that the destructor can put it back; a variable
    // that was unset is unset again.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) testing::setVariable(name, value); else testing::unsetVariable(name);
    }
    ~ScopedEnv() {
        if (old_) testing::setVariable(name_, old_->c_str()); else testing::unsetVariable(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Holds the pointer as given, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

// The display and the render command read the same palette folder as the
// same list, so one seed picks the same file and draws the same picture. A
// hidden file sorts first: were it listed by one of them only, every index
// would shift.
TEST_F(EntryPointTest, DisplayAndRenderPickTheSamePaletteForOneSeed) {
    // upalette 1 makes both the display and the render command take their palette from the palette
    // folder.
    SettingsFields fields = displayDefaults();
    fields.upalette = 1;
    std::filesystem::create_directories(env.data.paletteFolder());
    writeFile(env.data.settingsFile(), settingsFileText(fields, PaletteSlots{}));
    // Each file paints every palette slot in one colour of its own.
    const std::pair<const char*, Colour> palettes[] = {
        {".hidden.palette", packColour(255, 0, 0)}, {"a.palette", packColour(0, 255, 0)},
        {"b.palette", packColour(0, 0, 255)},       {"c.palette", packColour(255, 255, 0)}};
    for (const auto& [name, colour] : palettes) {
        std::string text;
        // Slots 1 to 64 hold the file's colour, and the 65th line is the count, 64.
        for (int slot = 1; slot <= 65; ++slot) text += std::to_string(slot <= 64 ? colour : 64) + "\r\n";
        writeFile(env.data.paletteFolder() / name, text);
    }
    // PLORVANE_HOME points renderCommand, which finds its data folder through the environment, at
    // the fixture's data folder.
    const ScopedEnv home("PLORVANE_HOME", env.data.root().string().c_str());

    std::set<Colour> picked;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const std::filesystem::path file = dir / "render.png";
        // The render command writes a 640 by 480 PNG for the seed, the size of the headless
        // screen.
        ASSERT_EQ(renderCommand({"--render", file.string(), "--size", "640x480", "--seed", std::to_string(seed)}), 0);
        const std::optional<Surface> rendered = testing_support::decodePng(readFile(file));
        ASSERT_TRUE(rendered.has_value());

        Surface shown;
        script = [&shown](HeadlessPlatform& p) {
            // The picture is taken one tick before the key ends the run.
            p.at(kMicrosPerSecond - 1, [&shown, &p] { shown = *p.lastForm()->picture(); });
            p.at(kMicrosPerSecond, [&p] { p.lastForm()->deliver({InputKind::KeyPressed, {}}); });
        };
        env.seed = seed;
        ASSERT_EQ(run({"/S"}), 0);
        ASSERT_EQ(shown.width(), 640);
        ASSERT_EQ(shown.height(), 480);
        // Pixel for pixel, the shown picture equals the rendered one.
        EXPECT_TRUE(shown.pixels() == rendered->pixels());

        // Which palette painted it: the hidden one never does.
        int found = 0;
        for (const auto& [name, colour] : palettes) {
            // A palette that painted no pixel is skipped.
            if (std::find(shown.pixels().begin(), shown.pixels().end(), colour) == shown.pixels().end()) continue;
            EXPECT_NE(std::string(name), ".hidden.palette");
            picked.insert(colour);
            ++found;
        }
        // Exactly one palette's colour appears in each picture.
        EXPECT_EQ(found, 1);
    }
    EXPECT_GE(picked.size(), 2u);  // the seeds do not all pick one file
}

// What "/S" shows is the picture "--render" makes from the same settings and
// seed: put together by the window (as on X11) or painted whole, a pattern
// and a stationary shape alike, for several pictures' sizes.
TEST_F(EntryPointTest, ShowModeShowsThePictureRenderMakesForOneSeed) {
    struct Case {
        const char* name;
        double mpattern;
        double smode2;
        double sizeran;
    };
    // The four cases cross pattern and stationary shape with fixed and random size.
    const Case cases[] = {{"pattern", 1, 0, 0}, {"stationary shape", 0, 1, 0}, {"pattern of a random size", 1, 0, 1},
                          {"stationary shape of a random size", 0, 1, 1}};
    const ScopedEnv home("PLORVANE_HOME", env.data.root().string().c_str());
    for (const Case& c : cases) {
        SettingsFields fields = displayDefaults();
        fields.mpattern = c.mpattern;
        fields.smode2 = c.smode2;
        fields.sizeran = c.sizeran;
        writeFile(env.data.settingsFile(), settingsFileText(fields, PaletteSlots{}));
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            const std::filesystem::path file = dir / "render.png";
            ASSERT_EQ(renderCommand({"--render", file.string(), "--size", "640x480", "--seed", std::to_string(seed)}), 0);
            const std::optional<Surface> rendered = testing_support::decodePng(readFile(file));
            ASSERT_TRUE(rendered.has_value());
            for (const bool composes : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed) +
                             (composes ? ", put together by the window" : ", painted whole"));
                Surface shown;
                script = [&shown, composes](HeadlessPlatform& p) {
                    // With composing on, the window puts the picture together; with it off, the
                    // picture is painted whole.
                    p.setComposesPictures(composes);
                    p.at(kMicrosPerSecond - 1, [&shown, &p] { shown = *p.lastForm()->picture(); });
                    p.at(kMicrosPerSecond, [&p] { p.lastForm()->deliver({InputKind::KeyPressed, {}}); });
                };
                env.seed = seed;
                ASSERT_EQ(run({"/S"}), 0);
                // Both ways must match the rendered PNG.
                EXPECT_TRUE(shown.pixels() == rendered->pixels());
            }
        }
    }
}

#ifndef _WIN32
// POSIX only: a FIFO, a test process made by fork(), and the home folder
// rules of POSIX systems.

// A FIFO where the lock file belongs: "/S" neither waits for a writer nor
// ends without a word; it shows the screensaver within moments.
TEST_F(EntryPointTest, FifoAtTheLockPathDoesNotHoldTheShow) {
    std::filesystem::create_directories(env.data.root());
    // A FIFO sits at the lock file's path; opening a FIFO for reading waits for a writer, and the
    // run must not wait.
    ASSERT_EQ(::mkfifo(env.data.lockFile().c_str(), 0600), 0);
    // Running in a child with a two-second limit lets a hang show up as an unfinished child
    // instead of a stuck test.
    const testing::ChildResult child = testing::runInChild(std::chrono::seconds(2), [this](std::string& report) {
        keyAt(kMicrosPerSecond);
        const int status = run({"/S"});
        report += shownDuringRun ? "shown" : "not shown";
        // The report joins whether the form showed, the exit status and the marker text.
        report += " " + std::to_string(status) + " " + marker();
        return 0;
    });
    EXPECT_TRUE(child.finished) << "still waiting after 2 s";
    // Shown, status 0, and the marker set back to 0.
    EXPECT_EQ(child.report, "shown 0 0\r\n");
}

// Runs in `folder` as the current folder for the life of the object.
class ScopedCurrentFolder {
public:
    // The old folder is taken before the change and restored by the destructor.
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(old_); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path old_;
};

// With HOME unset the data folder is under the user's home folder from the
// password database, never under the folder the program was started in;
// without any home the program keeps no files and makes none.
TEST_F(EntryPointTest, WithHomeUnsetNoFolderIsMadeUnderTheCurrentOne) {
    const std::filesystem::path start = dir / "start";
    std::filesystem::create_directories(start);
    const ScopedCurrentFolder current(start);
    const auto sources = [this](bool account) {
        DataFolderSources s;
        // No environment variable is found, HOME included.
        s.variable = [](const char*) -> std::optional<std::string> { return std::nullopt; };
        // The password database gives dir/account as the home, or nothing when account is false.
        s.accountHome = [this, account]() -> std::optional<std::string> {
            if (!account) return std::nullopt;
            return (dir / "account").string();
        };
        return s;
    };

    env.data = DataFolder::fromEnvironment(sources(true));
    EXPECT_EQ(run({"/P"}), 0);
    // The marker went under the account home's .config/plorvane folder, and a preview wrote 0 into
    // it.
    EXPECT_EQ(readFile(dir / "account" / ".config" / "plorvane" / "Plorvane.tempfile"), "0\r\n");
    keyAt(kMicrosPerSecond);
    EXPECT_EQ(run({"/S"}), 0);
    EXPECT_EQ(markerDuringRun, "987\r\n");
    EXPECT_TRUE(shownDuringRun);
    // Nothing was created in the folder the program started in.
    EXPECT_TRUE(std::filesystem::is_empty(start));

    env.data = DataFolder::fromEnvironment(sources(false));
    // With no home from any source, the data folder is none.
    ASSERT_TRUE(env.data.isNone());
    EXPECT_EQ(run({"/P"}), 1);
    // A preview cannot write its marker, so it ends with 1 and names the missing data folder.
    EXPECT_NE(err.str().find("no data folder"), std::string::npos);
    shownDuringRun = false;
    keyAt(kMicrosPerSecond);
    // The display runs on its defaults; at its end the "0" cannot be written,
    // which ends the run with a report as any failed marker write does.
    EXPECT_EQ(run({"/S"}), 1);
    // The show itself still appeared before the failed marker write ended the run.
    EXPECT_TRUE(shownDuringRun);
    EXPECT_TRUE(std::filesystem::is_empty(start));
}
#endif  // !_WIN32

}  // namespace
}  // namespace plorvane
