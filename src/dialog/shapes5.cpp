#include "dialog/shapes5.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "files/text_file.h"

namespace plorvane {

namespace {

constexpr Colour kGreen = packColour(0, 255, 0);
constexpr Colour kLightCyan = packColour(128, 255, 255);
constexpr Colour kCyan = packColour(0, 255, 255);
constexpr Colour kRed = packColour(255, 0, 0);
constexpr Colour kLightYellow = packColour(255, 255, 160);

// A number as a field shows it: decimal text with no leading blank.
std::string fieldText(double value) {
    std::string text = formatNumber(value);
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

GeneratorOptions dialogGeneratorOptions() {
    GeneratorOptions options;
    // The dialog's pattern leaves a region drawn in colour 2 unfilled, as a
    // single shape does, and has no corner step.
    options.fillColourTwoInPattern = false;
    options.cornerStep = false;
    return options;
}

}  // namespace

shapes5::shapes5(DisplayPlatform& platform, RandomSource& random, std::unique_ptr<DialogForm> form,
                 Shapes5Setup setup)
    : Timer1(platform.scheduler(), [this] { Timer1_Tick(); }),
      Timer2(platform.scheduler(), [this] { Timer2_Tick(); }),
      platform_(platform),
      random_(random),
      form_(std::move(form)),
      setup_(std::move(setup)),
      generator_(formSurface_, picture_, *this, random, dialogGeneratorOptions()),
      loop_(platform.scheduler(), sprite, Timer2,
            SpriteLoop::Hooks{
                .slowSpeed = [this] { return nwait4 == 1; },
                .spriteVisible = [this] { return Picture1_->visible(); },
                // The drawing area's size as the surface holds it: asking the
                // window for it at every pass costs more than the pass.
                .area = [this] { return SpriteArea{double(formSurface_.width()), double(formSurface_.height()), swidth}; },
                .afterPass = {},
                .place = [this] { placePicture1(); },
            },
            SpeedUpRule::Always) {
    generator_.setParameters(this);
    formSurface_.resize(form_->width(), form_->height());
    formSurface_.setBackground(kBlack);
    form_->setSurface(&formSurface_);
    Picture1_ = form_->createPictureWindow();
    Picture1_->setVisible(false);
    Picture1_->setSurface(&picture_.image);
    formDpi_ = form_->dotsPerInch();
    placePicture1ByDesign(formDpi_);
    createControls();
    createMenus();
    form_->setCloseRequestHandler([this] { Form_CloseRequest(); });
    // The window torn down from outside (another program destroyed it).
    form_->setHostGoneHandler([this] { Form_Gone(); });
    form_->setResizeHandler([this] { Form_Resize(); });
    form_->setKeyHandler([this](Key key) { return Form_KeyDown(key); });
    form_->setMousePressHandler([this](const FormMousePress& press) { Form_MouseDown(press); });
    Timer1.setEnabled(false);
    // The wait tick runs only while a slow pass waits for it (1 ms: the next
    // tick of the platform's timer).
    Timer2.setInterval(1);
    Timer2.setEnabled(false);
    paletteFiles_.setPattern("*.palette");
}

shapes5::~shapes5() {
    loop_.stop();
    Timer1.setEnabled(false);
}

// ---- Controls and menus ----

void shapes5::createControls() {
    DialogForm& f = *form_;
    const auto button = [&f](const TwipRect& r, const char* caption, void (shapes5::*handler)(), shapes5* self) {
        Button& b = f.addButton(r);
        b.setCaption(caption);
        b.setClickHandler([self, handler] { (self->*handler)(); });
        return &b;
    };
    const auto label = [&f](const TwipRect& r, const char* caption, Colour background) {
        Label& l = f.addLabel(r);
        l.setCaption(caption);
        l.setBackground(background);
        return &l;
    };
    // The fields take numbers: digits, and a decimal point where the value
    // keeps its fractions. The seconds take a decimal point too, so that a
    // fraction typed there is rounded (Text5_KeyUp) rather than its point
    // refused and its digits run together ("7.5" would become 75); the
    // field has room for "12.5". Smoothness has room for one digit only.
    const auto field = [&f](const TwipRect& r, const char* text, int maxLength, TextKind kind) {
        TextField& t = f.addTextField(r);
        t.setText(text);
        t.setMaxLength(maxLength);
        t.setTextKind(kind);
        return &t;
    };
    constexpr TextKind kDecimal = TextKind::Decimal;
    constexpr TextKind kDigits = TextKind::Digits;
    const auto check = [&f](const TwipRect& r, const char* caption) {
        CheckBox& c = f.addCheckBox(r);
        c.setCaption(caption);
        c.setBackground(kCyan);
        c.setValue(0);
        return &c;
    };

    Command1 = button({120, 720, 1215, 495}, "Create random shape(s)", &shapes5::Command1_Click, this);
    Command3 = button({9600, 240, 1215, 495}, "Done", &shapes5::Command3_Click, this);
    Command77 = button({9600, 1200, 1215, 495}, "Cancel", &shapes5::Command77_Click, this);
    Label2 = label({120, 1560, 1935, 255}, "Size of shape: (40 to 400):", kGreen);
    Text2 = field({2040, 1560, 375, 285}, "200", 3, kDecimal);
    Label3 = label({120, 2160, 1815, 255}, "Detail of shape (1 to 25):", kLightCyan);
    Text3 = field({1920, 2160, 375, 285}, "16", 2, kDecimal);
    Label1 = label({2520, 2640, 2175, 255}, "Complexity of shape (0 to 20):", kGreen);
    Text1 = field({4680, 2640, 375, 285}, "0", 2, kDecimal);
    Label1->setVisible(false);
    Text1->setVisible(false);
    Label9 = label({120, 3120, 1455, 255}, "Complexity (1 to 25):", kCyan);
    Text9 = field({1560, 3120, 375, 285}, "1", 2, kDecimal);
    Label8 = label({120, 3720, 1575, 255}, "Smoothness (1 to 9):", kLightCyan);
    Text10 = field({1680, 3720, 375, 285}, "2", 1, kDigits);
    Option1 = &f.addOptionButton({120, 4920, 1215, 495});
    Option1->setCaption("Shapes Regular");
    Option1->setBackground(kRed);
    Option1->setClickHandler([this] { Option1_Click(); });
    Option2 = &f.addOptionButton({120, 5760, 1215, 495});
    Option2->setCaption("Shapes Fancy");
    Option2->setBackground(kRed);
    Option2->setClickHandler([this] { Option2_Click(); });
    Option2->setSelected(true);
    Label5 = label({120, 7200, 2055, 255}, "Seconds waited (scr-mode):", kGreen);
    Text5 = field({2160, 7200, 375, 285}, "10", 4, kDecimal);
    Check1 = check({9600, 3720, 1215, 495}, "Size is random");
    Check2 = check({9600, 4800, 1215, 495}, "Detail is random");
    Check3 = check({9600, 5880, 1215, 495}, "Complexity is random");
    Check4 = check({9600, 6960, 1215, 495}, "Smoothness is random");
    saveErrorLabel = label({120, 7800, 11520, 255}, "", kLightYellow);
    saveErrorLabel->setVisible(false);

    Text2->setKeyUpHandler([this] { Text2_KeyUp(); });
    Text3->setKeyUpHandler([this] { Text3_KeyUp(); });
    Text5->setKeyUpHandler([this] { Text5_KeyUp(); });
    Text9->setChangeHandler([this] { Text9_Change(); });
}

void shapes5::createMenus() {
    DialogForm& f = *form_;
    // Every menu and entry with its access key: distinct among the items
    // shown together (the bar's menus, the entries of one menu).
    const auto entry = [this](MenuItem& menu, const char* caption, char key, void (shapes5::*handler)()) {
        MenuItem& item = menu.addItem(caption);
        item.setAccessKey(key);
        item.setClickHandler([this, handler] { (this->*handler)(); });
        return &item;
    };
    const auto submenu = [](MenuItem& menu, const char* caption, char key) {
        MenuItem& item = menu.addItem(caption);
        item.setAccessKey(key);
        return &item;
    };
    const auto barMenu = [&f](const char* caption, char key) {
        MenuItem& menu = f.addMenu(caption);
        menu.setAccessKey(key);
        return &menu;
    };

    options = barMenu("Options", 'O');
    regmode = entry(*options, "Screen-Saver options", 'S', &shapes5::regmode_Click);
    regmode->setChecked(true);
    ssaver = entry(*options, "Test Screen-Saver", 'T', &shapes5::ssaver_Click);
    fgffg = submenu(*options, "Animation speed", 'A');
    tslow = entry(*fgffg, "Slow", 'S', &shapes5::tslow_Click);
    tfast = entry(*fgffg, "Fast", 'F', &shapes5::tfast_Click);
    tfast->setChecked(true);
    sssettings = submenu(*options, "Shape settings", 'h');
    smove = entry(*sssettings, "Shapes Animated", 'A', &shapes5::smove_Click);
    smove->setChecked(true);
    xmove = entry(*sssettings, "Shapes Stationary", 't', &shapes5::xmove_Click);
    colormode = submenu(*options, "Color mode", 'C');
    ucolors = entry(*colormode, "User defined colors", 'U', &shapes5::ucolors_Click);
    crandom = entry(*colormode, "Choose random palette", 'r', &shapes5::crandom_Click);
    crandom->setChecked(true);
    tcolor6 = entry(*colormode, "True color (16000000 colors)", 'T', &shapes5::tcolor6_Click);
    colors15 = entry(*colormode, "Basic color (15 colors)", 'B', &shapes5::colors15_Click);
    editcolors = entry(*options, "Edit colors", 'E', &shapes5::editcolors_Click);
    restored = entry(*options, "Restore default settings", 'R', &shapes5::restored_Click);
    quit = entry(*options, "Quit", 'Q', &shapes5::quit_Click);
    quit->setVisible(false);

    // The palette editor, with its controls; its "Options" (`options2`)
    // comes next on the bar.
    EditorHost& host = *this;
    editor_ = std::make_unique<PaletteEditor>(f, formSurface_, EditedPalette{palcolors, numcolors, numsquare},
                                              setup_.data.paletteFolder(), host);
    editor_->addOptions2Menu();

    patternmode77 = barMenu("Pattern mode", 'P');
    csingle = entry(*patternmode77, "Create single shape", 's', &shapes5::csingle_Click);
    cpattern = entry(*patternmode77, "Create pattern", 'p', &shapes5::cpattern_Click);
    cpattern->setChecked(true);

    // Then the editor's colour menus (`cop`, `cop2`).
    editor_->addColourMenus();
}

// ---- Activation ----

void shapes5::activate() {
    swidth999 = 0;
    if (setup_.runMode != RunMode::Configure) return;

    form_->show();
    // The random-palette colour mode until the file says otherwise.
    upalette = 1;
    tcolor = 1;
    tcolor2 = 1;
    setColourMode(crandom);
    preparePaletteFolder(setup_.data);
    paletteFiles_.setPath(setup_.data.paletteFolder());
    numsquare = 1;
    numcolors = 1;
    nwait4 = 0;
    settings.ntimes = 0;
    mpattern = 1;
    mpattern2 = 1;
    sharpf = 2;
    complexy4 = 1;
    centerf = 1;
    detailf = 20;
    complexy = 2;
    swidth = 200;

    // The preview sprite's start: somewhere on the form, moving diagonally.
    const int W = formSurface_.width();
    const int H = formSurface_.height();
    sprite.abb = std::floor(random_.next() * (W - swidth / 2 - 10)) + 1;
    sprite.dbb = std::floor(random_.next() * (H - swidth / 2 - 10)) + 1;
    drawSpriteSteps();

    DialogSettings read;
    read.fields = settings;
    read.palcolors = palcolors;
    read.mpattern2 = mpattern2;
    if (readDialogSettings(setup_.data.settingsFile(), read)) {
        settings = read.fields;
        palcolors = read.palcolors;
        // The count of a hand-edited file may show fewer slots than it
        // holds colours: Done would then write only those.
        numcolors = slotCountFor(palcolors);
        mpattern2 = read.mpattern2;
        showSettingsInControls();
    }

    newPicture();
    updateSpriteLoop();
}

void shapes5::showSettingsInControls() {
    Check1->setValue(settings.sizeran == 1 ? 1 : 0);
    Check2->setValue(settings.detran == 1 ? 1 : 0);
    Check3->setValue(settings.compran == 1 ? 1 : 0);
    Check4->setValue(settings.smoothran == 1 ? 1 : 0);
    Text9->setText(fieldText(complexy4));
    Text5->setText(fieldText(timebl));
    Text10->setText(fieldText(sharpf));
    Text2->setText(fieldText(swidth));
    Text1->setText(fieldText(complexy2));
    Text3->setText(fieldText(detailf));

    if (nwait4 == 1) {
        tslow->setChecked(true);
        tfast->setChecked(false);
    } else if (nwait4 == 0) {
        tfast->setChecked(true);
        tslow->setChecked(false);
    }
    // The display animates a single shape only when `smode2` is 0: any other
    // value (a hand-edited file) is stationary here too, as the menu shows.
    if (smode2 != 0) smode2 = 1;
    smove->setChecked(smode2 == 0);
    xmove->setChecked(smode2 == 1);

    // A mode other than 0 or 1 (a hand-edited file) counts as pattern mode:
    // otherwise the preview would draw nothing and the test run would hide
    // Done and Cancel with no picture timer to leave it by.
    if (mpattern != 0) mpattern = 1;
    if (mpattern2 != 0) mpattern2 = 1;
    csingle->setChecked(mpattern == 0);
    cpattern->setChecked(mpattern == 1);

    if (complexy == 1) Option1->setSelected(true);
    if (complexy == 2) Option2->setSelected(true);

    // The colour mode: the entry the triple names. A triple that names none
    // keeps the random palette checked; either way the triple becomes the
    // checked entry's, so Done writes what the menu shows.
    MenuItem* entry = crandom;
    if (upalette == 0) {
        if (tcolor == 1 && tcolor2 == 1)
            entry = ucolors;
        else if (tcolor == 1 && tcolor2 == 0)
            entry = tcolor6;
        else if (tcolor == 0)
            entry = colors15;
    }
    setColourMode(entry);
}

// Checks one colour entry, clears the other three and sets the triple
// (`tcolor`, `tcolor2`, `upalette`) of that entry.
void shapes5::setColourMode(MenuItem* entry) {
    struct Mode {
        MenuItem* item;
        double tcolor, tcolor2, upalette;
    };
    const Mode modes[] = {{colors15, 0, 0, 0}, {tcolor6, 1, 0, 0}, {ucolors, 1, 1, 0}, {crandom, 1, 1, 1}};
    for (const Mode& m : modes) {
        m.item->setChecked(m.item == entry);
        if (m.item == entry) {
            tcolor = m.tcolor;
            tcolor2 = m.tcolor2;
            upalette = m.upalette;
        }
    }
}

// ---- Done, Cancel and the other ways out ----

void shapes5::Command3_Click() {
    SettingsDialogInputs inputs;
    inputs.Text1 = Text1->text();
    inputs.Text2 = Text2->text();
    inputs.Text3 = Text3->text();
    inputs.Text5 = Text5->text();
    inputs.Text9 = Text9->text();
    inputs.Text10 = Text10->text();
    inputs.smove = smove->checked();
    inputs.Check1 = Check1->value() == 1;
    inputs.Check2 = Check2->value() == 1;
    inputs.Check3 = Check3->value() == 1;
    inputs.Check4 = Check4->value() == 1;
    inputs.fields = settings;
    inputs.palcolors = palcolors;
    const SettingsWriteResult result = writeSettings(setup_.data, inputs);
    if (!result.ok) {
        // The old file stays whole; the dialog stays open so that nothing
        // chosen is lost, and says why on the form.
        saveErrorLabel->setCaption("The settings could not be saved: " + result.error);
        saveErrorLabel->setVisible(true);
        return;
    }
    settings = result.fields;
    end();
}

void shapes5::Command77_Click() { end(); }
void shapes5::Form_CloseRequest() { end(); }
void shapes5::Form_Gone() { end(); }
void shapes5::quit_Click() { end(); }

// Escape goes back one step: from a page of the palette editor towards the
// main page, out of the test run, and only on the main page out of the
// dialog (as Cancel). Enter presses the "Done" of the page shown. The
// editor's pages take the arrows, Space and Enter for their own marks.
bool shapes5::Form_KeyDown(Key key) {
    if (editor_->state() != 0) return editor_->keyPressed(key);
    if (key == Key::Escape) {
        if (ssmode == 1) {
            regmode_Click();
        } else {
            Command77_Click();
        }
        return true;
    }
    if (key == Key::Enter && Command3->visible() && Command3->enabled()) {
        Command3_Click();
        return true;
    }
    return false;
}

void shapes5::end() {
    if (ended_) return;
    ended_ = true;
    loop_.stop();
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    form_->close();
    platform_.quit(0);
}

// ---- Fields ----

void shapes5::Text2_KeyUp() {
    if (leadingNumber(Text2->text()) > 400) Text2->setText("400");
}

void shapes5::Text3_KeyUp() {
    if (leadingNumber(Text3->text()) > 25) Text3->setText("25");
}

// The seconds are whole: once a digit follows the decimal point, the field
// shows the number rounded as Done rounds it (halves to the even second).
void shapes5::Text5_KeyUp() {
    const std::string text = Text5->text();
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point + 1 < text.size()) {
        Text5->setText(fieldText(static_cast<double>(roundHalfEven(leadingNumber(text)))));
    }
    if (leadingNumber(Text5->text()) > 50) Text5->setText("50");
}

void shapes5::Text9_Change() {
    if (leadingNumber(Text9->text()) > 25) Text9->setText("25");
}

void shapes5::Option1_Click() { complexy = 1; }
void shapes5::Option2_Click() { complexy = 2; }

void shapes5::raiseFieldsToTheirMinimum() {
    if (leadingNumber(Text2->text()) < 40) Text2->setText("40");
    for (TextField* t : {Text3, Text9, Text10}) {
        if (leadingNumber(t->text()) < 1) t->setText("1");
    }
}

void shapes5::readSecondsField() {
    const std::int64_t seconds = roundHalfEven(leadingNumber(Text5->text()));
    timebl = seconds <= 0 ? 1 : seconds > 50 ? 50 : static_cast<std::int32_t>(seconds);
    Text5->setText(fieldText(timebl));
}

void shapes5::takeSecondsField() {
    readSecondsField();
    if (leadingNumber(Text5->text()) < 1) {
        timebl = 1;
        Text5->setText("1");
    }
    Timer1.setInterval(static_cast<std::int64_t>(timebl) * 1000);
}

void shapes5::showMainPageControls(bool show) {
    for (Control* c : std::initializer_list<Control*>{
             Command1, Command77, Command3, Check1, Check2, Check3, Check4, Label2, Text2, Label3, Text3,
             Label9, Text9, Label8, Text10, Option1, Option2, Label5, Text5}) {
        c->setVisible(show);
    }
    Label1->setVisible(false);
    Text1->setVisible(false);
    if (!show) saveErrorLabel->setVisible(false);
}

// ---- Menus of the main page ----

void shapes5::tslow_Click() {
    if (tslow->checked()) return;
    tslow->setChecked(true);
    tfast->setChecked(false);
    nwait4 = 1;
    if (loop_.running()) loop_.start(false);
}

void shapes5::tfast_Click() {
    if (tfast->checked()) return;
    tfast->setChecked(true);
    tslow->setChecked(false);
    nwait4 = 0;
    if (loop_.running()) loop_.start(false);
}

void shapes5::ucolors_Click() {
    if (upalette == 0 && tcolor2 == 1) return;
    setColourMode(ucolors);
}

void shapes5::crandom_Click() {
    if (upalette == 1) return;
    setColourMode(crandom);
}

void shapes5::tcolor6_Click() {
    if (tcolor == 1 && tcolor2 == 0) return;
    setColourMode(tcolor6);
}

void shapes5::colors15_Click() {
    if (tcolor == 0) return;
    setColourMode(colors15);
}

void shapes5::editcolors_Click() {
    editor_->enter();
}

void shapes5::restored_Click() {
    numsquare = 1;
    numcolors = 1;
    for (std::size_t i = 1; i <= 100 && i < palcolors.size(); ++i) palcolors[i] = 0;
    tfast->setChecked(true);
    tslow->setChecked(false);
    nwait4 = 0;
    complexy4 = 1;
    Text9->setText("1");
    Text10->setText("2");
    mpattern = 1;
    mpattern2 = 1;
    csingle->setChecked(false);
    cpattern->setChecked(true);
    Text2->setText("200");
    swidth = 200;
    Text1->setText("0");
    complexy2 = 0;
    nsides = 4;
    Text3->setText("16");
    detailf = 16;
    Option2->setSelected(true);
    complexy = 2;
    Text5->setText("10");
    centerf = 0;
    setColourMode(crandom);
    for (CheckBox* c : {Check1, Check2, Check3, Check4}) c->setValue(0);
    smove->setChecked(true);
    xmove->setChecked(false);
    smode2 = 0;
    // During the test run the restored mode (pattern) replaces a single shape.
    if (ssmode == 1 && ggbbb == 0) makeshape2();
    updateSpriteLoop();
}

void shapes5::refreshForm() { form_->refresh(); }

// ---- A new size or density ----

// Until the first picture is captured, Picture1 holds its design size
// (3015 x 2415 twips) in the background colour. Its place is a control's, at
// the form's density; the pictures it holds later are in screen pixels.
void shapes5::placePicture1ByDesign(int dpi) {
    if (picture1Blank_) {
        picture_.image.resize(twipsToPixels(3015, dpi), twipsToPixels(2415, dpi));
        picture_.image.setBackground(picture_.backgroundColour);
    }
    if (picture1AtDesignPlace_) Picture1_->move(twipsToPixels(3240, dpi), twipsToPixels(1560, dpi));
}

// The picture and the shapes keep their size in screen pixels: a new size
// shows the same picture laid out as it would be drawn at that size, not a
// new one (the fields are not read for it). The palette editor's pages are
// drawn at the form's density, so they are drawn again at a new one.
void shapes5::Form_Resize() {
    if (ended_) return;
    const int dpi = form_->dotsPerInch();
    if (dpi != formDpi_) {
        formDpi_ = dpi;
        if (picture1AtDesignPlace_ || picture1Blank_) {
            placePicture1ByDesign(dpi);
            Picture1_->refresh();
        }
    }
    const int width = form_->width();
    const int height = form_->height();
    if (width != formSurface_.width() || height != formSurface_.height()) {
        formSurface_.resize(width, height);
        drawMainPage();
        // The moving shape keeps its place and direction, moved just inside
        // an area that no longer holds it there.
        const auto inside = [this](double at, int extent) {
            return std::clamp(at, 0.0, std::max(0.0, extent - swidth));
        };
        sprite.abb = inside(sprite.abb, width);
        sprite.dbb = inside(sprite.dbb, height);
        if (Picture1_->visible() && ssmode == 1) placePicture1();
    }
    if (editor_->state() != 0) editor_->areaChanged();
    refreshForm();
}

void shapes5::drawMainPage() {
    const int right = formSurface_.width() - 1;
    const int bottom = formSurface_.height() - 1;
    switch (mainDrawing_) {
        case MainDrawing::Picture:
            // Before the first picture the surface stays in its background.
            generator_.layOutLastPicture();
            break;
        case MainDrawing::Ground:
            formSurface_.filledBox(0, 0, right, bottom, kBorder);
            break;
        case MainDrawing::StillShape:
            formSurface_.filledBox(0, 0, right, bottom, kBorder);
            paintSpriteCentred();
            break;
    }
}

}  // namespace plorvane
