/*
 * Tests the `--render` command end to end. Each test points PLORVANE_HOME at a fresh folder, may
 * write a settings file there, and calls renderCommand through render(). It then decodes the PNG
 * or BMP that was written and checks its size, pixels and mirror symmetry, or checks the exit code
 * and stderr. A refused run must exit with 2, print exactly one line and leave no file behind.
 */
#include "startup/render_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "generator/generator_test_support.h"
#include "image_decoding.h"
#include "support/environment.h"

namespace plorvane {
namespace {

using testing_support::hasSquareSymmetry;

std::string readAll(const std::filesystem::path& path) {
    // Binary mode keeps the image bytes unchanged, so two files can be compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A data folder with a settings file whose line 1 holds the given fields
// (detailf swidth complexy2 complexy tcolor nsides sharpf centerf mpattern
// nwait4 ntimes complexy4 smode2 timebl sizeran detran compran smoothran
// ndarg tcolor2 upalette numcolors hboss) and a palette of three colours.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so no two tests share a settings file or
        // output.
        home = testing_support::freshFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        plorvane::testing::setVariable("PLORVANE_HOME", home.string().c_str());
    }
    void TearDown() override {
        // The variable is unset before the folder is removed, so a later test never sees a home
        // that no longer exists.
        plorvane::testing::unsetVariable("PLORVANE_HOME");
        std::filesystem::remove_all(home);
    }
    void writeSettings(const std::string& line1) {
        std::string text = line1 + "\r\n255\r\n65280\r\n16711680\r\n";
        for (int i = 4; i <= 64; ++i) text += "0\r\n";
        text += "3\r\n";
        std::ofstream(home / "Plorvane.settings", std::ios::binary) << text;
    }
    int render(std::vector<std::string> args) {
        // renderCommand takes the whole argument list, mode switch included, so "--render" is put
        // first.
        args.insert(args.begin(), "--render");
        return renderCommand(args);
    }

