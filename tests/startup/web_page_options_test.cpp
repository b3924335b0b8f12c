// The web page's settings from its address: what each name sets, what is
// named and left out, and that the page's settings mean what the same
// values in a settings file mean to the display.

#include "startup/web_page_options.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::TempDir;
using testing::writeFile;

struct ReadCase {
    const char* query;
    // Checks the read settings.
    std::function<void(const WebPageSettings&)> check;
};

TEST(WebPageQuery, ReadsTheOptionNamesAndThePagesOwn) {
    const std::vector<ReadCase> cases = {
        {"?shapes=pattern&size=200&colours=basic&seed=3",
         [](const WebPageSettings& s) {
             EXPECT_EQ(s.overrides.mpattern, 1.0);
             EXPECT_EQ(s.overrides.swidth, 200.0);
             EXPECT_EQ(s.overrides.colourMode, ColourMode::basic);
             EXPECT_EQ(s.seed, 3u);
             EXPECT_FALSE(s.run);
         }},
        {"shapes=single&motion=stationary&speed=slow&style=regular&seconds=7.5",
         [](const WebPageSettings& s) {
             EXPECT_EQ(s.overrides.mpattern, 0.0);
             EXPECT_EQ(s.overrides.smode2, 1.0);
             EXPECT_EQ(s.overrides.nwait4, 1.0);
             EXPECT_EQ(s.overrides.complexy, 1.0);
             EXPECT_EQ(s.overrides.timebl, 8);  // made whole, halves to even
         }},
        // Out of range values are brought into it, as the options do.
        {"size=1000&detail=0.5&complexity=30&smoothness=-2",
         [](const WebPageSettings& s) {
             EXPECT_EQ(s.overrides.swidth, 400.0);
             EXPECT_EQ(s.overrides.detailf, 1.0);
             EXPECT_EQ(s.overrides.complexy4, 25.0);
             EXPECT_EQ(s.overrides.sharpf, 1.0);
         }},
        // Flags: "1" or no value is on, "0" off.
        {"random-size=1&random-detail&random-complexity=0&no-random-smoothness=1",
         [](const WebPageSettings& s) {
             EXPECT_EQ(s.overrides.sizeran, 1.0);
             EXPECT_EQ(s.overrides.detran, 1.0);
             EXPECT_EQ(s.overrides.compran, 0.0);
             EXPECT_EQ(s.overrides.smoothran, 0.0);
         }},
        // Percent-decoded; a palette entry may carry its '#'.
        {"palette=%23FF0000%2C00ff00,0000fF&run=1&seed=18446744073709551615",
         [](const WebPageSettings& s) {
             EXPECT_EQ(s.palette, (std::vector<Colour>{packColour(255, 0, 0), packColour(0, 255, 0),
                                                       packColour(0, 0, 255)}));
             EXPECT_TRUE(s.run);
             EXPECT_EQ(s.seed, 18446744073709551615u);
         }},
        {"", [](const WebPageSettings& s) {
             EXPECT_FALSE(s.overrides.swidth || s.overrides.mpattern || s.overrides.colourMode);
             EXPECT_TRUE(s.palette.empty());
             EXPECT_FALSE(s.seed);
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.query);
        const WebPageRead read = readWebPageQuery(c.query);
        EXPECT_TRUE(read.errors.empty()) << read.errors.front();
        c.check(read.settings);
    }
}

TEST(WebPageQuery, NamesABadValueAndKeepsTheRest) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"size=abc", "size needs a number, not: abc"},
        {"size=", "size needs a number, not: "},
        {"shapes=round", "shapes takes single|pattern, not: round"},
        {"colours=plaid", "colours takes basic|true|user|random, not: plaid"},
        {"random-size=2", "random-size takes 1 or 0, not: 2"},
        {"seed=-1", "seed needs a whole number from 0 to 18446744073709551615, not: -1"},
        {"seed=18446744073709551616", "seed needs a whole number from 0 to 18446744073709551615, not: 18446744073709551616"},
        {"run=yes", "run takes 1 or 0, not: yes"},
        {"palette=ff0000,00ff0", "palette takes colours as rrggbb, separated by commas, not: 00ff0"},
        {"palette=", "palette takes colours as rrggbb, separated by commas, not: "},
        {"colour=basic", "unknown setting: colour"},
    };
    for (const auto& [bad, message] : cases) {
        SCOPED_TRACE(bad);
        const WebPageRead read = readWebPageQuery(std::string("shapes=single&") + bad + "&seconds=4");
        ASSERT_EQ(read.errors.size(), 1u);
        EXPECT_EQ(read.errors[0], message);
        // The good ones around it still count.
        EXPECT_EQ(read.settings.overrides.mpattern, 0.0);
        EXPECT_EQ(read.settings.overrides.timebl, 4);
    }

    std::string many = "palette=";
    for (int i = 0; i < 65; ++i) many += i ? ",000000" : "000000";
    const WebPageRead tooMany = readWebPageQuery(many);
    ASSERT_EQ(tooMany.errors.size(), 1u);
    EXPECT_EQ(tooMany.errors[0], "palette holds at most 64 colours, not 65");
    EXPECT_TRUE(tooMany.settings.palette.empty());
}

