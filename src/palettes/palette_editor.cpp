/*
 * Runs the palette editor over the configuration dialog's form as a small state machine in
 * `colormode4`. enter() leaves the main page (0) for the swatch page (1); the colour menus lead to
 * a shade page (2) and the Options menu to the save (3) and load (4) pages, each of which returns
 * to the swatches; quitting the swatches gives the main page back. Every state change goes through
 * setState so the host can hold its picture timer. Handlers copy the edited palette out with
 * paletteState(), change the copy through the palette functions, write it back with store() and
 * repaint with clearPage() and Drawcolors(). Each handler first checks its own state, so a stray
 * click or menu event in another state does nothing.
 */
#include "palettes/palette_editor.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <utility>

#include "palettes/colour_picking.h"
#include "palettes/palette_file.h"
#include "palettes/shade_tables.h"
#include "palettes/swatch_display.h"
#include "platform/utf8_text.h"

namespace plorvane {
namespace {

constexpr Colour kGreen = packColour(0, 255, 0);
constexpr Colour kYellow = packColour(255, 255, 0);
// The index of grey in kShadeFamilies; the families before it are exactly the six entries of
// "Choose color".
constexpr int kGreyFamily = 6;

void setVisible(std::initializer_list<Control*> controls, bool visible) {
    for (Control* c : controls) c->setVisible(visible);
}

// Every control of the editor is made hidden at its place and shown only while its page is up.
// Returning the same reference lets the constructor bind the members directly.
template <class T>
T& hidden(T& control) {
    control.setVisible(false);
    return control;
}

Label& promptLabel(DialogForm& form, const ShadeFamily& family) {
    // Every prompt stands at the same place; showPrompts() keeps at most one of them visible.
    Label& label = hidden(form.addLabel({120, 240, family.promptWidth, 255}));
    label.setCaption(family.prompt);
    label.setBackground(kGreen);
    return label;
}

Label& captionLabel(DialogForm& form, const TwipRect& place, const std::string& caption) {
    Label& label = hidden(form.addLabel(place));
    label.setCaption(caption);
    label.setBackground(kGreen);
    return label;
}

Button& button(DialogForm& form, const TwipRect& place, const std::string& caption) {
    Button& b = hidden(form.addButton(place));
    b.setCaption(caption);
    return b;
}

// The cell an arrow key leads to from cell `from` (0-based) of a grid laid
// out in rows: Left and Right step to the cell before and after it; Up and
// Down to the cell in the row above or below that starts at the same x, or
// the last cell of that row when it is shorter. Stays at `from` at the
// grid's edges.
struct GridPlace {
    int x;
    int y;
};

std::size_t cellAfterArrow(const std::vector<GridPlace>& cells, std::size_t from, Key key) {
    // An index past the cells is given back unchanged rather than read.
    if (from >= cells.size()) return from;
    if (key == Key::Left) return from > 0 ? from - 1 : from;
    if (key == Key::Right) return from + 1 < cells.size() ? from + 1 : from;
    const int y = cells[from].y;
    // The row that comes next in that direction: its y, if there is one.
    std::optional<int> row;
    // Finds the nearest row in the arrow's direction: for Down, the smallest y below the current
    // one; for Up, the largest y above it.
    for (const GridPlace& c : cells) {
        if (key == Key::Down && c.y > y && (!row || c.y < *row)) row = c.y;
        if (key == Key::Up && c.y < y && (!row || c.y > *row)) row = c.y;
    }
    if (!row) return from;
    std::size_t best = from;
    // Walks the row in index order and stops at the first cell at or right of the start's x. From
    // a box at x 424, Down into a row whose cells stand at 8, 112 and 216 finds none that far
    // right and ends on the cell at 216.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].y != *row) continue;
        best = i;  // the row's last cell, unless one stands at the same x
        if (cells[i].x >= cells[from].x) break;
    }
    return best;
}

// Why the name field's text names no palette, in words for the user.
std::string nameRefusal(const PaletteNameCheck& check, const std::string& field) {
    switch (check.problem) {
        case PaletteNameProblem::NothingTyped:
            return "Not saved: type a name for the palette first.";
        case PaletteNameProblem::OnlyBlanks:
            return "Not saved: blanks alone are no name; type a name for the palette.";
        case PaletteNameProblem::NothingBeforeFullStop:
            return "Not saved: a name ends at its first full stop (.), so nothing is left of \"" +
                   utf8Shown(field) + "\".";
        case PaletteNameProblem::ForbiddenCharacter:
            return "Not saved: a palette name cannot hold < > : \" / \\ | ? * or control characters.";
        case PaletteNameProblem::DeviceName:
            return "Not saved: " + check.name + " is the name of a device on Windows; choose another name.";
        // onCommand12Click asks only about a real problem, so None gives the empty string.
        case PaletteNameProblem::None:
            break;
    }
    return std::string();
}

}  // namespace