    std::filesystem::path home;
};

TEST_F(RenderCommand, UsageErrorsWriteNothingAndExitWith2) {
    const std::string file = (home / "out.png").string();
    // The cases cover a missing path, a non-image extension, a size of 0 or over 16384 in either
    // dimension, malformed or missing values for --size and --seed, an unrecognised option, and a
    // parent folder that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--size", "10x10"},
        {(home / "out.txt").string()},
        {file, "--size", "0x0"},
        {file, "--size", "16385x100"},
        {file, "--size", "100x16385"},
        {file, "--size", "100"},
        {file, "--size", "axb"},
        {file, "--size", "-5x10"},
        {file, "--size"},
        {file, "--seed"},
        {file, "--seed", "-1"},
        {file, "--seed", "12ab"},
        {file, "--colour", "red"},
        {(home / "missing" / "out.png").string(), "--size", "64x48"},
        {(home / "missing" / "out.bmp").string(), "--size", "64x48"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(render(args), 2) << joined;
        const std::string err = ::testing::internal::GetCapturedStderr();
        // A count of one means a single one-line message, not silence or a usage dump.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(std::filesystem::exists(home / "out.png"));
        EXPECT_FALSE(std::filesystem::exists(home / "out.txt"));
    }
}

TEST_F(RenderCommand, FileNameIsTakenAsUtf8) {
    // "Bild-ä-中.bmp": the arguments are UTF-8 on every system.
    const std::filesystem::path file = home / std::u8string(u8"Bild-\u00e4-\u4e2d.bmp");
    // The u8string's bytes are copied char by char, so the argument carries raw UTF-8 whatever the
    // narrow encoding is.
    const std::u8string utf8 = file.u8string();
    ASSERT_EQ(render({std::string(utf8.begin(), utf8.end()), "--size", "32x24", "--seed", "1"}), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(RenderCommand, WithoutSettingsItRendersTheDefaultPatternReproducibly) {
    // The same seed and size must give byte-identical PNGs. The BMP of the same run must decode to
    // the same pixels.
    ASSERT_EQ(render({(home / "a.png").string(), "--size", "800x600", "--seed", "5"}), 0);
    ASSERT_EQ(render({(home / "b.png").string(), "--size", "800x600", "--seed", "5"}), 0);
    ASSERT_EQ(render({(home / "c.bmp").string(), "--size", "800x600", "--seed", "5"}), 0);
    const std::string a = readAll(home / "a.png");
    EXPECT_EQ(a, readAll(home / "b.png"));
    const auto png = testing_support::decodePng(a);
    const auto bmp = testing_support::decodeBmp(readAll(home / "c.bmp"));
    ASSERT_TRUE(png && bmp);
    EXPECT_EQ(png->pixels(), bmp->pixels());
    EXPECT_EQ(png->width(), 800);
    // Default size 200: tiles at 1, 202, 403, 604 with border lines between.
    EXPECT_EQ(png->pixelAt(0, 300), kBorder);
    EXPECT_EQ(png->pixelAt(201, 300), kBorder);
    // The first tile starts at 1 and is 200 wide, so it is checked around (100, 100). The next
    // tile starts at 202, so it is checked around (301, 301).
    EXPECT_TRUE(hasSquareSymmetry(*png, 100, 100, 99));
    EXPECT_TRUE(hasSquareSymmetry(*png, 201 + 100, 201 + 100, 99));
}

TEST_F(RenderCommand, AnimatedSingleShapeIsShownAsTheSpriteAtItsStart) {
    // The ninth field (mpattern) is 0 and the thirteenth (smode2) is 0, which gives the single,
    // animated shape this test names.
    writeSettings("20 200 0 2 1 4 3 1 0 0 0 1 0 10 0 0 0 0 0 1 0 3 3");
    ASSERT_EQ(render({(home / "s.png").string(), "--size", "800x600", "--seed", "9"}), 0);
    const auto png = testing_support::decodePng(readAll(home / "s.png"));
    ASSERT_TRUE(png);
    // The sprite measures 202 x 202 and starts at (400 - 100, 300 - 100); its
    // outer frame of one pixel is the picture box's black background.
    EXPECT_EQ(png->pixelAt(299, 250), kBorder);
    EXPECT_EQ(png->pixelAt(300, 250), kBlack);
    EXPECT_EQ(png->pixelAt(501, 250), kBlack);
    EXPECT_EQ(png->pixelAt(502, 250), kBorder);
    EXPECT_EQ(png->pixelAt(400, 200), kBlack);
    EXPECT_EQ(png->pixelAt(400, 401), kBlack);
    EXPECT_TRUE(hasSquareSymmetry(*png, 400, 300, 99));
    // The palette's first colour paints the largest region class.
    EXPECT_GT(testing_support::countColour(*png, 255), 0);
}

TEST_F(RenderCommand, StationaryShapeStaysOnItsBorderColouredField) {
    // Unlike the animated case, smode2 is 1 and both colour fields (tcolor, tcolor2) are 0, which
    // is the stationary, basic-colour setup in the test's name.
    writeSettings("20 170 0 2 0 4 2 1 0 0 0 1 1 10 0 0 0 0 0 0 0 3 3");
    ASSERT_EQ(render({(home / "s.bmp").string(), "--size", "1920x1080", "--seed", "3"}), 0);
    const auto bmp = testing_support::decodeBmp(readAll(home / "s.bmp"));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width(), 1920);
    EXPECT_TRUE(hasSquareSymmetry(*bmp, 960, 540, 90));
    EXPECT_EQ(bmp->pixelAt(5, 5), kBorder);
    EXPECT_EQ(bmp->pixelAt(1900, 1000), kBorder);
    // Basic colours only: no black, light grey or white anywhere.
    EXPECT_EQ(testing_support::countColour(*bmp, kBlack), 0);
    EXPECT_EQ(testing_support::countColour(*bmp, kLightGrey), 0);
}

TEST_F(RenderCommand, HardestDialogSettingsStillGiveAColouredShape) {
    // Size 400, detail 25, complexity 1, smoothness 2, "Shapes Fancy", single
    // and stationary: seed 5 used to come out all border colour.
    writeSettings("25 400 0 2 1 4 2 1 0 0 0 1 1 10 0 0 0 0 0 1 0 3 3");
    ASSERT_EQ(render({(home / "h.png").string(), "--size", "1920x1080", "--seed", "5"}), 0);
    const auto png = testing_support::decodePng(readAll(home / "h.png"));
    ASSERT_TRUE(png);
    // A radius of 203 covers a 400-wide shape centred on the 1920 x 1080 picture.
    EXPECT_TRUE(hasSquareSymmetry(*png, 960, 540, 203));
    std::set<Colour> colours(png->pixels().begin(), png->pixels().end());
    EXPECT_GE(colours.size(), 3u);
    int coloured = 0;
    // The centre pixel and its four neighbours: at least one of them must differ from the border
    // colour.
    for (const auto& [x, y] : {std::pair{960, 540}, {961, 540}, {959, 540}, {960, 541}, {960, 539}}) {
        coloured += png->pixelAt(x, y) != kBorder ? 1 : 0;
    }
    EXPECT_GT(coloured, 0);
}

TEST_F(RenderCommand, ModeThatDrawsNothingIsReportedAndWritesNoFile) {
    // Each value goes into the ninth field (mpattern). The negative, fractional and out-of-range
    // values must all be refused like 2.
    for (const std::string mode : {"2", "-1", "0.5", "7"}) {
        SCOPED_TRACE("pattern mode " + mode);
        writeSettings("20 200 0 2 1 4 2 1 " + mode + " 0 0 1 1 10 0 0 0 0 0 1 0 3 3");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(render({(home / "m.png").string(), "--size", "64x48", "--seed", "1"}), 2);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("pattern mode " + mode + " draws nothing"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(home / "m.png"));
    }
}

TEST_F(RenderCommand, DefaultSizeIsFullHd) {
    // With no --size given, the picture must come out 1920 x 1080.
    ASSERT_EQ(render({(home / "d.png").string(), "--seed", "1"}), 0);
    const auto png = testing_support::decodePng(readAll(home / "d.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 1920);
    EXPECT_EQ(png->height(), 1080);
}

}  // namespace
}  // namespace plorvane
