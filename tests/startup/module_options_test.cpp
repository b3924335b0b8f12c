// The settings options of module mode, through the real entry point: what
// the display form hands to the generator (and keeps for its motion and
// timer) for each option, with and without a settings file.

#include "startup/module_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "display/generator_picture_maker.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings_file.h"
#include "startup/dispatch.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The id of the host window that openDisplay adds and that runWith passes with --window-id.
constexpr NativeWindowId kHost = 1234;

// Each run goes through runPlorvane with `env`. openDisplay builds a new headless platform for
// every run, and makeGenerator records the fields the generator gets.
class ModuleOptionsTest : public ::testing::Test {
protected:
    ModuleOptionsTest() {
        env.data = DataFolder(dir.path() / "data");
        env.out = &out;
        env.err = &err;
        // A fixed seed makes random draws repeat; RandomSizeIsDrawnAfterTheOptions relies on seed
        // 5 not drawing 300.
        env.seed = 5;
        env.makeGenerator = [this](const PictureMakerContext& context) {
            ++generatorsMade;
            received = context.settings.fields;
            // The real shape generator still runs; the wrapper only counts calls and copies
            // context.settings.fields into `received`.
            return makeShapeGenerator(context);
        };
        env.openDisplay = [] {
            auto p = std::make_unique<HeadlessPlatform>(320, 240);
            // With a tenth of a second as the limit, each run ends with kRunLimitReached, which is
            // the exit code runWith expects.
            p->setRunLimit(kMicrosPerSecond / 10);
            // A 120 by 90 host window on the 320 by 240 screen, under the id passed in the
            // arguments.
            p->addHostWindow(kHost, 120, 90);
            return p;
        };
    }

    // Runs module mode in the host window with `options`; returns what the
    // generator received.
    SettingsFields runWith(std::vector<std::string> options) {
        // The host window arguments come first, and the options of the case follow them.
        std::vector<std::string> args = {"--window-id", std::to_string(kHost)};
        args.insert(args.end(), options.begin(), options.end());
        // Shows the error text when the exit code differs.
        EXPECT_EQ(runPlorvane(args, env), HeadlessPlatform::kRunLimitReached) << err.str();
        // `received` holds the fields from the latest generator made.
        return received;
    }

    void writeSettings(const SettingsFields& fields) {
        // The data root is created first so the settings file has a folder to go in.
        std::filesystem::create_directories(env.data.root());
        writeFile(env.data.settingsFile(), settingsFileText(fields, PaletteSlots{}));
    }

    TempDir dir;
    StartupEnvironment env;
    std::ostringstream out, err;
    SettingsFields received;
    int generatorsMade = 0;
};

// One case: the options, and what they change in the fields the generator
// receives compared with the same run without them.
struct OptionCase {
    std::vector<std::string> options;
    // Applied to the expected fields, which are the defaults or the file's fields, to give what
    // the run must hand to the generator.
    std::function<void(SettingsFields&)> change;
};

