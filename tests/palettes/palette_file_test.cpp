/*
 * Tests the palette file layer: writing a palette as 64 CR LF slot lines plus a count line,
 * reading such text back tolerantly, checking names typed by the user and names found in the
 * folder, listing palette files, and preparing the palette folder. Each test works in its own
 * TempDir, so every save, load and listing starts from an empty folder. Saves go through
 * savePalette with a folder and a typed name, and loads through loadPalette with a folder and a
 * listed file name. paletteFileText and readPaletteText check the text format without touching
 * disk, and readPaletteFile takes a full path. Slots are indexed 1 to 64; some tests also mark
 * index 0 and 65 to show nothing outside that range is touched.
 */
#include "palettes/palette_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/file_list.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using plorvane::testing::readFile;
using plorvane::testing::TempDir;
using plorvane::testing::writeFile;
namespace fs = std::filesystem;

// Puts the given values into slots 1, 2, 3 and so on, leaving slot 0 and every slot after the last
// value at zero; slotsOf({255}) gives slot 1 = 255 and slots 2 to 64 = 0.
PaletteSlots slotsOf(std::initializer_list<std::int32_t> values) {
    PaletteSlots slots{};
    std::size_t i = 1;
    for (std::int32_t v : values) slots[i++] = v;
    return slots;
}

// Every slot from 1 to kPaletteSlots gets a distinct non-zero value, 1000 * i + 7 (slot 1 = 1007,
// slot 64 = 64007), so a test can tell an overwritten or cleared slot from one left alone; slots
// outside that range stay zero.
PaletteSlots fullPalette() {
    PaletteSlots slots{};
    for (int i = 1; i <= kPaletteSlots; ++i) slots[static_cast<std::size_t>(i)] = 1000 * i + 7;
    return slots;
}

// Gives n lines holding 0, each ended by CR LF as in a palette file; for example, n = 61 fills the
// slots after three colours up to slot 64.
std::string zeroLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "0\r\n";
    return s;
}

// Each test gets its own TempDir through this fixture, so saves, loads and listings never see
// files from another test.
class PaletteFileTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path folder() const { return dir.path(); }
    // Lists everything in the temporary folder in the iterator's unspecified order; the tests
    // compare it only with one-name lists, where order cannot matter.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(PaletteFileTest, ThreeColoursSaveAsSixtyFiveLines) {
    // Three colours and the empty slot after them: the editor's count is 4.
    const PaletteSlots slots = slotsOf({255, 65280, 16711680});
    ASSERT_TRUE(savePalette(folder(), "sunset", slots, 4));
    // Three values plus 61 zero lines make the 64 slot lines, and the count follows as a 65th
    // line.
    EXPECT_EQ(readFile(dir / "sunset.palette"), "255\r\n65280\r\n16711680\r\n" + zeroLines(61) + "4\r\n");
}

TEST_F(PaletteFileTest, FullPaletteAndShadeCodes) {
    PaletteSlots slots = fullPalette();
    // Negative shade codes are written as plain signed numbers, just like colours.
    slots[5] = -3;
    slots[64] = -7;
    // paletteFileText builds the file content in memory, so the format is checked without any
    // folder.
    const std::string text = paletteFileText(slots, 64);
    std::string expected;
    for (int i = 1; i <= 64; ++i) {
        expected += i == 5 ? "-3" : i == 64 ? "-7" : std::to_string(1000 * i + 7);
        expected += "\r\n";
    }
    expected += "64\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(PaletteFileTest, CountIsWrittenAsAWholeNumber) {
    const PaletteSlots empty{};
    struct Case {
        double numcolors;
        const char* lastLine;
    };
    // Counts that are not whole round half to even (2.5 gives 2, 3.5 gives 4), a negative count is
    // written unchanged, and NaN becomes 0.
    const Case cases[] = {{4, "4"}, {2.5, "2"}, {3.5, "4"}, {-1, "-1"},
                          {std::numeric_limits<double>::quiet_NaN(), "0"}};
    for (const Case& c : cases) {
        const std::string text = paletteFileText(empty, c.numcolors);
        EXPECT_EQ(text, zeroLines(64) + c.lastLine + "\r\n") << c.numcolors;
    }
}