PaletteEditor::PaletteEditor(DialogForm& form, Surface& surface, EditedPalette palette,
                             std::filesystem::path paletteFolder, EditorHost& host)
    : form_(form),
      surface_(surface),
      palette_(palette),
      folder_(std::move(paletteFolder)),
      host_(host),
      Label6(captionLabel(form, {120, 240, 2775, 255}, "Chosen colors (in order of importance):")),
      Command2(button(form, {120, 7200, 1215, 495}, "Delete Color")),
      Command8(button(form, {1800, 7200, 1215, 495}, "Reset Colors")),
      Command9(button(form, {3480, 7200, 1215, 495}, "Shifter Color Upwards")),
      Command10(button(form, {5160, 7200, 1215, 495}, "Shift Color Downwards")),
      Label17(captionLabel(form, {120, 240, 3735, 255},
                           "Please choose a name to save this color palette as:")),
      Text11(hidden(form.addTextField({3840, 240, 975, 285}))),
      File3(hidden(form.addListBox({4800, 240, 1215, 870}))),
      Label18(captionLabel(form, {120, 240, 1575, 255}, "Color palette to load:")),
      Text7(hidden(form.addTextField({1680, 240, 975, 285}))),
      File2(hidden(form.addListBox({2640, 240, 1215, 870}))),
      Command12(button(form, {120, 1680, 1215, 495}, "Done")),
      Command13(button(form, {1920, 1680, 1215, 495}, "Cancel")),
      failureLabel_(hidden(form.addLabel({120, 1260, 9000, 255}))) {
    // The save field takes no more characters than a palette name may hold.
    Text11.setMaxLength(static_cast<int>(kPaletteNameFieldLength));
    // The field is read-only, so the load page's name comes from the list or from drawing68, never
    // from typing.
    Text7.setReadOnly(true);
    failureLabel_.setBackground(kYellow);
    // One prompt per family, kept in family order so that prompts_[f] matches kShadeFamilies[f].
    for (std::size_t f = 0; f < kShadeFamilies.size(); ++f) prompts_[f] = &promptLabel(form, kShadeFamilies[f]);

    // The handlers capture `this`, and each one checks `colormode4` itself before acting.
    Command2.setClickHandler([this] { onCommand2Click(); });
    Command8.setClickHandler([this] { onCommand8Click(); });
    Command9.setClickHandler([this] { onCommand9Click(); });
    Command10.setClickHandler([this] { onCommand10Click(); });
    File3.setClickHandler([this] { onFile3Click(); });
    File2.setClickHandler([this] { onFile2Click(); });
    Command12.setClickHandler([this] { onCommand12Click(); });
    Command13.setClickHandler([this] { onCommand13Click(); });
    // Fills both file lists and fileNames_, which listedFile() reads by index, before any page can
    // use them.
    refreshFileLists();
}