// The page has no settings file: its settings over the display's defaults
// must be what the display reads from a file holding the same values, the
// random size drawn the same way, so that the page and `plorvane --render`
// draw the same picture.
TEST(WebPageQuery, MeansWhatTheSameSettingsFileMeans) {
    struct FileCase {
        const char* query;
        std::function<void(SettingsFields&, PaletteSlots&)> edit;
    };
    const std::vector<FileCase> cases = {
        {"", [](SettingsFields&, PaletteSlots&) {}},
        {"shapes=single&size=150&colours=basic&seconds=7&style=regular",
         [](SettingsFields& f, PaletteSlots&) {
             f.mpattern = 0, f.swidth = 150, f.tcolor = 0, f.tcolor2 = 0, f.timebl = 7, f.complexy = 1;
         }},
        {"palette=ff0000,00ff00,0000ff",
         [](SettingsFields& f, PaletteSlots& p) {
             f.numcolors = 3;
             p[1] = 255, p[2] = 65280, p[3] = 16711680;
         }},
        // A palette stays in its slots whatever the colour mode.
        {"colours=true&palette=102030",
         [](SettingsFields& f, PaletteSlots& p) {
             f.tcolor = 1, f.tcolor2 = 0, f.upalette = 0, f.numcolors = 1;
             p[1] = 0x302010;
         }},
        {"colours=random&random-size=1&random-detail=1&motion=stationary&speed=slow",
         [](SettingsFields& f, PaletteSlots&) {
             f.tcolor = 1, f.tcolor2 = 1, f.upalette = 1, f.sizeran = 1, f.detran = 1, f.smode2 = 1, f.nwait4 = 1;
         }},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.query);
        TempDir dir;
        SettingsFields fields = displayDefaults();
        PaletteSlots palette{};
        c.edit(fields, palette);
        writeFile(dir / "Plorvane.settings", settingsFileText(fields, palette));
        SeededRandom fileRandom(11);
        const DisplaySettings fromFile = readDisplaySettings(dir / "Plorvane.settings", fileRandom);

        const WebPageRead read = readWebPageQuery(c.query);
        ASSERT_TRUE(read.errors.empty());
        SeededRandom pageRandom(11);
        const DisplaySettings fromPage = webPageDisplaySettings(read.settings, pageRandom);
        EXPECT_EQ(fromPage.fields, fromFile.fields);
        EXPECT_EQ(fromPage.palcolors, fromFile.palcolors);
        // Both drew as many random numbers.
        EXPECT_EQ(pageRandom.nextBits(), fileRandom.nextBits());
    }
}

}  // namespace
}  // namespace plorvane
