#pragma once
// A display form on the headless platform with a stand-in generator that
// draws something known, and a run-state marker kept in memory.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/main_form.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings_file.h"
#include "support/scripted_random.h"

namespace plorvane::testing {

// What the stand-in generator did.
struct GeneratorLog {
    std::vector<Micros> pictures;  // when each picture was made
    Micros spendPerPicture = 0;    // virtual time a picture takes
    bool failCapture = false;
};

// Draws the form in one colour per picture; a single shape leaves the form
// in the border colour and captures an (s + 2) square.
class StandInGenerator final : public PictureMaker {
public:
    StandInGenerator(const PictureMakerContext& c, HeadlessPlatform& platform, GeneratorLog& log)
        : fields_(c.settings.fields), form_(c.form), platform_(platform), log_(log) {}

    Outcome makePicture() override {
        if (fields_.mpattern != 0 && fields_.mpattern != 1) return Outcome::NoPicture;
        log_.pictures.push_back(platform_.now());
        platform_.spend(log_.spendPerPicture);
        if (log_.failCapture) return Outcome::CaptureFailed;
        const Colour c = packColour(10 * static_cast<int>(log_.pictures.size() % 25), 100, 200);
        if (fields_.mpattern == 0) {
            const int s = 10 * static_cast<int>(std::floor(fields_.swidth / 10));
            picture1_ = Surface(s + 2, s + 2, kBlack);
            picture1_.filledBox(1, 1, s, s, c);
            form_.setBackground(fields_.smode2 == 0 ? kBorder : c);
        } else {
            form_.setBackground(c);
        }
        return Outcome::Drawn;
    }
    double swidth() const override { return fields_.swidth; }
    const Surface& picture1() const override { return picture1_; }

private:
    SettingsFields fields_;
    Surface& form_;
    HeadlessPlatform& platform_;
    GeneratorLog& log_;
    Surface picture1_;
};

class DisplayFixture : public ::testing::Test {
protected:
    DisplayFixture() : fields(displayDefaults()) {}

    // Loads a display form with `fields` (timebl already clamped as the
    // reader does) at virtual time `at`.
    void start(RunMode mode = RunMode::Show, NativeWindowId host = 0, Micros at = 0) {
        MainFormSetup setup;
        setup.runMode = mode;
        setup.host = host;
        setup.readSettings = [this] {
            DisplaySettings s;
            s.fields = fields;
            s.fileRead = true;
            return s;
        };
        setup.makeGenerator = [this](const PictureMakerContext& c) {
            return std::make_unique<StandInGenerator>(c, *platform, log);
        };
        setup.writeMarkerIdle = [this](std::string* error) {
            markerWrites.push_back(platform->now());
            if (markerFails && error) *error = "cannot write the marker";
            return !markerFails;
        };
        setup.report = [this](const std::string& line) { errors << line << '\n'; };
        setup.passwordProtected = passwordProtected;
        setup.verifyPassword = [this] {
            ++passwordChecks;
            return passwordRight;
        };
        form = std::make_unique<MainForm4>(*platform, random, std::move(setup));
        // The loading step runs as a task, so the platform sees what it did.
        platform->at(at, [this] { loaded = form->load(); });
        platform->runUntil(at);
    }

    HeadlessForm& window() { return *platform->lastForm(); }
    HeadlessPictureWindow& sprite() { return *window().pictureWindows().at(0); }

    void key(Micros at) {
        platform->at(at, [this] { window().deliver({InputKind::KeyPressed, {}}); });
    }
    void move(Micros at, ScreenPoint p, bool onSprite = false) {
        platform->at(at, [this, p, onSprite] {
            platform->setPointer(p);
            if (onSprite)
                sprite().deliver({InputKind::MouseMoved, p});
            else
                window().deliver({InputKind::MouseMoved, p});
        });
    }

    static constexpr Micros s(double seconds) { return static_cast<Micros>(seconds * kMicrosPerSecond); }

    // A fresh platform (and no form) for a test that runs several starts.
    void restart() {
        form.reset();
        platform = std::make_unique<HeadlessPlatform>(800, 600);
        random = ScriptedRandom{{0.1, 0.1}};
        log = {};
        markerWrites.clear();
    }

    std::unique_ptr<HeadlessPlatform> platform = std::make_unique<HeadlessPlatform>(800, 600);
    ScriptedRandom random{{0.1, 0.1}};  // the sprite moves right and down
    SettingsFields fields;
    GeneratorLog log;
    std::vector<Micros> markerWrites;
    bool markerFails = false;
    int passwordChecks = 0;
    bool passwordRight = true;
    bool passwordProtected = false;
    std::ostringstream errors;
    std::unique_ptr<MainForm4> form;
    bool loaded = false;
};

}  // namespace plorvane::testing
