#pragma once
// The configuration dialog `shapes5`: one full-screen form with the menus and
// fields through which the user chooses every setting of the settings file,
// a preview drawn by the dialog's own generator behind the controls, and a
// test run of the screensaver inside the form.
//
// The form owns its decisions; its controls only carry texts, values and
// events (headless in tests, Qt Widgets on Linux). Handlers are named by
// control and event. Everything runs on the user-interface thread, one
// handler or scheduler step at a time: the preview sprite moves in steps
// that the scheduler calls, never in a loop that waits.
//
// The files:
//   shapes5.cpp          controls, menus, activation, the main page's handlers
//   dialog_generator.cpp the dialog's generator (`makeshape`, `makeshape2`)
//   dialog_preview.cpp   the preview sprite, the test run and `Timer1`
//   dialog_editor_host.cpp  the main page as the palette editor sees it

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/sprite_loop.h"
#include "display/sprite_motion.h"
#include "drawing/surface.h"
#include "files/data_folder.h"
#include "files/file_list.h"
#include "generator/generator_host.h"
#include "generator/picture_box.h"
#include "generator/shape_generator.h"
#include "palettes/editor_host.h"
#include "palettes/palette_editor.h"
#include "palettes/palette_file.h"
#include "platform/controls.h"
#include "platform/display_platform.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "settings/run_mode.h"
#include "settings/settings_file.h"

namespace plorvane {

struct Shapes5Setup {
    // The dialog does its work only in configure mode; in any other mode it
    // builds its form and shows nothing.
    RunMode runMode = RunMode::Configure;
    // The settings file and the palette folder live here.
    DataFolder data{std::filesystem::path()};
    std::ostream* errors = nullptr;  // where a preview that could not be captured is reported
};

class shapes5 : private GeneratorHost, private PictureParameters, private EditorHost {
public:
    // Builds the form's controls and menus on `form` (made by the platform's
    // createDialogForm()).
    shapes5(DisplayPlatform& platform, RandomSource& random, std::unique_ptr<DialogForm> form,
            Shapes5Setup setup);
    ~shapes5() override;
    shapes5(const shapes5&) = delete;
    shapes5& operator=(const shapes5&) = delete;

    // Shows the form and runs the activation step: defaults, the settings
    // file into the controls, the first preview picture.
    void activate();

    // ---- The dialog's generator: a new picture with the values of the fields.
    void makeshape();
    void makeshape2();
    // `makeshape` in single-shape mode, `makeshape2` otherwise.
    void newPicture();

    // ---- Handlers of the main page
    void Command1_Click();   // "Create random shape(s)"
    void Command3_Click();   // "Done"
    void Command77_Click();  // "Cancel"
    void Form_CloseRequest();
    void Form_Gone();  // the form's window went without being closed: as Cancel
    // The drawing area took a new size or density (a move to another
    // monitor): the page shown is drawn again to fit it.
    void Form_Resize();
    bool Form_KeyDown(Key key);  // whether the form used the key
    void Text2_KeyUp();
    void Text3_KeyUp();
    void Text5_KeyUp();
    void Text9_Change();
    void Option1_Click();
    void Option2_Click();
    void regmode_Click();  // "Screen-Saver options": leave the test run
    void ssaver_Click();   // "Test Screen-Saver": start the test run
    void tslow_Click();
    void tfast_Click();
    void smove_Click();
    void xmove_Click();
    void ucolors_Click();
    void crandom_Click();
    void tcolor6_Click();
    void colors15_Click();
    void editcolors_Click();
    void restored_Click();
    void quit_Click();
    void csingle_Click();
    void cpattern_Click();
    void Form_MouseDown(const FormMousePress& press);
    void Timer1_Tick();  // the test run's picture timer
    void Timer2_Tick();  // the preview sprite's wait tick