void PaletteEditor::addOptions2Menu() {
    // Made once, on the first enter(); later entries find the menu already there and return.
    if (options2 != nullptr) return;
    options2 = &form_.addMenu("Options");
    options2->setAccessKey('O');
    scolor = &options2->addItem("Save color-palette");
    scolor->setAccessKey('S');
    lcolor = &options2->addItem("Load color-palette");
    lcolor->setAccessKey('L');
    quit2 = &options2->addItem("Quit to main page");
    quit2->setAccessKey('Q');
    scolor->setClickHandler([this] { onScolorClick(); });
    lcolor->setClickHandler([this] { onLcolorClick(); });
    quit2->setClickHandler([this] { onQuit2Click(); });
    // Hidden until enter() shows it. On the save and load pages it stays visible but disabled.
    options2->setVisible(false);
}

void PaletteEditor::addColourMenus() {
    if (cop != nullptr) return;
    // Access keys: the families' first letters, but "o" for Brown (B is
    // Blue's); Grey, White and Black by theirs.
    static constexpr char kFamilyKeys[] = {'B', 'R', 'G', 'P', 'Y', 'o', 'G'};
    cop = &form_.addMenu("Choose color");
    cop->setAccessKey('C');
    // Only the six colour families go in "Choose color"; grey, at index kGreyFamily, leads the
    // second menu beside White and Black.
    for (std::size_t f = 0; f < kGreyFamily; ++f) {
        MenuItem& family = cop->addItem(kShadeFamilies[f].entry);
        family.setAccessKey(kFamilyKeys[f]);
        family.setClickHandler([this, f] { onFamilyClick(f); });
    }
    cop2 = &form_.addMenu("Choose non-color");
    cop2->setAccessKey('n');
    MenuItem& grey = cop2->addItem(kShadeFamilies[kGreyFamily].entry);
    grey.setAccessKey(kFamilyKeys[kGreyFamily]);
    grey.setClickHandler([this] { onFamilyClick(kGreyFamily); });
    white = &cop2->addItem("White");
    white->setAccessKey('W');
    black = &cop2->addItem("Black");
    black->setAccessKey('B');
    white->setClickHandler([this] { onWhiteOrBlackClick(kEditorWhite); });
    black->setClickHandler([this] { onWhiteOrBlackClick(kEditorBlack); });
    cop->setVisible(false);
    cop2->setVisible(false);
}

// ---- The palette ----------------------------------------------------------

PaletteState PaletteEditor::paletteState() const {
    // Works on a copy. The counts pass through wholeSlotNumber with the bounds 0 to kPaletteSlots
    // for the count and 1 to kPaletteSlots for the selection.
    PaletteState p;
    p.palcolors = palette_.palcolors;
    p.numcolors = wholeSlotNumber(palette_.numcolors, 0, kPaletteSlots);
    p.numsquare = wholeSlotNumber(palette_.numsquare, 1, kPaletteSlots);
    return p;
}

void PaletteEditor::store(const PaletteState& p) {
    // Writes back only the three fields paletteState() reads; every change to the palette pairs
    // the two calls.
    palette_.palcolors = p.palcolors;
    palette_.numcolors = p.numcolors;
    palette_.numsquare = p.numsquare;
}

void PaletteEditor::Drawcolors() {
    PaletteState p = paletteState();
    // keepSlotCount may change the copy, so the copy is stored after drawing.
    keepSlotCount(p);
    // Drawn over the page as it is, unless the form's density changed
    // since the page was drawn: then anew, at the new density.
    if (form_.dotsPerInch() != pageDpi_) clearPage();
    drawSwatches(surface_, p, consoleColour(0), pageDpi_);
    // Saving is enabled only while the selected slot is past the first. scolor is null until the
    // Options menu exists, hence the check.
    if (scolor != nullptr) scolor->setEnabled(p.numsquare > 1);
    store(p);
    form_.refresh();
}

// ---- Pages ------------------------------------------------------------------