std::vector<OptionCase> optionCases() {
    // The cases also show clamping and rounding: --size 1000 gives 400, 12 and -7 give 40; detail
    // 0 gives 1 and 30 gives 25; --seconds 2.5 gives 2, 3.5 gives 4, 0 gives 1 and 99 gives 50.
    // One dash, "--name=value" and a repeated option (the last one wins) are accepted. --colours
    // sets three fields at once.
    return {
        {{"--size", "300"}, [](SettingsFields& f) { f.swidth = 300; }},
        {{"-size", "250.5"}, [](SettingsFields& f) { f.swidth = 250.5; }},
        {{"--size=1000"}, [](SettingsFields& f) { f.swidth = 400; }},
        {{"--size", "12"}, [](SettingsFields& f) { f.swidth = 40; }},
        {{"--size", "-7"}, [](SettingsFields& f) { f.swidth = 40; }},
        {{"--detail", "7"}, [](SettingsFields& f) { f.detailf = 7; }},
        {{"--detail", "0"}, [](SettingsFields& f) { f.detailf = 1; }},
        {{"--detail", "30"}, [](SettingsFields& f) { f.detailf = 25; }},
        {{"--complexity", "12"}, [](SettingsFields& f) { f.complexy4 = 12; }},
        {{"--complexity", "99"}, [](SettingsFields& f) { f.complexy4 = 25; }},
        {{"--smoothness", "9"}, [](SettingsFields& f) { f.sharpf = 9; }},
        {{"--smoothness", "0"}, [](SettingsFields& f) { f.sharpf = 1; }},
        {{"--smoothness", "12"}, [](SettingsFields& f) { f.sharpf = 9; }},
        {{"--seconds", "3"}, [](SettingsFields& f) { f.timebl = 3; }},
        {{"--seconds", "2.5"}, [](SettingsFields& f) { f.timebl = 2; }},
        {{"--seconds", "3.5"}, [](SettingsFields& f) { f.timebl = 4; }},
        {{"--seconds", "0"}, [](SettingsFields& f) { f.timebl = 1; }},
        {{"--seconds", "99"}, [](SettingsFields& f) { f.timebl = 50; }},
        {{"--shapes", "single"}, [](SettingsFields& f) { f.mpattern = 0; }},
        {{"--shapes", "pattern"}, [](SettingsFields& f) { f.mpattern = 1; }},
        {{"--motion", "stationary"}, [](SettingsFields& f) { f.smode2 = 1; }},
        {{"--motion", "animated"}, [](SettingsFields& f) { f.smode2 = 0; }},
        {{"--speed", "slow"}, [](SettingsFields& f) { f.nwait4 = 1; }},
        {{"--speed", "fast"}, [](SettingsFields& f) { f.nwait4 = 0; }},
        {{"--style", "regular"}, [](SettingsFields& f) { f.complexy = 1; }},
        {{"--style", "fancy"}, [](SettingsFields& f) { f.complexy = 2; }},
        {{"--colours", "basic"}, [](SettingsFields& f) { f.tcolor = 0, f.tcolor2 = 0, f.upalette = 0; }},
        {{"--colours", "true"}, [](SettingsFields& f) { f.tcolor = 1, f.tcolor2 = 0, f.upalette = 0; }},
        {{"--colours", "user"}, [](SettingsFields& f) { f.tcolor = 1, f.tcolor2 = 1, f.upalette = 0; }},
        {{"--colours", "random"}, [](SettingsFields& f) { f.tcolor = 1, f.tcolor2 = 1, f.upalette = 1; }},
        {{"--random-detail"}, [](SettingsFields& f) { f.detran = 1; }},
        {{"--random-complexity"}, [](SettingsFields& f) { f.compran = 1; }},
        {{"--random-smoothness"}, [](SettingsFields& f) { f.smoothran = 1; }},
        {{"--no-random-detail"}, [](SettingsFields& f) { f.detran = 0; }},
        {{"--no-random-complexity"}, [](SettingsFields& f) { f.compran = 0; }},
        {{"--no-random-smoothness"}, [](SettingsFields& f) { f.smoothran = 0; }},
        {{"--size", "100", "--size", "60"}, [](SettingsFields& f) { f.swidth = 60; }},
        {{"--shapes", "single", "--motion", "stationary", "--speed", "slow", "--detail", "3"},
         [](SettingsFields& f) { f.mpattern = 0, f.smode2 = 1, f.nwait4 = 1, f.detailf = 3; }},
    };
}

std::string shown(const std::vector<std::string>& args) {
    // Gives the options as one trace label, e.g. {"--size", "300"} becomes " --size 300".
    std::string s;
    for (const auto& a : args) s += " " + a;
    return s;
}

TEST_F(ModuleOptionsTest, WithoutOptionsTheDefaultsOrTheFileDecide) {
    EXPECT_EQ(runWith({}), displayDefaults());

    SettingsFields file = displayDefaults();
    // These values differ from the defaults, so the second run shows the file was read.
    file.swidth = 120, file.mpattern = 0, file.nwait4 = 1, file.timebl = 7, file.tcolor2 = 0;
    writeSettings(file);
    EXPECT_EQ(runWith({}), file);
    // One generator for each run.
    EXPECT_EQ(generatorsMade, 2);
}

TEST_F(ModuleOptionsTest, EachOptionReachesTheGeneratorOverTheDefaults) {
    for (const OptionCase& c : optionCases()) {
        SCOPED_TRACE(shown(c.options));
        SettingsFields expected = displayDefaults();
        c.change(expected);
        EXPECT_EQ(runWith(c.options), expected);
    }
}

