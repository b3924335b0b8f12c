#include "platform/screen_density.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/controls.h"

namespace plorvane {
namespace {

TEST(ScreenDensity, XftDpiIsReadFromTheServersResources) {
    const struct {
        std::string resources;
        std::optional<int> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120", 120},               // no line end, a blank for the tab
        {"Xft.dpi:\t96.6\n", 97},            // rounded
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},  // the last one counts
        {"", std::nullopt},
        {"Xft.antialias:\t1\n", std::nullopt},
        {"Xft.dpix:\t192\n*dpi:\t192\n", std::nullopt},  // other names
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t192dpi\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(xftDpi(c.resources), c.dpi) << c.resources;
}

TEST(ScreenDensity, TheScreensSizeGivesItsDensityInQuarterSteps) {
    const struct {
        int pixels, millimetres;
        std::optional<int> dpi;
    } cases[] = {
        {1024, 271, 96},   // Xvfb's own guess, at 96
        {1024, 260, 96},   // 100 dpi: near enough to 96
        {1920, 527, 96},   // a 24-inch monitor, 92.5 dpi
        {2048, 271, 192},  // Xvfb -dpi 192
        {1536, 271, 144},
        {2560, 310, 216},  // a 14-inch laptop panel at 210 dpi
        {1024, 0, std::nullopt},
        {0, 271, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(screenSizeDpi(c.pixels, c.millimetres), c.dpi) << c.pixels << " " << c.millimetres;
}

TEST(ScreenDensity, TheUsersSettingComesBeforeTheScreensAndBothAreKeptInRange) {
    EXPECT_EQ(dialogDpi(192, 96), 192);
    EXPECT_EQ(dialogDpi(std::nullopt, 144), 144);
    EXPECT_EQ(dialogDpi(std::nullopt, std::nullopt), kStandardDpi);
    EXPECT_EQ(dialogDpi(5, 96), kSmallestDpi);
    EXPECT_EQ(dialogDpi(std::nullopt, 5000), kLargestDpi);
}

}  // namespace
}  // namespace plorvane
