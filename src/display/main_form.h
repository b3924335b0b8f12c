#pragma once
// The display form `MainForm4`: the screensaver's one full-screen form in
// show mode, or the form inside a screen locker's window in module mode.
//
// The run loop is event-driven: a pass is a step that the scheduler calls,
// and the slow speed's wait is a state that the wait tick ends. Between two
// steps the process sleeps in the event loop.
//
// Slow speed: one pass per tick of the wait timer `Timer8` (1/64 s), one
// pixel per pass on each axis. Fast speed: passes of 0.01 pixel at a fixed
// 25 000 passes a second, run in a batch at each frame (1/64 s) and each
// with its own arithmetic and edge test, so the positions are exactly those
// of passes run one by one; the sprite window is moved once per frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "display/mouse_move_rule.h"
#include "display/picture_maker.h"
#include "display/sprite_loop.h"
#include "display/sprite_motion.h"
#include "drawing/surface.h"
#include "files/data_folder.h"
#include "files/file_list.h"
#include "platform/display_platform.h"
#include "platform/timer.h"
#include "settings/run_mode.h"
#include "settings/settings_file.h"

namespace plorvane {

struct MainFormSetup {
    // Show: full screen, input ends the run, cursor hidden, run-state marker.
    // Module: inside `host`, no input handling, cursor and marker untouched.
    RunMode runMode = RunMode::Show;
    NativeWindowId host = 0;
    // Reads the settings file as the display does.
    std::function<DisplaySettings()> readSettings;
    PictureMakerFactory makeGenerator;
    // The data folder: `File1` lists its palette folder in the
    // random-palette colour mode. None: no palette files.
    std::optional<DataFolder> data;
    // Writes "0" to the run-state marker; false with a reason when it cannot
    // (show mode only).
    std::function<bool(std::string* error)> writeMarkerIdle;
    // Reports one line (without its end) where the user reads it: a failed
    // marker write, a failed capture.
    std::function<void(const std::string& line)> report;
    // The password path: runs only when `platformCode` is not 2 and
    // `passwordProtected` is set. Nothing sets them, as on the systems this
    // program runs on the screen locker owns passwords.
    int platformCode = 0;
    bool passwordProtected = false;
    std::function<bool()> verifyPassword;      // true when the password was right
    std::function<void()> screenSaverRunningOff;  // tells the system the saver stopped
};

class MainForm4 {
public:
    MainForm4(DisplayPlatform& platform, RandomSource& random, MainFormSetup setup);
    ~MainForm4();
    MainForm4(const MainForm4&) = delete;
    MainForm4& operator=(const MainForm4&) = delete;

    // The loading step: settings, cursor, first picture, picture timer,
    // sprite start, and the first pass of the run loop. False when no window
    // could be made (nothing is shown then).
    bool load();

    // Read-outs of the form's state.
    const SpriteMotion& sprite() const { return sprite_; }
    const MouseMoveRule& mouseMoves() const { return mouseMoves_; }
    const DisplaySettings& settings() const { return settings_; }
    double swidth() const { return swidth_; }
    int picturesMade() const { return picturesMade_; }
    std::int64_t passesRun() const { return loop_.passesRun(); }
    const Timer& timer1() const { return Timer1; }
    const Timer& timer2() const { return Timer2; }
    const Timer& timer8() const { return Timer8; }
    const Surface& formSurface() const { return formSurface_; }
    // What Picture1 shows; empty before the first single shape.
    const Surface& picture1Surface() const;
    const FileList& file1() const { return File1; }
    bool passwordCheckRan() const { return passwordCheckRan_; }

private:
    bool showMode() const { return setup_.runMode == RunMode::Show; }
    void hideCursor();
    void raiseCursor();
    PictureMaker::Outcome makePicture();
    void showNewPicture();
    void startRunLoop();
    void placePicture1();
    void onTimer1();
    void onTimer2();
    void onTimer8();
    void onInput(MoveTarget target, const InputEvent& event);
    void onResize();
    // Ends the run as a key does: the marker says no display runs, the form
    // closes, and the process ends with `status`.
    void exitSequence(int status = 0);
    bool closeRequest();
    void unload();
    void endAfterFailedCapture();

    DisplayPlatform& platform_;
    RandomSource& random_;
    MainFormSetup setup_;

    DisplaySettings settings_;
    double mpattern_ = 1;
    double smode2_ = 0;
    double nwait4_ = 0;
    std::int32_t timebl_ = 10;
    double swidth_ = 200;

    Surface formSurface_;
    std::unique_ptr<FormWindow> window_;
    std::unique_ptr<PictureWindow> Picture1;
    std::unique_ptr<PictureMaker> generator_;
    FileList File1;
    Timer Timer1;
    Timer Timer2;
    Timer Timer8;

    SpriteMotion sprite_;
    SpriteLoop loop_;
    MouseMoveRule mouseMoves_;
    std::optional<ScreenPoint> lastPointer_;

    bool running_ = false;
    bool ended_ = false;      // the exit sequence ran
    bool closed_ = false;
    int picturesMade_ = 0;
    bool passwordCheckRan_ = false;
};

}  // namespace plorvane