TEST_F(ModuleOptionsTest, EachOptionReplacesTheFilesValueAndTheFileStaysAsItWas) {
    // A file whose every field differs from what the options set.
    SettingsFields file = displayDefaults();
    // Values such as 0.5 are ones no option produces, so each case changes its field in a way the
    // comparison can see.
    file.swidth = 77, file.detailf = 13, file.complexy4 = 6, file.sharpf = 5, file.timebl = 21;
    file.mpattern = 0.5, file.smode2 = 0.5, file.nwait4 = 0.5, file.complexy = 0.5;
    file.tcolor = 0.5, file.tcolor2 = 0.5, file.upalette = 7;
    file.detran = 1, file.compran = 0.5, file.smoothran = 1;
    writeSettings(file);
    // The file's text before the runs; comparing it afterwards shows that options are never
    // written back.
    const std::string before = readFile(env.data.settingsFile());
    // The display keeps `upalette` as a 16-bit integer and clamps nothing
    // else of these: the run without options gives the file as it is.
    ASSERT_EQ(runWith({}), file);
    for (const OptionCase& c : optionCases()) {
        SCOPED_TRACE(shown(c.options));
        SettingsFields expected = file;
        c.change(expected);
        EXPECT_EQ(runWith(c.options), expected);
    }
    EXPECT_EQ(readFile(env.data.settingsFile()), before);
}

TEST_F(ModuleOptionsTest, RandomSizeIsDrawnAfterTheOptions) {
    // The option turns the random size on over a file without it...
    const SettingsFields randomSize = runWith({"--random-size", "--size", "300"});
    EXPECT_EQ(randomSize.sizeran, 1);
    EXPECT_GE(randomSize.swidth, 40);
    EXPECT_LE(randomSize.swidth, 399);
    // The drawn size is a whole number from 40 to 399.
    EXPECT_EQ(randomSize.swidth, std::floor(randomSize.swidth));
    EXPECT_NE(randomSize.swidth, 300);  // seed 5 does not draw 300

    // ... and off over a file with it: the given size stands.
    SettingsFields file = displayDefaults();
    file.sizeran = 1;
    file.swidth = 200;
    writeSettings(file);
    // The file turns the random size on, so its 200 is replaced by a drawn size.
    EXPECT_NE(runWith({}).swidth, 200);
    const SettingsFields given = runWith({"--no-random-size", "--size", "320"});
    EXPECT_EQ(given.sizeran, 0);
    EXPECT_EQ(given.swidth, 320);
}

TEST_F(ModuleOptionsTest, ParseErrorsPrintOneLineAndExitTwo) {
    // Missing, empty, non-numeric, unit-bearing, nan and inf values, an unknown choice, the wrong
    // case, a value given to a flag, an unknown option and a bare word; the last two lists have no
    // --root or --window-id.
    const std::vector<std::vector<std::string>> bad = {
        {"--root", "--size"},
        {"--root", "--size", "abc"},
        {"--root", "--size", ""},
        {"--root", "--size", "12px"},
        {"--root", "--size", "nan"},
        {"--root", "--size", "inf"},
        {"--root", "--seconds=ten"},
        {"--root", "--shapes", "triangle"},
        {"--root", "--colours", "Random"},
        {"--root", "--speed"},
        {"--root", "--random-size=1"},
        {"--root", "--bogus"},
        {"--root", "size", "300"},
        {"--size", "300"},
        {"--random-size"},
    };
    int opened = 0;
    // Counts calls and opens nothing; `opened` staying 0 shows that every failure comes before a
    // display is opened.
    env.openDisplay = [&opened]() -> std::unique_ptr<DisplayPlatform> {
        ++opened;
        return nullptr;
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(shown(args));
        // Cleared for each case so the checks see only this run's message.
        err.str("");
        EXPECT_EQ(runPlorvane(args, env), 2);
        const std::string text = err.str();
        ASSERT_FALSE(text.empty());
        // Exactly one newline, at the very end, so the message is one line.
        EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
        // An rfind from position 0 checks that the text starts with the prefix.
        EXPECT_EQ(text.rfind("plorvane: ", 0), 0u) << text;
    }
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(out.str().empty());
    // A failed parse creates no data folder.
    EXPECT_FALSE(std::filesystem::exists(env.data.root()));
}

TEST(ModuleOptionsHelp, ListsEveryOption) {
    std::ostringstream out;
    StartupEnvironment env;
    env.out = &out;
    ASSERT_EQ(runPlorvane({"--help"}, env), 0);
    for (const ModuleOption& o : moduleOptions()) {
        // Each option must appear at the start of a help line, indented by two spaces: "--", then
        // its name and a space, then its value text if it has one.
        const std::string line = "\n  --" + std::string(o.name) + (o.valueText.empty() ? " " : " " + std::string(o.valueText));
        EXPECT_NE(out.str().find(line), std::string::npos) << o.name;
    }
}

}  // namespace
}  // namespace plorvane
