#pragma once
// What the palette editor needs from the dialog's main page it covers: the
// test run's state, the main page's controls and menus, and the preview
// sprite. The configuration dialog implements it; the editor owns only its
// own pages, controls and menus.

namespace plorvane {

// The preview sprite `Picture1`: its place on the form and its steps.
struct SpritePlace {
    double left = 0;  // Picture1's left, as `abb`
    double top = 0;   // Picture1's top, as `dbb`
    double awb = 0;   // horizontal step
    double bwb = 0;   // vertical step
    friend bool operator==(const SpritePlace&, const SpritePlace&) = default;
};

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The editor's state `colormode4` changed (0 main page, 1 swatches,
    // 2 shades, 3 save, 4 load); the test run's picture timer draws only
    // while it is 0.
    virtual void editorStateChanged(int colormode4) = 0;

    // The test run is on (`ssmode` 1).
    virtual bool testRunOn() const = 0;
    // The last picture was a single shape (`mpattern2` 0).
    virtual bool lastPictureSingle() const = 0;

    // Corrects the main page's fields as the test run's start does: the size
    // field below 40 becomes "40"; detail, complexity and smoothness below 1
    // become "1"; the seconds field is taken into `timebl` (whole, 1 to 50)
    // and shown again.
    virtual void correctMainFields() = 0;

    // Picture1's place and the sprite's steps.
    virtual SpritePlace spritePlace() const = 0;
    // Puts Picture1 at (left, top) and sets `abb`, `dbb`, `awb`, `bwb` to
    // the place and steps given.
    virtual void putSprite(const SpritePlace& place) = 0;
    // Whether Picture1 is shown (a moving shape of the test run).
    virtual bool spriteShown() const = 0;
    // Shows Picture1.
    virtual void showSprite() = 0;

    // Hides the main page: Picture1, every control of the main page and the
    // menus `options` and `patternmode77`.
    virtual void hideMainPage() = 0;
    // Shows the menus `options` and `patternmode77` again; `Label1` and
    // `Text1` stay hidden. With `controls`, also shows the main page's
    // controls that hideMainPage() hid, except Picture1, `Label1` and `Text1`.
    virtual void showMainPage(bool controls) = 0;

    // Enables or disables the entries `ssaver` ("Test Screen-Saver") and
    // `regmode` ("Screen-Saver options").
    virtual void enableTestRunEntries(bool enabled) = 0;
    // Starts the test run's timers anew (called only while the test run is
    // on): `Timer1`, the picture timer, is stopped and enabled again with
    // its interval, so the next picture comes a full `timebl` after the
    // editor closes; the wait tick `Timer2` goes on as the preview needs it.
    virtual void restartTestRunTimers() = 0;
};

}  // namespace plorvane