void PaletteEditor::areaChanged() {
    // On the main page the surface belongs to the host, so a new size changes nothing here.
    if (colormode4 == 0) return;
    if (haveMainDrawing_ && (mainDrawing_.width() != surface_.width() || mainDrawing_.height() != surface_.height()))
        saveMainDrawing();
    // The whole page is repainted at the current density: the swatches through Drawcolors(), which
    // refreshes the form itself, and the shade boxes with their ring. The save and load pages need
    // only the blank background behind their controls.
    clearPage();
    if (colormode4 == 1) {
        Drawcolors();
        return;
    }
    if (colormode4 == 2) drawShades();
    form_.refresh();
}

void PaletteEditor::setState(int state) {
    // Every state change goes through here so that the host learns of it; its picture timer draws
    // only in state 0.
    colormode4 = state;
    host_.editorStateChanged(state);
}

void PaletteEditor::clearPage() {
    // Records the density the page is now drawn at, which Drawcolors() compares against. The fill
    // colour is also the one moveShadeMark() erases a ring with.
    pageDpi_ = form_.dotsPerInch();
    surface_.filledBox(0, 0, surface_.width() - 1, surface_.height() - 1, consoleColour(15));
}

void PaletteEditor::showSwatchPage() {
    setVisible({&Label6, &Command8, &Command2, &Command9, &Command10}, true);
}

void PaletteEditor::showPrompts(std::size_t shown) {
    for (std::size_t f = 0; f < prompts_.size(); ++f) prompts_[f]->setVisible(f == shown);
}

void PaletteEditor::saveMainDrawing() {
    // A copy of the whole surface, taken before the editor paints over it.
    mainDrawing_ = surface_;
    haveMainDrawing_ = true;
}

void PaletteEditor::restoreMainDrawing() {
    // Without a saved drawing the surface is left alone. The copy back covers only the width and
    // height both surfaces share, since the form may have been resized while the editor was up;
    // the copy is then dropped, so a second restore does nothing.
    if (!haveMainDrawing_) return;
    // Copied into the form's own pixels, which a window may be showing.
    copyRect(mainDrawing_, 0, 0, std::min(mainDrawing_.width(), surface_.width()),
             std::min(mainDrawing_.height(), surface_.height()), surface_, 0, 0);
    mainDrawing_ = Surface();
    haveMainDrawing_ = false;
}

void PaletteEditor::enter() {
    // Entry is taken only from the main page; the menus are made on the first entry and reused
    // afterwards.
    if (colormode4 != 0) return;
    addOptions2Menu();
    addColourMenus();
    // The sprite's place and steps are kept only during a test run, when onQuit2Click() puts them
    // back.
    if (host_.testRunOn()) savedSprite_ = host_.spritePlace();
    // What quitting brings back: a moving shape, or none (a pattern, a
    // stationary shape, no test run).
    spriteWasShown_ = host_.spriteShown();
    host_.correctMainFields();
    // Saved before clearPage() below blanks the surface, so quitting brings back the main page's
    // drawing rather than an empty page.
    saveMainDrawing();
    PaletteState p = paletteState();
    // The selection starts on the first empty slot.
    p.numsquare = firstEmptySlot(p.palcolors);
    store(p);
    setState(1);
    host_.enableTestRunEntries(false);
    host_.hideMainPage();
    cop->setVisible(true);
    cop2->setVisible(true);
    options2->setVisible(true);
    // Options, White and Black are enabled here because the file and shade pages disable them.
    options2->setEnabled(true);
    white->setEnabled(true);
    black->setEnabled(true);
    clearPage();
    showSwatchPage();
    Drawcolors();
}

