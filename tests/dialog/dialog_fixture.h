#pragma once
// The configuration dialog on the headless platform with the real generator,
// a data folder of its own and a seeded random source: a test drives it
// through its controls and menus as a user would.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/shapes5.h"
#include "platform/headless/headless_dialog.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace plorvane::testing {

class DialogRun {
public:
    explicit DialogRun(int width = 800, int height = 600, std::uint64_t seed = 11)
        : platform(width, height), random(seed), data(dir.path() / "data") {}

    // Makes the form and runs its activation step.
    shapes5& open() {
        Shapes5Setup setup;
        setup.data = data;
        setup.errors = &errors;
        std::unique_ptr<DialogForm> form = platform.createDialogForm();
        form_ = platform.lastDialog();
        dialog = std::make_unique<shapes5>(platform, random, std::move(form), setup);
        dialog->activate();
        return *dialog;
    }

    // The settings file as a hand or an earlier Done left it.
    void writeSettingsFile(const SettingsFields& fields, const PaletteSlots& palette = {}) {
        std::filesystem::create_directories(data.root());
        writeFile(data.settingsFile(), settingsFileText(fields, palette));
    }
    std::string settingsFile() const { return readFile(data.settingsFile()); }
    bool settingsFileExists() const { return std::filesystem::exists(data.settingsFile()); }

    HeadlessDialogForm& form() { return *form_; }
    static HeadlessTextField& text(TextField* t) { return static_cast<HeadlessTextField&>(*t); }
    static HeadlessButton& button(Button* b) { return static_cast<HeadlessButton&>(*b); }
    static HeadlessCheckBox& check(CheckBox* c) { return static_cast<HeadlessCheckBox&>(*c); }
    static HeadlessOptionButton& option(OptionButton* o) { return static_cast<HeadlessOptionButton&>(*o); }
    static HeadlessMenuItem& item(MenuItem* m) { return static_cast<HeadlessMenuItem&>(*m); }
    // A menu entry by its captions, clicked as a user does; false when it
    // cannot be reached.
    bool choose(const std::vector<std::string>& path) {
        HeadlessMenuItem* entry = form_->menu(path);
        return entry != nullptr && entry->click();
    }
    // An entry of the shown menu with this caption (the bar holds two
    // "Options", the main page's and the palette editor's).
    bool chooseShown(const std::string& menu, const std::string& entry) {
        for (const auto& m : form_->menuBar().items()) {
            if (!m->visible() || m->caption() != menu) continue;
            HeadlessMenuItem* item = m->find(entry);
            return item != nullptr && item->click();
        }
        return false;
    }
    // Lets `seconds` of virtual time pass.
    void wait(double seconds) {
        platform.runUntil(platform.now() + static_cast<Micros>(seconds * kMicrosPerSecond));
    }

    TempDir dir;
    HeadlessPlatform platform;
    SeededRandom random;
    DataFolder data;
    std::ostringstream errors;
    std::unique_ptr<shapes5> dialog;

private:
    HeadlessDialogForm* form_ = nullptr;
};

// Where two drawings differ: "" where they do not, else their sizes or the
// first pixel that differs.
inline std::string firstDifference(const Surface& got, const Surface& want) {
    if (got.width() != want.width() || got.height() != want.height())
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + ", not " +
               std::to_string(want.width()) + "x" + std::to_string(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixelAt(x, y) != want.pixelAt(x, y))
                return "first at " + std::to_string(x) + ", " + std::to_string(y);
    return "";
}

// The fields Done writes for a dialog that opened with no settings file and
// saw no change.
inline SettingsFields doneWithDefaults() {
    SettingsFields f;
    f.detailf = 16;  // the field's text, not the variable's 20
    f.swidth = 200;
    f.complexy2 = 0;
    f.complexy = 2;
    f.tcolor = 1;
    f.nsides = 4;
    f.sharpf = 2;
    f.centerf = 1;
    f.mpattern = 1;
    f.nwait4 = 0;
    f.ntimes = 0;
    f.complexy4 = 1;
    f.smode2 = 0;
    f.timebl = 10;
    f.tcolor2 = 1;
    f.upalette = 1;
    f.numcolors = 1;
    f.hboss = 1;
    return f;
}

}  // namespace plorvane::testing