    // ---- Controls, by their design names (owned by the form).
    Button* Command1 = nullptr;
    Button* Command3 = nullptr;
    Button* Command77 = nullptr;
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Label* Label3 = nullptr;
    Label* Label5 = nullptr;
    Label* Label8 = nullptr;
    Label* Label9 = nullptr;
    TextField* Text1 = nullptr;
    TextField* Text2 = nullptr;
    TextField* Text3 = nullptr;
    TextField* Text5 = nullptr;
    TextField* Text9 = nullptr;
    TextField* Text10 = nullptr;
    OptionButton* Option1 = nullptr;
    OptionButton* Option2 = nullptr;
    CheckBox* Check1 = nullptr;
    CheckBox* Check2 = nullptr;
    CheckBox* Check3 = nullptr;
    CheckBox* Check4 = nullptr;
    // One line on the form that says why Done could not save the settings.
    Label* saveErrorLabel = nullptr;

    // Menus and entries.
    MenuItem* options = nullptr;
    MenuItem* regmode = nullptr;
    MenuItem* ssaver = nullptr;
    MenuItem* fgffg = nullptr;
    MenuItem* tslow = nullptr;
    MenuItem* tfast = nullptr;
    MenuItem* sssettings = nullptr;
    MenuItem* smove = nullptr;
    MenuItem* xmove = nullptr;
    MenuItem* colormode = nullptr;
    MenuItem* ucolors = nullptr;
    MenuItem* crandom = nullptr;
    MenuItem* tcolor6 = nullptr;
    MenuItem* colors15 = nullptr;
    MenuItem* editcolors = nullptr;
    MenuItem* restored = nullptr;
    MenuItem* quit = nullptr;
    MenuItem* patternmode77 = nullptr;
    MenuItem* csingle = nullptr;
    MenuItem* cpattern = nullptr;

    // The preview sprite `Picture1` and the two timers.
    PictureWindow& Picture1() { return *Picture1_; }
    const PictureWindow& Picture1() const { return *Picture1_; }
    Timer Timer1;
    Timer Timer2;

    // ---- Form-level fields (the settings file's, under their names).
    SettingsFields settings = dialogDefaults();
    double& detailf = settings.detailf;
    double& swidth = settings.swidth;
    double& complexy2 = settings.complexy2;
    double& complexy = settings.complexy;
    double& tcolor = settings.tcolor;
    double& nsides = settings.nsides;
    double& sharpf = settings.sharpf;
    double& centerf = settings.centerf;
    double& mpattern = settings.mpattern;
    double& nwait4 = settings.nwait4;
    double& complexy4 = settings.complexy4;
    double& smode2 = settings.smode2;
    std::int32_t& timebl = settings.timebl;
    double& tcolor2 = settings.tcolor2;
    double& upalette = settings.upalette;
    double& numcolors = settings.numcolors;
    // The palette being edited, slots 1 to 64 (and working room above).
    PaletteSlots palcolors{};
    double numsquare = 1;     // the editor's selected slot
    int colormode4 = 0;       // the editor's state as it tells it: 0 while the main page shows

    double mpattern2 = 1;     // mode of the last picture started: 0 single, 1 pattern
    std::int16_t ggbbb = 0;   // kind of the last picture the generator started
    double bbmv = 0;          // kind of the last picture finished: 1 single, 2 pattern
    double swidth999 = 0;     // size of the last single-shape preview
    double gdswidth = 0;      // the last single-shape size, kept for the animated test run
    std::int16_t ggbbb2 = 0;  // ggbbb at the start of a single-shape picture
    std::int16_t fftrr = 0;   // 1 from the start of the test run to the next single shape
    double ssmode = 0;        // the test run: 1 on, 0 off
    SpriteMotion sprite;      // abb, dbb, awb, bwb, hhmmf of the preview sprite

    // ---- Read-outs
    // The palette editor ("Edit colors").
    PaletteEditor& paletteEditor() { return *editor_; }
    DialogForm& form() { return *form_; }
    // The form's drawing behind the controls (call refreshForm() after
    // drawing on it).
    Surface& formSurface() { return formSurface_; }
    const Surface& formSurface() const { return formSurface_; }
    // What `Picture1` shows: the last single shape captured.
    const Surface& picture1Surface() const { return picture_.image; }
    const GeneratorState& generatorState() const { return generator_.state(); }
    const SpriteLoop& spriteLoop() const { return loop_; }
    int picturesMade() const { return picturesMade_; }
    // The dialog ended (Done with the file written, Cancel, close, Escape).
    bool ended() const { return ended_; }