void PaletteEditor::onQuit2Click() {
    // Quitting is taken only from the swatch page. Escape on deeper pages reaches it through
    // backOneStep(), one page at a time.
    if (colormode4 != 1) return;
    const bool testRun = host_.testRunOn();
    // The sprite goes back to its place and steps before state 0 lets the host's picture timer
    // draw again.
    if (testRun) host_.putSprite(savedSprite_);
    setState(0);
    host_.enableTestRunEntries(true);
    if (testRun && spriteWasShown_) host_.showSprite();
    cop->setVisible(false);
    cop2->setVisible(false);
    options2->setVisible(false);
    setVisible({&Label6, &Command8, &Command2, &Command9, &Command10}, false);
    // Without a test run the main page's controls come back too; during a test run they stay
    // hidden.
    host_.showMainPage(!testRun);
    if (testRun) host_.restartTestRunTimers();
    // The drawing comes back as it was, in the test run too (its near-black
    // background or a stationary shape).
    restoreMainDrawing();
    form_.refresh();
}

void PaletteEditor::backOneStep() {
    // Escape's step back: the swatches quit to the main page, a shade page returns to the
    // swatches, and a file page cancels.
    switch (colormode4) {
        case 1:
            onQuit2Click();
            break;
        case 2:
            leaveShadePage();
            break;
        case 3:
        case 4:
            onCommand13Click();
            break;
        default:
            break;
    }
}

void PaletteEditor::pressDone() {
    // Done exists only on the file pages; on other pages this does nothing.
    if (colormode4 == 3 || colormode4 == 4) onCommand12Click();
}

bool PaletteEditor::keyPressed(Key key) {
    // Returns whether the editor used the key. False leaves the key to the form, as always happens
    // on the main page.
    switch (key) {
        case Key::Escape:
            if (colormode4 == 0) return false;
            backOneStep();
            return true;
        case Key::Enter:
        case Key::Space:
            // On a shade page, Enter and Space both pick the shade the ring marks.
            if (colormode4 == 2) {
                pickShadeEntry(markedShade_);
                return true;
            }
            // Space on the file pages is the name field's or the list's.
            if (key == Key::Enter && (colormode4 == 3 || colormode4 == 4)) {
                onCommand12Click();
                return true;
            }
            return false;
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            if (colormode4 == 1) {
                moveSelection(key);
                return true;
            }
            if (colormode4 == 2) {
                moveShadeMark(key);
                return true;
            }
            return false;
        case Key::Other:
            break;
    }
    return false;
}

void PaletteEditor::moveSelection(Key key) {
    PaletteState p = paletteState();
    // The cells shown at the page's current density; a page too short may show fewer cells than
    // there are slots.
    const std::vector<SwatchCell> cells = swatchCells(p.numcolors, surface_.width(), surface_.height(), pageDpi_);
    if (cells.empty()) return;
    std::vector<GridPlace> places;
    for (const SwatchCell& c : cells) places.push_back({c.x, c.y});
    // From a selection that is not shown (a page too short for it), the
    // arrows start at the last cell shown.
    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(p.numsquare, 1) - 1), cells.size() - 1);
    const std::size_t to = cellAfterArrow(places, from, key);
    // A key that lands on the already selected slot redraws nothing.
    if (cells[to].slot == p.numsquare) return;
    p.numsquare = cells[to].slot;
    store(p);
    Drawcolors();
}

void PaletteEditor::moveShadeMark(Key key) {
    std::vector<GridPlace> places;
    // Boxes are addressed by their top-left corners in entry order, so index i is entry i + 1.
    for (const ShadeBox& box : shadeBoxes(surface_.width(), pageDpi_)) places.push_back({box.left, box.top});
    const std::size_t to = cellAfterArrow(places, static_cast<std::size_t>(markedShade_ - 1), key);
    if (static_cast<int>(to) + 1 == markedShade_) return;
    // Only the two rings change. The old ring is painted over in the page's background colour, and
    // the new one is drawn in consoleColour(0), as drawShades() draws it.
    drawShadeMark(surface_, markedShade_, consoleColour(15), pageDpi_);
    markedShade_ = static_cast<int>(to) + 1;
    drawShadeMark(surface_, markedShade_, consoleColour(0), pageDpi_);
    form_.refresh();
}

