#pragma once
// The palette editor: the second face of the configuration dialog, reached
// through "Edit colors". Its pages (editor state `colormode4`):
//   0  the main page (the dialog's own; the editor shows nothing)
//   1  the swatch page: the palette as numbered swatches, Delete, Reset and
//      the two shifts; menus "Options" (save, load, quit), "Choose color"
//      and "Choose non-color"
//   2  a shade page: the 20 shades of one family, a press picks one
//   3  the save page: a name field and the list of palette files
//   4  the load page: the chosen file's name and the list
//
// A plain object on the dialog's controls and drawing: the dialog creates
// it, calls the menu hooks while it builds its menu bar, sends it "Edit
// colors" and the mouse presses on its drawing, and asks state() before a
// test-run picture. The palette it edits (`palcolors`, `numcolors`,
// `numsquare`) belongs to the dialog.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "palettes/editor_host.h"
#include "palettes/palette_operations.h"
#include "platform/controls.h"

namespace plorvane {

// The dialog's palette, as the editor changes it in place.
struct EditedPalette {
    PaletteSlots& palcolors;
    double& numcolors;
    double& numsquare;
};

class PaletteEditor {
public:
    // Creates the editor's controls (all hidden) on `form`; draws on
    // `surface`, the drawing the form shows behind its controls. Palette
    // files are saved to and loaded from `paletteFolder`.
    PaletteEditor(DialogForm& form, Surface& surface, EditedPalette palette,
                  std::filesystem::path paletteFolder, EditorHost& host);
    PaletteEditor(const PaletteEditor&) = delete;
    PaletteEditor& operator=(const PaletteEditor&) = delete;

    // The menu bar reads `options`, `options2`, `patternmode77`, `cop`,
    // `cop2`: the dialog calls addOptions2Menu() right after adding
    // `options`, and addColourMenus() right after `patternmode77`. The
    // menus start hidden. Menus not added by then are added by enter(), at
    // the end of the bar.
    void addOptions2Menu();
    void addColourMenus();

    // "Edit colors" (acts on the main page only).
    void enter();
    // `colormode4`: 0 main page, 1 swatches, 2 shades, 3 save, 4 load.
    int state() const { return colormode4; }
    // Escape: back one step. The swatch page quits to the main page, a shade
    // page goes back to the swatch page, the save and load pages cancel.
    void backOneStep();
    // Enter: the save and load pages' "Done"; nothing on the other pages.
    void pressDone();
    // A key pressed on the editor's pages; whether the editor used it.
    // Escape goes back one step (backOneStep). On the swatch page the
    // arrows move the selection from slot to slot, as a press on the slot
    // does; on a shade page they move the keyboard's mark from shade to
    // shade, and Enter or Space picks the marked shade as a press on it
    // does. Enter on the save and load pages is their "Done".
    bool keyPressed(Key key);
    // The shade the keyboard's mark stands on (1 to 20).
    int markedShade() const { return markedShade_; }
    // A mouse button pressed on the form's drawing: selects a swatch on the
    // swatch page, picks a shade on a shade page; nothing elsewhere.
    void mousePressed(const FormMousePress& press);

    // The form's drawing area took a new size or density (the surface has
    // its new size). The page shown is drawn again at the new size and
    // density, with its selection and the keyboard's mark where they were.
    // When the size changed, the host has laid its main page out on the
    // surface at the new size first: that is what the way back to the main
    // page shows.
    void areaChanged();

    // Draws the swatches over the page (the form's public `Drawcolors`),
    // keeps the slot count in step and switches "Save color-palette".
    void Drawcolors();

    // The colour last picked on a shade page (`numcolor2`).
    Colour lastPickedColour() const { return numcolor2; }
    // The palette file last chosen on the load page (`drawing68`).
    const std::string& lastChosenFile() const { return drawing68; }
    // The palette files as the load page lists them (their names as text).
    const std::vector<std::string>& paletteFiles() const { return File2.entries(); }

private:
    // Handlers, by control and event.
    void onQuit2Click();
    void onCommand2Click();
    void onCommand8Click();
    void onCommand9Click();
    void onCommand10Click();
    void onScolorClick();
    void onLcolorClick();
    void onFile3Click();
    void onFile2Click();
    void onCommand12Click();
    void onCommand13Click();
    void onFamilyClick(std::size_t family);
    void onWhiteOrBlackClick(std::int32_t value);

    void selectSlot(int x, int y);
    void pickShade(int x, int y);
    void pickShadeEntry(int entry);
    void moveSelection(Key key);
    void moveShadeMark(Key key);
    // From a shade page back to the swatch page, with or without a pick.
    void leaveShadePage();

    // `colormode4`, told to the host as it changes.
    void setState(int state);
    PaletteState paletteState() const;
    void store(const PaletteState& p);
    // The whole page in bright white, to be drawn at the form's density.
    void clearPage();
    void showSwatchPage();
    // The shown family's shades and the keyboard's mark, over the page.
    void drawShades();
    void showPrompts(std::size_t shown);
    // Back to the swatch page from the save or load page.
    void leaveFilePage();
    void refreshFileLists();
    // The file name behind the selected entry of `list`; empty when none is.
    std::string listedFile(const ListBox& list) const;
    void showFailure(const std::string& reason);
    void hideFailure();
    void saveMainDrawing();
    void restoreMainDrawing();

    DialogForm& form_;
    Surface& surface_;
    EditedPalette palette_;
    std::filesystem::path folder_;
    EditorHost& host_;
    // The density the page on the surface was drawn at (the form's when
    // it was cleared): presses and the keyboard's mark go by what is shown.
    int pageDpi_ = kStandardDpi;

    int colormode4 = 0;
    PaletteSlots palcopy{};
    Colour numcolor2 = 0;
    std::string drawing68;  // the file's own name, as listed
    // The palette files behind the entries of File2 and File3, in their order.
    std::vector<std::string> fileNames_;
    SpritePlace savedSprite_;  // abb2, dbb2, awb2, bwb2
    bool spriteWasShown_ = false;  // Picture1 was shown when the editor opened
    // The main page's drawing while the editor covers it.
    Surface mainDrawing_;
    bool haveMainDrawing_ = false;
    std::size_t shownFamily_ = 0;  // the family whose shades show (state 2)
    int markedShade_ = 1;          // where the keyboard's mark stands on a shade page

    // The swatch page.
    Label& Label6;
    Button& Command2;
    Button& Command8;
    Button& Command9;
    Button& Command10;
    // The save page.
    Label& Label17;
    TextField& Text11;
    ListBox& File3;
    // The load page.
    Label& Label18;
    TextField& Text7;
    ListBox& File2;
    // Both file pages.
    Button& Command12;
    Button& Command13;
    Label& failureLabel_;
    // The shade prompts, in the order of the families (blue, red, green,
    // purple, yellow, brown, grey): Label10, Label11, Label12, Label13,
    // Label15, Label14, Label16.
    std::array<Label*, 7> prompts_{};

    MenuItem* options2 = nullptr;
    MenuItem* scolor = nullptr;
    MenuItem* lcolor = nullptr;
    MenuItem* quit2 = nullptr;
    MenuItem* cop = nullptr;
    MenuItem* cop2 = nullptr;
    MenuItem* white = nullptr;
    MenuItem* black = nullptr;
};

}  // namespace plorvane
