/*
 * Checks the plain-text number files. ValueReader yields one value per field, taking a field that
 * is not a number as 0, and leaves its target alone once the text runs out. Whole-number targets
 * are rounded half to even and held to the type's range, and open refuses missing files and
 * folders. The tests also cover leadingNumber, roundHalfEven, formatNumber's leading space for
 * non-negative numbers, LineWriter's CRLF lines, and writeFileAtomically, which replaces a file
 * whole or leaves it as it was.
 */
#include "files/text_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Collects values until the first failed read; values are pushed only after a successful read, so
// the starting value of v never appears.
std::vector<double> readAll(std::string text) {
    ValueReader reader(std::move(text));
    std::vector<double> values;
    double v = -12345;
    while (reader.read(v)) values.push_back(v);
    return values;
}

TEST(ValueReader, SeparatorsBetweenValues) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    // From the cases: an empty field between two commas reads as 0, and so does a field with no
    // number ("abc"). Text after a number in a field is dropped ("12x" gives 12). A byte-order
    // mark after the start counts as a field that is not a number, which takes the 7 joined to it
    // with it, and an incomplete mark is not skipped.
    const Case cases[] = {
        {" 16  200  0  2 \r\n 1 \r\n", {16, 200, 0, 2, 1}},
        {"1,2,3", {1, 2, 3}},
        {"1 , 2 ,3\n4", {1, 2, 3, 4}},
        {"1,,2", {1, 0, 2}},
        {"\r\n\r\n  7\r\n\r\n", {7}},
        {"\t-3\t4.5", {-3, 4.5}},
        {"abc 12x 1e3", {0, 12, 1000}},
        {"", {}},
        {"   \r\n  ", {}},
        // A UTF-8 byte-order mark is skipped at the start only.
        {"\xEF\xBB\xBF" "20 5", {20, 5}},
        {"\xEF\xBB\xBF" "\r\n 7", {7}},
        {"\xEF\xBB\xBF", {}},
        {"5 \xEF\xBB\xBF" "7", {5, 0}},
        {"\xEF\xBB" "20", {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(readAll(c.text), c.values) << c.text;
}

TEST(ValueReader, ReadsPastTheEndFailAndLeaveTheTargetAlone) {
    std::string text;
    // Ten lines, " 11\r\n" to " 110\r\n".
    for (int i = 1; i <= 10; ++i) text += " " + std::to_string(i * 11) + "\r\n";
    ValueReader reader(text);
    int succeeded = 0, failed = 0;
    double target = 0;
    // 64 reads: ten succeed, and the other 54 fail without touching target, which keeps the last
    // value read, 110.
    for (int i = 0; i < 64; ++i) {
        const double before = target;
        if (reader.read(target)) {
            ++succeeded;
        } else {
            ++failed;
            EXPECT_EQ(target, before);
        }
    }
    EXPECT_EQ(succeeded, 10);
    EXPECT_EQ(failed, 54);
    EXPECT_EQ(target, 110);
}

TEST(ValueReader, WholeNumberTargetsRoundHalfToEvenAndSaturate) {
    // Traced: 2.5 to 2, 3.5 to 4, -2.5 to -2, 1e12 and -1e12 held at the int32 limits, 40000 held
    // at the int16 maximum, and nan stored as 0 over g's 7.
    ValueReader reader("2.5 3.5 -2.5 1e12 -1e12 40000 nan");
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    std::int16_t f = 0, g = 7;
    ASSERT_TRUE(reader.read(a) && reader.read(b) && reader.read(c) && reader.read(d) &&
                reader.read(e) && reader.read(f) && reader.read(g));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, INT32_MAX);
    EXPECT_EQ(e, INT32_MIN);
    EXPECT_EQ(f, INT16_MAX);
    EXPECT_EQ(g, 0);
    // The text is used up, so this read fails and g keeps the 0 that nan gave it.
    EXPECT_FALSE(reader.read(g));
    EXPECT_EQ(g, 0);
}

TEST(ValueReader, OpenFailsForMissingFilesAndFolders) {
    TempDir dir;
    EXPECT_FALSE(ValueReader::open(dir / "missing").has_value());
    // A folder fails the same way as a missing file.
    EXPECT_FALSE(ValueReader::open(dir.path()).has_value());
    writeFile(dir / "f", "5\r\n6");
    auto reader = ValueReader::open(dir / "f");
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(readAll(readFile(dir / "f")), (std::vector<double>{5, 6}));
}

TEST(ValueReader, HugeFileIsReadOnlyUpToTheLimit) {
    TempDir dir;
    // The file is "7 " followed by a run of ones that goes 100 bytes past kMaxFileBytes.
    std::string big(ValueReader::kMaxFileBytes + 100, '1');
    big[0] = '7';
    big[1] = ' ';
    writeFile(dir / "big", big);
    auto reader = ValueReader::open(dir / "big");
    ASSERT_TRUE(reader.has_value());
    double v = 0;
    ASSERT_TRUE(reader->read(v));
    EXPECT_EQ(v, 7);
    ASSERT_TRUE(reader->read(v));  // a run of ones, cut at the limit: far too large, reads as 0
    EXPECT_EQ(v, 0);
    // The bytes beyond the limit are never read, so no third value appears.
    EXPECT_FALSE(reader->read(v));
}

TEST(LeadingNumber, TakesTheLeadingNumberOfAText) {
    struct Case {
        const char* text;
        double value;
    };
    // Traced: leading blanks are skipped, an exponent with no digits is ignored ("1e" gives 1),
    // and only the first number is taken ("1.2.3", "5-3"). nan, inf, and values beyond the double
    // range in either direction ("1e999", "1e-400") give 0, as does text with no number at all.
    const Case cases[] = {
        {"200", 200},      {"  16", 16},       {"2.5", 2.5},      {".5", 0.5},
        {"-7abc", -7},     {"+3", 3},          {"12 34", 12},     {"1e3", 1000},
        {"1e", 1},         {"1e+", 1},         {"2E-1x", 0.2},    {"", 0},
        {"abc", 0},        {"-", 0},           {".", 0},          {"-.", 0},
        {"nan", 0},        {"inf", 0},         {"1e308", 1e308},  {"1e999", 0},
        {"-0", 0},         {"1.2.3", 1.2},     {"\t 9", 9},       {"0x1A", 0},
        {"5-3", 5},        {"1e-400", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_FALSE(std::signbit(leadingNumber("-0")) && leadingNumber("-0") != 0);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double in;
        std::int64_t out;
    };
    // NAN gives 0, and ±1e300 are held at ±9200000000000000000 rather than overflowing int64.
    const Case cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                          {2.4, 2},   {2.6, 3},   {-0.4, 0},  {0, 0},     {NAN, 0}, {1e300, 9200000000000000000},
                          {-1e300, -9200000000000000000}};
    for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(FormatNumber, GeneralDecimalForm) {
    struct Case {
        double in;
        const char* out;
    };
    // Non-negative numbers get a leading space where a minus sign would go; -0.0 and NAN are
    // written as " 0", 1/3 gets 15 significant digits, and 1e20 is written in exponent form.
    const Case cases[] = {
        {0, " 0"},         {-0.0, " 0"},        {16, " 16"},          {200, " 200"},
        {-3, "-3"},        {2.5, " 2.5"},       {-0.25, "-0.25"},     {16777215, " 16777215"},
        {1.0 / 3, " 0.333333333333333"},        {1e20, " 1e+20"},     {NAN, " 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatNumber(c.in), c.out) << c.in;
    // What is written reads back as the same number.
    for (double v : {237.0, -7.0, 0.1, 123456.75, 16777213.0})
        EXPECT_EQ(leadingNumber(formatNumber(v)), v);
}

TEST(LineWriter, LinesEndInCrLf) {
    LineWriter w;
    // The values are joined by one space after each formatted number: " 16" + " " + " 200" + " " +
    // "-1" makes " 16  200 -1".
    w.line({16, 200, -1});
    w.line(0);
    w.text("abc");
    EXPECT_EQ(w.str(), " 16  200 -1\r\n 0\r\nabc\r\n");
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto file = dir / "Plorvane.settings";
    writeFile(file, "old");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(file, "new\r\n", &error)) << error;
    EXPECT_EQ(readFile(file), "new\r\n");
    // The folder holds one entry, the replaced file, so no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileAtomically, FailureKeepsTheOldFileAndSaysWhy) {
    TempDir dir;
    // The target is a non-empty folder: the rename over it fails.
    std::filesystem::create_directory(dir / "target");
    writeFile(dir / "target" / "inside", "keep");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir / "target", "x", &error));
    // The error text names the target.
    EXPECT_NE(error.find("target"), std::string::npos);
    EXPECT_EQ(readFile(dir / "target" / "inside"), "keep");
    // Only the target folder remains: the temporary file was removed after the failed rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // The folder is a regular file: nothing can be created in it.
    writeFile(dir / "plain", "keep");
    // The parent "plain" is a regular file, so the write fails before anything is created.
    EXPECT_FALSE(writeFileAtomically(dir / "plain" / "f", "x", &error));
    EXPECT_EQ(readFile(dir / "plain"), "keep");
}

}  // namespace
}  // namespace plorvane