void PaletteEditor::mousePressed(const FormMousePress& press) {
    // Clicks reach only the swatches and the shade boxes; the file pages ignore the surface.
    if (colormode4 == 1) selectSlot(press.x, press.y);
    else if (colormode4 == 2) pickShade(press.x, press.y);
}

void PaletteEditor::selectSlot(int x, int y) {
    PaletteState p = paletteState();
    const std::optional<int> slot = swatchAt(x, y, p.numcolors, surface_.width(), surface_.height(), pageDpi_);
    // A click between or outside the swatches leaves the selection as it is.
    if (!slot) return;
    p.numsquare = *slot;
    store(p);
    Drawcolors();
}

// ---- Operations on the swatch page -------------------------------------------

void PaletteEditor::onCommand2Click() {
    if (colormode4 != 1) return;
    PaletteState p = paletteState();
    // When deleteColour reports no change, nothing is stored or redrawn.
    if (!deleteColour(p, palcopy)) return;
    store(p);
    // Cleared first because Drawcolors() paints over the page as it is, and a swatch that is gone
    // would otherwise stay on screen.
    clearPage();
    Drawcolors();
}

void PaletteEditor::onCommand8Click() {
    if (colormode4 != 1) return;
    PaletteState p = paletteState();
    resetColours(p);
    store(p);
    // Cleared before redrawing for the same reason as after a delete.
    clearPage();
    Drawcolors();
}

void PaletteEditor::onCommand9Click() {
    if (colormode4 != 1) return;
    PaletteState p = paletteState();
    if (!shiftUp(p)) return;
    store(p);
    // Cleared before redrawing so that no stale swatch is left behind.
    clearPage();
    Drawcolors();
}

void PaletteEditor::onCommand10Click() {
    if (colormode4 != 1) return;
    PaletteState p = paletteState();
    if (!shiftDown(p)) return;
    store(p);
    // Cleared before redrawing so that no stale swatch is left behind.
    clearPage();
    Drawcolors();
}

// ---- Colour picking -------------------------------------------------------------

void PaletteEditor::onFamilyClick(std::size_t family) {
    // Reached from the swatches or from another family's shade page, since both colour menus stay
    // visible there.
    if (colormode4 != 1 && colormode4 != 2) return;
    // The family already shown keeps its page and its ring.
    if (prompts_[family]->visible()) return;
    options2->setVisible(false);
    // While a shade is being picked, Options is hidden and White and Black are disabled. The page
    // is then left by picking a shade, choosing another family or pressing Escape.
    white->setEnabled(false);
    black->setEnabled(false);
    setState(2);
    setVisible({&Label6, &Command8, &Command2, &Command9, &Command10}, false);
    clearPage();
    showPrompts(family);
    shownFamily_ = family;
    // The keyboard's mark stays where it was on the last shade page.
    drawShades();
    form_.refresh();
}

void PaletteEditor::drawShades() {
    drawShadePage(surface_, kShadeFamilies[shownFamily_].code, pageDpi_);
    drawShadeMark(surface_, markedShade_, consoleColour(0), pageDpi_);
}

void PaletteEditor::pickShade(int x, int y) {
    // Found by the boxes' own places, so every box of a row can be picked,
    // however wide the form.
    const std::optional<int> entry = shadeAt(x, y, surface_.width(), pageDpi_);
    if (!entry) return;
    pickShadeEntry(*entry);
}

void PaletteEditor::pickShadeEntry(int entry) {
    // numcolor2 keeps the chosen shade's colour, and putColour writes it into the copy before the
    // swatch page comes back.
    numcolor2 = shadeColour(kShadeFamilies[shownFamily_].code, entry);
    PaletteState p = paletteState();
    putColour(p, static_cast<std::int32_t>(numcolor2));
    store(p);
    leaveShadePage();
}

void PaletteEditor::leaveShadePage() {
    setState(1);
    options2->setVisible(true);
    white->setEnabled(true);
    black->setEnabled(true);
    // An index past the last prompt hides them all.
    showPrompts(prompts_.size());
    clearPage();
    showSwatchPage();
    Drawcolors();
}