TEST_F(PaletteFileTest, SavingUnderAnExistingNameReplacesTheFile) {
    ASSERT_TRUE(savePalette(folder(), "sunset", fullPalette(), 64));
    ASSERT_TRUE(savePalette(folder(), "sunset", slotsOf({255}), 2));
    // The shorter second save must replace every line of the first, not just its beginning: slots
    // 2 to 64 of the full palette read back as zero.
    EXPECT_EQ(readFile(dir / "sunset.palette"), "255\r\n" + zeroLines(63) + "2\r\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"sunset.palette"});  // no temporary left behind
}

// Each case gives the typed field, the name checkPaletteName leaves and the problem it reports.
// Leading blanks are dropped, and the text is cut at the first full stop and at 19 characters
// counted as UTF-8 code points. The cut is made before the blanks go, so two blanks and 21 letters
// leave 17 letters. A forbidden character or device name still fills in the name, while the
// empty-name problems leave it empty.
TEST(PaletteName, NamingRule) {
    using P = PaletteNameProblem;
    const std::string e = "\xc3\xa9";  // é, two bytes
    // Twenty é take 40 bytes and nineteen take 38, so the 20-é field must be cut after its 19th
    // letter, not at a byte count.
    std::string elevenE, twentyE, nineteenE;
    for (int i = 0; i < 11; ++i) elevenE += e;
    for (int i = 0; i < 20; ++i) twentyE += e;
    for (int i = 0; i < 19; ++i) nineteenE += e;
    struct Case {
        std::string field;
        std::string name;  // what the rule leaves
        P problem;
    };
    const Case cases[] = {
        {"sunset", "sunset", P::None},
        {"  sunset", "sunset", P::None},
        {"sunset.palette", "sunset", P::None},
        {"name.with.dots", "name", P::None},
        {"sun  ", "sun  ", P::None},                                       // trailing blanks stay
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs", P::None},    // the field holds 19 characters
        {"  abcdefghijklmnopqrstu", "abcdefghijklmnopq", P::None},         // blanks count in the 19
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", P::None},                 // letters above ASCII are kept
        {elevenE, elevenE, P::None},                                       // 11 letters, 22 bytes: whole
        {twentyE, nineteenE, P::None},                                     // cut after the 19th letter
        {"abcdefghijklmnopqr" + e + "x", "abcdefghijklmnopqr" + e, P::None},  // the 19th is two bytes
        {"\xf0\x9f\x8c\x85 dawn", "\xf0\x9f\x8c\x85 dawn", P::None},           // four bytes, one character
        {"CONX", "CONX", P::None},
        {"COM10", "COM10", P::None},
        {"console", "console", P::None},
        {"", "", P::NothingTyped},
        {"    ", "", P::OnlyBlanks},
        {".palette", "", P::NothingBeforeFullStop},
        {"  .x", "", P::NothingBeforeFullStop},
        {"../evil", "", P::NothingBeforeFullStop},
        {"..", "", P::NothingBeforeFullStop},
        {".hidden", "", P::NothingBeforeFullStop},
        {"../../etc/passwd", "", P::NothingBeforeFullStop},
        {"a/b", "a/b", P::ForbiddenCharacter},
        {"x\\y", "x\\y", P::ForbiddenCharacter},
        {"/abs", "/abs", P::ForbiddenCharacter},
        {"D:x", "D:x", P::ForbiddenCharacter},    // a drive: the file would leave the folder on Windows
        {"ab:c", "ab:c", P::ForbiddenCharacter},  // a stream of the file "ab" on Windows
        {"a<b", "a<b", P::ForbiddenCharacter},
        {"a>b", "a>b", P::ForbiddenCharacter},
        {"say \"hi\"", "say \"hi\"", P::ForbiddenCharacter},
        {"a|b", "a|b", P::ForbiddenCharacter},
        {"why?", "why?", P::ForbiddenCharacter},
        {"all*", "all*", P::ForbiddenCharacter},
        {std::string("bell\x07"), std::string("bell\x07"), P::ForbiddenCharacter},
        {std::string("tab\there"), std::string("tab\there"), P::ForbiddenCharacter},
        {std::string("line\nbreak"), std::string("line\nbreak"), P::ForbiddenCharacter},
        {std::string("del\x7f"), std::string("del\x7f"), P::ForbiddenCharacter},
        {std::string("nul\0x", 5), std::string("nul\0x", 5), P::ForbiddenCharacter},
        {"bad\xff", "bad\xff", P::ForbiddenCharacter},          // not UTF-8
        {"half\xc3", "half\xc3", P::ForbiddenCharacter},         // a letter cut in two
        {"CON", "CON", P::DeviceName},
        {"con", "con", P::DeviceName},
        {"Nul.txt", "Nul", P::DeviceName},
        {"  aux", "aux", P::DeviceName},
        {"prn  ", "prn  ", P::DeviceName},
        {"COM1", "COM1", P::DeviceName},
        {"com9", "com9", P::DeviceName},
        {"LPT0", "LPT0", P::DeviceName},
        {"lpt\xc2\xb9", "lpt\xc2\xb9", P::DeviceName},  // LPT and a superscript one
        {"CONOUT$", "CONOUT$", P::DeviceName},
    };
    // paletteName must agree with checkPaletteName: it yields the name only when no problem is
    // reported, and nothing otherwise.
    for (const Case& c : cases) {
        const PaletteNameCheck check = checkPaletteName(c.field);
        EXPECT_EQ(check.name, c.name) << "field [" << c.field << "]";
        EXPECT_EQ(check.problem, c.problem) << "field [" << c.field << "]";
        EXPECT_EQ(paletteName(c.field), c.problem == P::None ? std::optional<std::string>(c.name) : std::nullopt)
            << "field [" << c.field << "]";
    }
}

// isSafePaletteName judges a file name already found in the folder, extension included. Unlike the
// typed-name rule, it accepts full stops inside the name, "..." and "-3". It still refuses empty
// names, "." and "..", path separators and control characters, and colons only on Windows.
TEST(PaletteName, SafeFileNames) {
    std::vector<std::string> refused = {"", ".", "..", "a/b", "x\\y", "/", std::string("c\x1f"),
                                        std::string("c\x7f"), "../x.palette"};
    std::vector<std::string> accepted = {"sunset", "a b", "x.palette", "...", "-3", "\xc3\xa9.palette"};
#ifdef _WIN32
    // A drive or a stream of another file.
    refused.insert(refused.end(), {"D:x.palette", "ab:c.palette"});
#else
    // A name listed in the folder, loaded as it is.
    accepted.insert(accepted.end(), {"ab:c.palette", "bad\xff.palette"});
#endif
    for (const std::string& name : refused) EXPECT_FALSE(isSafePaletteName(name)) << name;
    for (const std::string& name : accepted) EXPECT_TRUE(isSafePaletteName(name)) << name;
}

TEST_F(PaletteFileTest, RefusedNamesSaveNothing) {
    fs::create_directory(dir / "sub");
    // Covers each kind of refusal: nothing before a full stop, empty or blank fields, separators
    // into the subfolder, "." and "..", a control character, a colon, and device names in both
    // cases.
    for (const char* field : {".palette", "", "   ", "sub/x", "sub\\x", "..", ".", "ctl\x01", "sub:x", "CON", "nul"}) {
        EXPECT_FALSE(savePalette(folder(), field, fullPalette(), 64)) << field;
    }
    // Nothing may appear beside the subfolder or inside it, not even a temporary file from a
    // refused save.
    EXPECT_EQ(entries(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(PaletteFileTest, NoFolderNeverMeansTheCurrentOne) {
    // Without a data folder the palette folder is empty: a name alone would
    // be a file in whatever folder the program was started in.
    const fs::path before = fs::current_path();
    // With the temporary folder made current, a save or load that resolved the bare name against
    // the working directory would find or create files here.
    fs::current_path(dir.path());
    writeFile(dir / "sunset.palette", "255\r\n");
    PaletteSlots slots{};
    double numcolors = 0;
    std::string error;
    // An empty folder path must make both calls fail and the save must explain why in the error
    // text.
    const bool saved = savePalette(fs::path(), "other", fullPalette(), 64, &error);
    const bool loaded = loadPalette(fs::path(), "sunset.palette", slots, numcolors);
    // The working directory is put back before the checks, so later tests run from the directory
    // the process started in.
    fs::current_path(before);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(loaded);
    // Slot 1 stays 0 although the file holds 255, showing the load did not read sunset.palette
    // from the working directory.
    EXPECT_EQ(slots[1], 0);
    EXPECT_EQ(entries(), std::vector<std::string>{"sunset.palette"});
}

TEST_F(PaletteFileTest, TenLineFileFillsTheRestWithItsLastValue) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += std::to_string(100 + i) + "\r\n";
    // Ten lines and no count line: slots 11 to 64 repeat the tenth value, 110, and numcolors keeps
    // 7 because there is no 65th line.
    writeFile(dir / "short.palette", text);
    PaletteSlots slots = fullPalette();
    double numcolors = 7;
    ASSERT_TRUE(loadPalette(folder(), "short.palette", slots, numcolors));
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(slots[static_cast<std::size_t>(i)], 100 + i) << i;
    for (int i = 11; i <= 64; ++i) EXPECT_EQ(slots[static_cast<std::size_t>(i)], 110) << i;
    EXPECT_EQ(numcolors, 7);
}

TEST_F(PaletteFileTest, AByteOrderMarkIsNoPartOfTheFirstSlot) {
    // The three leading bytes are the UTF-8 byte order mark. After them, 255, -3 and 62 zero lines
    // make the 64 slots, and 3 is the count line.
    std::string text = "\xEF\xBB\xBF" "255\r\n-3\r\n";
    for (int i = 3; i <= 64; ++i) text += "0\r\n";
    text += "3\r\n";
    writeFile(dir / "marked.palette", text);
    PaletteSlots slots = fullPalette();
    double numcolors = 0;
    ASSERT_TRUE(loadPalette(folder(), "marked.palette", slots, numcolors));
    EXPECT_EQ(slots[1], 255);
    EXPECT_EQ(slots[2], -3);
    EXPECT_EQ(slots[3], 0);
    EXPECT_EQ(numcolors, 3);
}

TEST_F(PaletteFileTest, EmptyFileEmptiesEverySlotAndKeepsTheCount) {
    writeFile(dir / "empty.palette", "");
    PaletteSlots slots = fullPalette();
    double numcolors = 9;
    // With no lines there is no last value to repeat, so every slot becomes 0, and with no count
    // line numcolors stays 9.
    ASSERT_TRUE(loadPalette(folder(), "empty.palette", slots, numcolors));
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(slots[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(numcolors, 9);
}

TEST_F(PaletteFileTest, SixtyFourValuesKeepTheCountAndExtraLinesAreIgnored) {
    PaletteSlots slots{};
    double numcolors = 5;
    // A 65th line is needed before the count changes; exactly 64 values leave numcolors at 5.
    readPaletteText(zeroLines(64), slots, numcolors);
    EXPECT_EQ(numcolors, 5);
    // The 65th line, 12, becomes the count; the lines after it are ignored.
    readPaletteText(zeroLines(64) + "12\r\n99\r\n98\r\n", slots, numcolors);
    EXPECT_EQ(numcolors, 12);
}

TEST_F(PaletteFileTest, RoundTrip) {
    PaletteSlots saved = slotsOf({-3, 16777213, 2, -1, -7, 255, 65535});
    // The field "  mixed.palette" is saved as mixed.palette, with leading blanks dropped and the
    // text cut at the full stop; that is why the load asks for that file name.
    ASSERT_TRUE(savePalette(folder(), "  mixed.palette", saved, 8));
    PaletteSlots loaded = fullPalette();
    // Indices 0 and 65 lie outside the palette; marking them shows the load writes only slots 1 to
    // 64.
    loaded[0] = 42;
    loaded[65] = 43;
    double numcolors = 0;
    ASSERT_TRUE(loadPalette(folder(), "mixed.palette", loaded, numcolors));
    EXPECT_EQ(loaded[1], -3);
    EXPECT_EQ(numcolors, 8);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(loaded[static_cast<std::size_t>(i)], saved[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(loaded[0], 42);  // slots outside 1..64 are not touched
    EXPECT_EQ(loaded[65], 43);
}

// Only names ending in the exact lower-case .palette, not starting with a full stop, that are
// regular files or links to them are listed. They are sorted by byte value, which puts capitals
// before lower case and "a b" before "a." since a space sorts below a full stop. The two-byte é
// sorts last.
TEST_F(PaletteFileTest, ListsPaletteFilesInByteOrder) {
#ifdef _WIN32
    // Names that differ only in case are one file there, and Wine makes no
    // symbolic links: a capital C stands for the capital A.
    for (const char* name : {"b.palette", "a.palette", "C.palette", "\xc3\xa9.palette", "z.txt",
                             ".hidden.palette", ".palette", "x.palette.tmp", "x.PALETTE", "a b.palette"}) {
        // The name is read as UTF-8 through u8string, so é reaches the file system as that letter
        // and not as two bytes in the local code page.
        writeFile(dir.path() / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name))), "1\r\n");
    }
    fs::create_directory(dir / "folder.palette");
    const std::vector<std::string> expected = {"C.palette", "a b.palette", "a.palette", "b.palette",
                                               "\xc3\xa9.palette"};
#else
    for (const char* name : {"b.palette", "a.palette", "A.palette", "\xc3\xa9.palette", "z.txt",
                             ".hidden.palette", ".palette", "x.palette.tmp", "x.PALETTE", "a b.palette"}) {
        writeFile(dir / name, "1\r\n");
    }
    fs::create_directory(dir / "folder.palette");
    // link.palette points to a regular file and is listed, while dangling.palette points nowhere
    // and is left out.
    fs::create_symlink(dir / "a.palette", dir / "link.palette");
    fs::create_symlink(dir / "missing", dir / "dangling.palette");
    const std::vector<std::string> expected = {"A.palette", "a b.palette", "a.palette", "b.palette",
                                               "link.palette", "\xc3\xa9.palette"};
#endif
    EXPECT_EQ(listPaletteFiles(folder()), expected);
    // The display's file list shows the very same entries.
    FileList display;
    // FileList with kPalettePattern must filter and order entries the same way, so the display and
    // listPaletteFiles show the same names.
    display.setPattern(std::string(kPalettePattern));
    ASSERT_TRUE(display.setPath(folder()));
    EXPECT_EQ(display.entries(), expected);
    // A missing folder and a path that is a regular file both give an empty list rather than an
    // error.
    EXPECT_TRUE(listPaletteFiles(dir / "missing").empty());
    EXPECT_TRUE(listPaletteFiles(dir / "z.txt").empty());  // not a folder
}

TEST_F(PaletteFileTest, ValuesThatAreNotPlainIntegers) {
    struct Case {
        std::string text;
        std::int32_t slot1;
        std::int32_t slot2;
    };
    // Values that fit a double but not an int32 are clamped to its limits, so 4294967296 gives
    // 2147483647. Commas split a line into values, with blanks around each ignored, so "12abc,,7"
    // gives 12 and then 0 for the empty value.
    const Case cases[] = {
        {"1e308\r\n-1e308\r\n", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()},
        {"1e400\r\n5\r\n", 0, 5},            // too large for a double: no number
        {"nan\r\ninf\r\n", 0, 0},
        {"-0\r\n+7\r\n", 0, 7},
        {"2.5\r\n3.5\r\n", 2, 4},            // halves to even
        {"-2.5\r\n-3.7\r\n", -2, -4},
        {"4294967296\r\n16777216\r\n", std::numeric_limits<std::int32_t>::max(), 16777216},
        {"12abc,,7\r\n", 12, 0},             // leading number; an empty value between commas is 0
        {"  255  ,  -3\r\n", 255, -3},
        {std::string("\x00\xff\x80\x01 9", 6), 0, 9},
    };
    for (const Case& c : cases) {
        PaletteSlots slots{};
        double numcolors = 3;
        readPaletteText(c.text, slots, numcolors);
        EXPECT_EQ(slots[1], c.slot1) << c.text;
        EXPECT_EQ(slots[2], c.slot2) << c.text;
    }
}

TEST_F(PaletteFileTest, HugeLineAndBinaryFileReadWithoutHarm) {
    // A 10 MB line of digits is one value too large for a double.
    std::string text(10u << 20, '7');
    text += "\r\n5\r\n";
    writeFile(dir / "huge.palette", text);
    PaletteSlots slots{};
    double numcolors = 6;
    ASSERT_TRUE(loadPalette(folder(), "huge.palette", slots, numcolors));
    EXPECT_EQ(slots[1], 0);
    EXPECT_EQ(slots[2], 5);
    EXPECT_EQ(slots[64], 5);
    EXPECT_EQ(numcolors, 6);

    std::string binary;
    // Since 37 is odd, (i * 37 + 11) & 0xFF runs through all 256 byte values every 256 steps, so
    // the file holds every byte, NUL and control bytes included.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) & 0xFF);
    writeFile(dir / "binary.palette", binary);
    numcolors = 6;
    EXPECT_TRUE(loadPalette(folder(), "binary.palette", slots, numcolors));
    // Any content that opens still loads, and index 65 stays as it was.
    EXPECT_EQ(slots[65], 0);
}

TEST_F(PaletteFileTest, FilesThatCannotBeOpenedChangeNothing) {
    fs::create_directory(dir / "folder.palette");
    writeFile(dir / "plain", "x");
    std::vector<fs::path> unreadable = {dir / "folder.palette", dir / "missing.palette",
                                        dir / "plain" / "under-a-file.palette"};
#ifndef _WIN32  // (no FIFOs in the Windows file system)
    // The FIFO has no writer, and a plain blocking open for reading would wait for one, so this
    // also shows the read refuses such a file instead of hanging.
    ASSERT_EQ(::mkfifo((dir / "pipe.palette").c_str(), 0600), 0);
    unreadable.push_back(dir / "pipe.palette");
#endif
    const PaletteSlots before = fullPalette();
    for (const fs::path& file : unreadable) {
        PaletteSlots slots = before;
        double numcolors = 11;
        // A failed read must leave the slots and the count exactly as they were, not partly
        // filled.
        EXPECT_FALSE(readPaletteFile(file, slots, numcolors)) << file;
        EXPECT_EQ(slots, before);
        EXPECT_EQ(numcolors, 11);
    }
    // A load names a file inside the folder, never a path.
    writeFile(dir / "outside.palette", "5\r\n");
    fs::create_directory(dir / "pal");
    PaletteSlots slots = before;
    double numcolors = 11;
    // The load fails and the slots stay as they were, even though ../outside.palette exists and
    // holds a readable line.
    EXPECT_FALSE(loadPalette(dir / "pal", "../outside.palette", slots, numcolors));
    EXPECT_EQ(slots, before);
}

TEST_F(PaletteFileTest, FailedSaveKeepsTheOldFile) {
    // The target is a folder: the save fails and the folder stays.
    fs::create_directory(dir / "taken.palette");
    std::string error;
    // Saving onto a folder must fail with a message, and the folder must still be there
    // afterwards.
    EXPECT_FALSE(savePalette(folder(), "taken", fullPalette(), 64, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir / "taken.palette"));
    // The palette folder is missing.
    EXPECT_FALSE(savePalette(dir / "missing", "sunset", fullPalette(), 64));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(PaletteFileTest, WriteThatRunsOutOfRoomKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of written files";
#else
    // Permission bits do not stop root, a file size limit does: the child
    // process may write no more than 100 bytes to any file.
    const std::string old = "255\r\n" + zeroLines(63) + "2\r\n";
    writeFile(dir / "sunset.palette", old);
    // The limit is set in a forked child so the test process keeps its own. The old 197-byte file
    // was written before the fork, and the full palette needs 443 bytes, well past the 100-byte
    // limit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // child, so savePalette sees the failure and returns false.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves through _exit, so its copy of the test never unwinds and the fixture's
        // destructors and gtest's exit handling stay with the parent; exit code 0 means the save
        // failed as wanted.
        const bool saved = savePalette(dir.path(), "sunset", fullPalette(), 64);
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have failed";
    // The old content must survive whole, and no temporary file may remain after the failed write.
    EXPECT_EQ(readFile(dir / "sunset.palette"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"sunset.palette"});
#endif
}

TEST(PaletteFolder, CreatedWithTheDataFolder) {
    TempDir dir;
    // The data root lies two levels below the temporary folder and does not exist yet, so
    // preparePaletteFolder must create both it and the palette folder.
    const DataFolder data(dir / "home" / "plorvane");
    ASSERT_TRUE(preparePaletteFolder(data));
    EXPECT_TRUE(fs::is_directory(data.paletteFolder()));
#ifndef _WIN32  // (on Windows a folder takes its parent's access rules)
    struct stat st {};
    ASSERT_EQ(::stat(data.paletteFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Both the palette folder and the data root get owner-only 0700 permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(data.root().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
    // A second call on folders that already exist also succeeds.
    EXPECT_TRUE(preparePaletteFolder(data));  // already there
    EXPECT_TRUE(listPaletteFiles(data.paletteFolder()).empty());
    ASSERT_TRUE(savePalette(data.paletteFolder(), "sunset", slotsOf({255}), 2));
    EXPECT_EQ(listPaletteFiles(data.paletteFolder()), std::vector<std::string>{"sunset.palette"});
}

TEST(PaletteFolder, CannotBeCreatedGivesEmptyLists) {
    TempDir dir;
    writeFile(dir / "file", "x");
    // The data folder would lie under a regular file.
    const DataFolder underFile(dir / "file" / "plorvane");
    std::string error;
    // The root cannot be created because a path component is a regular file, and the error text
    // must be filled in.
    EXPECT_FALSE(preparePaletteFolder(underFile, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(listPaletteFiles(underFile.paletteFolder()).empty());
    // The palette folder's name is taken by a regular file.
    const DataFolder taken(dir / "data");
    fs::create_directory(taken.root());
    writeFile(taken.paletteFolder(), "x");
    // A regular file in place of the palette folder makes preparation fail, and the file is
    // neither replaced nor changed.
    EXPECT_FALSE(preparePaletteFolder(taken));
    EXPECT_TRUE(listPaletteFiles(taken.paletteFolder()).empty());
    EXPECT_EQ(readFile(taken.paletteFolder()), "x");
}

}  // namespace
}  // namespace plorvane
