#include "files/decimal_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace plorvane {
namespace {

// Reads `text` both ways; the two agree on the value, the end and the error.
void expectSameRead(const std::string& text) {
    double library = -1, ours = -1;
    const DecimalRead a = readDecimal(text.data(), text.data() + text.size(), library);
    const DecimalRead b = portable::readDecimal(text.data(), text.data() + text.size(), ours);
    EXPECT_EQ(a.end - text.data(), b.end - text.data()) << text;
    EXPECT_EQ(a.error, b.error) << text;
    if (a.error == std::errc{} && !std::isnan(library)) {
        EXPECT_EQ(library, ours) << text;
        EXPECT_EQ(std::signbit(library), std::signbit(ours)) << text;
    }
}

std::string written(char* (*write)(char*, char*, double, int), double v, int precision) {
    char buf[64];
    const char* end = write(buf, buf + sizeof buf, v, precision);
    return end ? std::string(static_cast<const char*>(buf), end) : "(none)";
}

TEST(DecimalNumber, ThePortableFormsReadAndWriteAsTheLibraryDoes) {
    // What the settings file and the options hold, and the edges of the
    // grammar: a sign, a point with no digits on one side, an exponent with
    // no digits (not read), text after the number, no number at all.
    const char* texts[] = {"200",   "200.5",  "0.25",  "-3",      "1e3",     "1.5E-2", "12.",   ".5",
                           "5e",    "5e+",    "7.5x",  "2,5",     "",        "-",      ".",     "+1",
                           "abc",   "0",      "-0",    "00012",   "3.14159265358979323846",
                           "1e400", "-1e400", "1e-400", "inf",    "-Infinity", "nan",   "123456789012345678"};
    for (const char* t : texts) expectSameRead(t);
    for (int precision : {15, 6, 1}) {
        for (double v : {200.0, 0.25, 12.5, 1e-7, 123456789012345.0, 1234567890123456.0, 1e21, 2.0 / 3.0, 0.1,
                         -4.75, 0.0}) {
            EXPECT_EQ(written(writeDecimal, v, precision), written(portable::writeDecimal, v, precision))
                << v << " at " << precision;
        }
    }
    // Random values of up to 15 significant digits, as the files hold them:
    // written and read back, both ways alike.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        const double v = wide(random) * std::pow(10.0, static_cast<int>(random() % 9) - 4);
        const std::string library = written(writeDecimal, v, 15);
        ASSERT_EQ(library, written(portable::writeDecimal, v, 15)) << v;
        expectSameRead(library);
    }
    // Too small for the buffer: nothing written either way.
    char tiny[3];
    EXPECT_EQ(writeDecimal(tiny, tiny + 3, 12345.0, 15), nullptr);
    EXPECT_EQ(portable::writeDecimal(tiny, tiny + 3, 12345.0, 15), nullptr);
}

TEST(DecimalNumber, AFullStopWhateverTheLocale) {
    // A locale whose decimal point is a comma, where the machine has one.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if ((comma = std::setlocale(LC_NUMERIC, name))) break;
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma here";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    double v = 0;
    const std::string text = "2.5";
    EXPECT_EQ(portable::readDecimal(text.data(), text.data() + 3, v).end, text.data() + 3);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(written(portable::writeDecimal, 2.5, 15), "2.5");
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace plorvane