void PaletteEditor::onWhiteOrBlackClick(std::int32_t value) {
    // White and Black are disabled on shade pages and hidden with their menu on file pages, so
    // only the swatch page acts on them.
    if (colormode4 != 1) return;
    PaletteState p = paletteState();
    putColour(p, value);
    store(p);
    clearPage();
    showSwatchPage();
    Drawcolors();
}

// ---- Save and load pages ----------------------------------------------------------

void PaletteEditor::refreshFileLists() {
    std::vector<std::string> names = listPaletteFiles(folder_);
    // The lists show text; each entry stands for the file's own name, whose
    // bytes need not be text (a file name on a POSIX system can be any bytes).
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const std::string& name : names) shown.push_back(utf8Shown(name));
    // Each list keeps its selection by file name: the name is read through the old fileNames_ and
    // searched for in the new listing, so a file still present stays selected even if its index
    // moved. fileNames_ is replaced only after both lists, since both read the old one.
    for (ListBox* list : {&File2, &File3}) {
        const int selected = list->selectedIndex();
        const std::string kept =
            selected >= 0 && static_cast<std::size_t>(selected) < fileNames_.size() ? fileNames_[static_cast<std::size_t>(selected)] : "";
        list->setEntries(shown);
        const auto at = std::find(names.begin(), names.end(), kept);
        if (!kept.empty() && at != names.end()) list->setSelectedIndex(static_cast<int>(at - names.begin()));
    }
    fileNames_ = std::move(names);
}

// The raw file name behind the selected entry, or an empty string when no valid entry is selected.
std::string PaletteEditor::listedFile(const ListBox& list) const {
    const int selected = list.selectedIndex();
    if (selected < 0 || static_cast<std::size_t>(selected) >= fileNames_.size()) return std::string();
    return fileNames_[static_cast<std::size_t>(selected)];
}

void PaletteEditor::showFailure(const std::string& reason) {
    failureLabel_.setCaption(reason);
    failureLabel_.setVisible(true);
}

void PaletteEditor::hideFailure() {
    failureLabel_.setVisible(false);
    failureLabel_.setCaption("");
}

void PaletteEditor::onScolorClick() {
    if (colormode4 != 1) return;
    // Options stays visible but disabled and the colour menus are hidden, so only Done, Cancel or
    // Escape leave the save page.
    setState(3);
    options2->setEnabled(false);
    cop->setVisible(false);
    cop2->setVisible(false);
    setVisible({&Label6, &Command2, &Command8, &Command9, &Command10}, false);
    clearPage();
    Label17.setVisible(true);
    // The name field starts empty on each visit.
    Text11.setText("");
    Text11.setVisible(true);
    refreshFileLists();
    File3.setVisible(true);
    Command12.setVisible(true);
    Command13.setVisible(true);
    hideFailure();
    // The keyboard goes to the name, so that typing it is the next step.
    Text11.takeFocus();
    form_.refresh();
}

void PaletteEditor::onLcolorClick() {
    if (colormode4 != 1) return;
    setState(4);
    Label6.setVisible(false);
    options2->setEnabled(false);
    cop->setVisible(false);
    cop2->setVisible(false);
    setVisible({&Command2, &Command8, &Command9, &Command10}, false);
    clearPage();
    Label18.setVisible(true);
    refreshFileLists();
    // The name shown first is the list's selection, else the last name picked or loaded
    // (drawing68), else the folder's first file; it is empty when the folder holds none.
    std::string name = listedFile(File2);
    if (name.empty()) name = drawing68;
    if (name.empty() && !fileNames_.empty()) name = fileNames_.front();
    Text7.setText(utf8Shown(name));
    // drawing68 keeps the raw name, which Done loads; the field shows only its text form.
    drawing68 = name;
    Text7.setVisible(true);
    File2.setVisible(true);
    Command12.setVisible(true);
    Command13.setVisible(true);
    hideFailure();
    // The keyboard in the name field, as on the save page; Tab leads on to
    // the list.
    Text7.takeFocus();
    form_.refresh();
}