    // The palette files the generator picks from in the random-palette colour
    // mode (the editor's `File2` lists the same folder).
    FileList& paletteFiles() { return paletteFiles_; }

    // ---- Steps that the palette editor shares.
    // Sets the fields' texts to their lower limits (size 40, detail,
    // complexity and smoothness 1).
    void raiseFieldsToTheirMinimum();
    // Reads the seconds field into `timebl` (made whole, 1 to 50) and writes
    // it back.
    void readSecondsField();
    // The same, and `Timer1`'s interval becomes `timebl` seconds.
    void takeSecondsField();
    // Shows or hides the main page's controls (the hidden complexity field
    // and its label stay hidden).
    void showMainPageControls(bool show);
    // Starts or stops the sprite's steps to match what is on the screen:
    // they run only while a single shape's sprite is shown.
    void updateSpriteLoop();
    // Redraws the form on the screen after a change of its surface.
    void refreshForm();

private:
    // GeneratorHost
    void stopTimers(PictureMode mode) override;
    void restartTimers(PictureMode mode) override;
    std::vector<std::string> paletteFileEntries() override;
    std::filesystem::path paletteFolder() override;
    void endRun() override;
    // EditorHost: what the palette editor asks of the main page
    void editorStateChanged(int state) override;
    bool testRunOn() const override;
    bool lastPictureSingle() const override;
    void correctMainFields() override;
    SpritePlace spritePlace() const override;
    void putSprite(const SpritePlace& place) override;
    bool spriteShown() const override;
    void showSprite() override;
    void hideMainPage() override;
    void showMainPage(bool controls) override;
    void enableTestRunEntries(bool enabled) override;
    void restartTestRunTimers() override;
    // PictureParameters
    void draw(GeneratorState& state, PictureMode mode, RandomSource& random) override;
    bool blanksAfterCapture(const GeneratorState& state) const override;

    void createControls();
    void createMenus();
    void showSettingsInControls();
    void setColourMode(MenuItem* entry);
    void end();

    void makePicture(PictureMode mode);
    void centrePicture1ForSize();
    void clearShapeSquare();
    void paintSpriteCentred();
    void drawSpriteSteps();
    void centreSprite();
    void placePicture1();
    bool spriteShouldMove() const;
    // Picture1 at its design place (and, until a picture is captured into
    // it, its design size) at the density `dpi`.
    void placePicture1ByDesign(int dpi);
    // The main page's drawing laid out again on the surface at its size.
    void drawMainPage();

    DisplayPlatform& platform_;
    RandomSource& random_;
    std::unique_ptr<DialogForm> form_;
    Shapes5Setup setup_;

    Surface formSurface_;
    std::unique_ptr<PictureWindow> Picture1_;
    PictureBox picture_;
    ShapeGenerator generator_;
    FileList paletteFiles_;
    std::unique_ptr<PaletteEditor> editor_;
    SpriteLoop loop_;

    // What the main page's drawing is, to lay it out again at a new size:
    // the generator's last picture as it left it, the border colour alone
    // (the sprite's ground), or that with the last shape still in the middle.
    enum class MainDrawing { Picture, Ground, StillShape };
    MainDrawing mainDrawing_ = MainDrawing::Picture;
    int formDpi_ = 0;                       // the density the form's drawing is at
    bool picture1AtDesignPlace_ = true;     // Picture1 not moved since it was made
    bool picture1Blank_ = true;             // no picture captured into Picture1 yet

    bool timer1WasEnabled_ = false;  // remembered while a picture is drawn
    bool pictureStarted_ = false;    // the generator got past the palette pick
    bool pictureCaptured_ = false;
    bool ended_ = false;
    int picturesMade_ = 0;
};

}  // namespace plorvane