void PaletteEditor::onFile3Click() {
    if (colormode4 != 3 || File3.selectedIndex() < 0) return;
    // Copies the entry's shown text, since saving goes by the text in the name field.
    Text11.setText(File3.entries()[static_cast<std::size_t>(File3.selectedIndex())]);
}

void PaletteEditor::onFile2Click() {
    const std::string name = listedFile(File2);
    if (colormode4 != 4 || name.empty()) return;
    Text7.setText(utf8Shown(name));
    drawing68 = name;
}

void PaletteEditor::leaveFilePage() {
    // Hides the controls of both file pages, whichever one was up.
    setVisible({&Command12, &Command13, &Label17, &Text7, &File2, &Label18, &Text11, &File3}, false);
    hideFailure();
    showSwatchPage();
    setState(1);
    options2->setEnabled(true);
    cop->setVisible(true);
    cop2->setVisible(true);
    clearPage();
    Drawcolors();
}

void PaletteEditor::onCommand12Click() {
    if (colormode4 == 4) {
        // The file the name field shows, by its own name (`drawing68` is set
        // with the field's text, and the field is read-only).
        const std::string name = drawing68;
        // On failure the page stays up with a reason: no name, a name no longer in the folder (the
        // lists are then refreshed), or a file that cannot be read.
        if (!loadPalette(folder_, name, palette_.palcolors, palette_.numcolors)) {
            std::error_code ec;
            if (name.empty()) {
                showFailure(File2.entries().empty() ? "There is no palette file to load."
                                                    : "Choose a palette file from the list first.");
            } else if (!isSafePaletteName(name) || !std::filesystem::exists(folder_ / pathFromUtf8(name), ec)) {
                showFailure("Not loaded: " + utf8Shown(name) + " is no longer in the palette folder.");
                refreshFileLists();
            } else {
                showFailure("Not loaded: " + utf8Shown(name) + " cannot be read.");
            }
            form_.refresh();
            return;
        }
        // The file's own count may show fewer slots than it holds colours.
        PaletteState p = paletteState();
        // The slot count is recomputed from the colours loaded, and the selection moves on from
        // slot 1 through moveToFreeSlot.
        p.numcolors = slotCountFor(p.palcolors);
        p.numsquare = 1;
        moveToFreeSlot(p);
        store(p);
    } else if (colormode4 == 3) {
        const std::string field = Text11.text();
        const PaletteNameCheck check = checkPaletteName(field);
        // A refused name keeps the save page up and shows the reason.
        if (check.problem != PaletteNameProblem::None) {
            showFailure(nameRefusal(check, field));
            form_.refresh();
            return;
        }
        std::string error;
        if (!savePalette(folder_, field, palette_.palcolors, palette_.numcolors, &error)) {
            // The reason names the file; the folder is the same for all.
            const std::string fileName = check.name + std::string(kPaletteExtension);
            const std::string file = pathText(folder_ / pathFromUtf8(fileName));
            // The folder part is cut off when the error begins with the full path and ": ", so
            // "<path>: access denied" becomes "access denied", shown after the file's own name.
            if (error.rfind(file + ": ", 0) == 0) error = error.substr(file.size() + 2);
            showFailure("Not saved: " + fileName + ": " + error);
            form_.refresh();
            return;
        }
        // Refreshing puts the new file in the lists, with each list's selection kept by name.
        refreshFileLists();
    } else {
        // Done on any other page does nothing.
        return;
    }
    leaveFilePage();
}

void PaletteEditor::onCommand13Click() {
    // Cancel leaves a file page without loading or saving.
    if (colormode4 != 3 && colormode4 != 4) return;
    leaveFilePage();
}

}  // namespace plorvane
