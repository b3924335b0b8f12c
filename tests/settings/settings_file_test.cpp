#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::FileSizeLimit;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Gives scripted draws and counts them.
class ScriptedRandom final : public RandomSource {
public:
    // Draws are handed out in a cycle: with {0.5} every call returns 0.5, and with {0.1, 0.2} the
    // third call returns 0.1 again.
    explicit ScriptedRandom(std::vector<double> draws) : draws_(std::move(draws)) {}
    // calls_ serves as the index before it grows, so calls() reports how many draws the reader
    // took, which lets tests show that no draw happened.
    double next() override { return draws_.at(calls_++ % draws_.size()); }
    std::size_t calls() const { return calls_; }

private:
    std::vector<double> draws_;
    std::size_t calls_ = 0;
};

// A settings file: line 1 from `line1`, then the palette lines and the last line.
std::string settingsText(const std::string& line1, const std::vector<std::string>& rest) {
    std::string text = line1 + "\r\n";
    for (const std::string& line : rest) text += line + "\r\n";
    return text;
}

// Splits on CR LF only and drops the terminators; a text ending in CR LF gives no empty last
// element, and "a\r\nb" gives {"a", "b<no CR LF>"}.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // The marker makes a last line without its CR LF fail any exact comparison instead of
            // passing unnoticed.
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Skips both bytes of the CR LF terminator.
        start = end + 2;
    }
    return lines;
}

// Reads display settings from in-memory text, with no file on disk involved.
DisplaySettings displayFromText(std::string text, RandomSource& random) {
    ValueReader values(std::move(text));
    return readDisplaySettings(values, random);
}

// Starts from a default DialogSettings, so anything the text does not reach keeps the dialog's own
// defaults.
DialogSettings dialogFromText(std::string text) {
    DialogSettings dialog;
    ValueReader values(std::move(text));
    readDialogSettings(values, dialog);
    return dialog;
}

// A line 1 whose 23 values are 1, 2, ..., 23, except for the given ones.
std::string numberedLine1(std::vector<std::pair<int, std::string>> replaced = {}) {
    std::vector<std::string> values;
    for (int i = 1; i <= 23; ++i) values.push_back(std::to_string(i));
    // Field numbers are 1-based, so field 15 replaces values[14].
    for (auto& [index, text] : replaced) values[static_cast<std::size_t>(index - 1)] = text;
    std::string line;
    for (const std::string& v : values) line += " " + v;
    return line;
}

// --------------------------------------------------------------- writing --

TEST(SettingsWrite, DoneWithDialogDefaultsAndNoEarlierFile) {
    TempDir tmp;
    const DataFolder folder(tmp / "data");  // does not exist yet
    // The data folder does not exist yet, so writeSettings has to create it before the file can be
    // written.
    const SettingsWriteResult result = writeSettings(folder, SettingsDialogInputs{});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.error.empty());

    // Each value is written with a space where a minus sign would go and one space between values,
    // so the default 16 appears as " 16" and neighbours sit two spaces apart; the last two values
    // are the slot count and hboss, both 1.
    std::string expected =
        " 16  200  0  2  1  4  2  1  1  0  0  1  0  10  0  0  0  0  0  1  1  1  1\r\n";
    // All 64 slots come out as " 0" because a fresh dialog holds a zero palette.
    for (int slot = 1; slot <= 64; ++slot) expected += " 0\r\n";
    // The last line repeats the slot count.
    expected += " 1\r\n";
    EXPECT_EQ(readFile(folder.settingsFile()), expected);
    EXPECT_EQ(splitLines(expected).size(), 66u);
#ifndef _WIN32  // (on Windows a folder takes its parent's access rules)
    // The data folder is made for the program alone.
    EXPECT_EQ(std::filesystem::status(folder.root()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
#endif
}

TEST(SettingsWrite, SlotsAboveTheCountAreZeroAndNumbersKeepTheirForm) {
    SettingsDialogInputs dialog;
    dialog.Text3 = "2.5";  // fractions stay
    // Only slots 1..3 are within the count, so the values put in slots 4 and 5 must not reach the
    // file.
    dialog.fields.numcolors = 3;
    dialog.fields.ndarg = -7;  // carried from reading to writing
    dialog.palcolors[1] = 16711680;
    dialog.palcolors[2] = -3;
    dialog.palcolors[3] = 2;
    dialog.palcolors[4] = 255;
    dialog.palcolors[5] = 65280;

    const std::vector<std::string> lines =
        splitLines(settingsFileText(settingsAtDone(dialog), dialog.palcolors));
    ASSERT_EQ(lines.size(), 66u);
    // Field 1 (Text3) keeps its fraction, field 19 carries ndarg as -7 with its sign in place of
    // the space, and fields 22 and 23 both hold the count 3.
    EXPECT_EQ(lines[0], " 2.5  200  0  2  1  4  2  1  1  0  0  1  0  10  0  0  0  0 -7  1  1  3  3");
    EXPECT_EQ(lines[1], " 16711680");
    // A negative slot takes the sign's place, so its line has no leading space.
    EXPECT_EQ(lines[2], "-3");
    EXPECT_EQ(lines[3], " 2");
    for (std::size_t i = 4; i <= 64; ++i) EXPECT_EQ(lines[i], " 0") << "line " << i + 1;
    // The count line follows slot 64.
    EXPECT_EQ(lines[65], " 3");
}

TEST(SettingsWrite, ClampsOfTheFields) {
    using Field = std::function<double(const SettingsFields&)>;
    const Field detail = [](const SettingsFields& f) { return f.detailf; };
    const Field size = [](const SettingsFields& f) { return f.swidth; };
    const Field hidden = [](const SettingsFields& f) { return f.complexy2; };
    // timebl is converted so that every accessor shares one double-returning signature and one
    // table can check fields of different types.
    const Field seconds = [](const SettingsFields& f) { return double(f.timebl); };
    const Field complexity = [](const SettingsFields& f) { return f.complexy4; };
    const Field smoothness = [](const SettingsFields& f) { return f.sharpf; };
    struct Case {
        // A pointer to the dialog's text member lets one table drive every text box.
        std::string SettingsDialogInputs::*text;
        const char* input;
        const Field* field;
        double written;
    };
    // Size (Text2) is clamped to 40..400, with empty text giving 40, leading spaces skipped and
    // trailing letters ignored ("  250px" gives 250); seconds (Text5) are made whole and kept in
    // 1..50, with 2.5 giving 2 and 3.5 giving 4 as halves go to the even neighbour; smoothness
    // (Text10) is 1..9, complexity (Text9) and detail (Text3) are 1..25, hidden complexity (Text1)
    // is 0..20, and unreadable text ends at the low limit.
    const Case cases[] = {
        {&SettingsDialogInputs::Text2, "1000", &size, 400},
        {&SettingsDialogInputs::Text2, "12", &size, 40},
        {&SettingsDialogInputs::Text2, "", &size, 40},
        {&SettingsDialogInputs::Text2, "  250px", &size, 250},
        {&SettingsDialogInputs::Text2, "123.5", &size, 123.5},
        {&SettingsDialogInputs::Text5, "0", &seconds, 1},
        {&SettingsDialogInputs::Text5, "-4", &seconds, 1},
        {&SettingsDialogInputs::Text5, "ab", &seconds, 1},
        {&SettingsDialogInputs::Text5, "0.5", &seconds, 1},
        {&SettingsDialogInputs::Text5, "99", &seconds, 50},
        {&SettingsDialogInputs::Text5, "2.5", &seconds, 2},
        {&SettingsDialogInputs::Text5, "3.5", &seconds, 4},
        {&SettingsDialogInputs::Text5, "1e308", &seconds, 50},
        {&SettingsDialogInputs::Text5, "-1e308", &seconds, 1},
        {&SettingsDialogInputs::Text10, "0", &smoothness, 1},
        {&SettingsDialogInputs::Text10, "x", &smoothness, 1},
        {&SettingsDialogInputs::Text10, "12", &smoothness, 9},
        {&SettingsDialogInputs::Text9, "30", &complexity, 25},
        {&SettingsDialogInputs::Text9, "0", &complexity, 1},
        {&SettingsDialogInputs::Text3, "0", &detail, 1},
        {&SettingsDialogInputs::Text3, "26", &detail, 25},
        {&SettingsDialogInputs::Text3, "1.5", &detail, 1.5},
        {&SettingsDialogInputs::Text1, "-3", &hidden, 0},
        {&SettingsDialogInputs::Text1, "25", &hidden, 20},
        {&SettingsDialogInputs::Text1, "7", &hidden, 7},
    };
    for (const Case& c : cases) {
        SettingsDialogInputs dialog;
        // Each case starts from a fresh dialog, so only the one text under test differs from the
        // defaults.
        dialog.*c.text = c.input;
        EXPECT_EQ((*c.field)(settingsAtDone(dialog)), c.written) << "text \"" << c.input << "\"";
    }
}

TEST(SettingsWrite, MenuCheckBoxesAndCountSetTheirFields) {
    SettingsDialogInputs dialog;
    // With smove false, smode2 becomes 1: the menu choice is written inverted.
    dialog.smove = false;
    // Check boxes 1 to 4 set sizeran, detran, compran and smoothran in that order, 1 when checked
    // and 0 when not.
    dialog.Check1 = true;
    dialog.Check3 = true;
    dialog.fields.numcolors = 5;
    // hboss is not kept: settingsAtDone writes the slot count into it.
    dialog.fields.hboss = 99;  // replaced by the count
    // nsides is written as 4 whatever the dialog held.
    dialog.fields.nsides = 7;  // always 4
    const SettingsFields f = settingsAtDone(dialog);
    EXPECT_EQ(f.smode2, 1);
    EXPECT_EQ(f.sizeran, 1);
    EXPECT_EQ(f.detran, 0);
    EXPECT_EQ(f.compran, 1);
    EXPECT_EQ(f.smoothran, 0);
    EXPECT_EQ(f.hboss, 5);
    EXPECT_EQ(f.nsides, 4);

    // Check1 and Check3 stay set from the first round; the second round adds Check2 and Check4 and
    // flips smove.
    dialog.smove = true;
    dialog.Check2 = true;
    dialog.Check4 = true;
    const SettingsFields g = settingsAtDone(dialog);
    EXPECT_EQ(g.smode2, 0);
    EXPECT_EQ(g.detran, 1);
    EXPECT_EQ(g.smoothran, 1);
}

TEST(SettingsWrite, WhatTheDialogWritesItReadsBack) {
    TempDir tmp;
    const DataFolder folder(tmp.path());
    SettingsDialogInputs dialog;
    dialog.Text1 = "3";
    dialog.Text2 = "321";
    dialog.Text3 = "7.25";
    dialog.Text5 = "42";
    dialog.Text9 = "13";
    dialog.Text10 = "6";
    dialog.smove = false;
    dialog.Check2 = true;
    dialog.Check4 = true;
    // Fields with no text box of their own are carried from dialog.fields into the file and must
    // come back as set.
    dialog.fields.complexy = 1;
    dialog.fields.tcolor = 0;
    dialog.fields.tcolor2 = 0;
    dialog.fields.upalette = 0;
    dialog.fields.mpattern = 0;
    dialog.fields.nwait4 = 1;
    dialog.fields.centerf = 0;
    // ndarg shows that a fraction survives both the write and the read.
    dialog.fields.ndarg = 12.5;
    dialog.fields.numcolors = 4;
    dialog.palcolors[1] = 255;
    dialog.palcolors[2] = -7;
    dialog.palcolors[3] = 16777213;
    dialog.palcolors[4] = 0;
    const SettingsWriteResult written = writeSettings(folder, dialog);
    ASSERT_TRUE(written.ok) << written.error;

    DialogSettings back;
    // readDialogSettings returns true once the file could be opened and read.
    ASSERT_TRUE(readDialogSettings(folder.settingsFile(), back));
    const SettingsFields& f = back.fields;
    EXPECT_EQ(f.detailf, 7.25);
    EXPECT_EQ(f.swidth, 321);
    EXPECT_EQ(f.complexy2, 3);
    EXPECT_EQ(f.complexy, 1);
    EXPECT_EQ(f.tcolor, 0);
    EXPECT_EQ(f.nsides, 4);
    EXPECT_EQ(f.sharpf, 6);
    EXPECT_EQ(f.centerf, 0);
    EXPECT_EQ(f.mpattern, 0);
    // The dialog reader also keeps field 9 in mpattern2, beside fields.mpattern.
    EXPECT_EQ(back.mpattern2, 0);
    EXPECT_EQ(f.nwait4, 1);
    EXPECT_EQ(f.complexy4, 13);
    // smode2 is 1 because smove was false.
    EXPECT_EQ(f.smode2, 1);
    EXPECT_EQ(f.timebl, 42);
    EXPECT_EQ(f.sizeran, 0);
    EXPECT_EQ(f.detran, 1);
    EXPECT_EQ(f.compran, 0);
    EXPECT_EQ(f.smoothran, 1);
    EXPECT_EQ(f.ndarg, 12.5);
    EXPECT_EQ(f.tcolor2, 0);
    EXPECT_EQ(f.upalette, 0);
    EXPECT_EQ(f.numcolors, 4);
    // hboss equals the slot count, as settingsAtDone wrote it.
    EXPECT_EQ(f.hboss, 4);
    EXPECT_EQ(back.palcolors[1], 255);
    EXPECT_EQ(back.palcolors[2], -7);
    EXPECT_EQ(back.palcolors[3], 16777213);
    // Slots above the count of 4 were written as zero and read back as zero.
    for (int i = 4; i <= 64; ++i) EXPECT_EQ(back.palcolors[i], 0) << "slot " << i;
}

TEST(SettingsWrite, AFailedWriteKeepsTheOldFileWhole) {
    // Skips the test where the platform cannot limit file sizes.
    PLORVANE_SKIP_WITHOUT_FILE_SIZE_LIMIT();
    TempDir tmp;
    const DataFolder folder(tmp.path());
    const std::string old = "old settings that must survive\r\n";
    writeFile(folder.settingsFile(), old);

    SettingsWriteResult result;
    {
        // The limit holds only inside this block, so the reads that follow are not limited; 64
        // bytes is too small for the roughly 300-byte file.
        const FileSizeLimit limit(64);  // the new file needs about 300 bytes
        result = writeSettings(folder, SettingsDialogInputs{});
    }
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // The clamped fields come back in the result even when the file cannot be written.
    EXPECT_EQ(result.fields.detailf, 16);  // the fields are set all the same
    // The old text is intact, so the new text was never written over it in place.
    EXPECT_EQ(readFile(folder.settingsFile()), old);
    // No temporary is left behind.
    std::size_t entries = 0;
    // Counts every entry in the temporary folder; only the settings file may remain.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(tmp.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(SettingsWrite, FailuresAreReportedNotFatal) {
    TempDir tmp;
    writeFile(tmp / "plain-file", "x");
    // The data folder would have to live inside a regular file.
    const SettingsWriteResult noFolder = writeSettings(DataFolder(tmp / "plain-file" / "data"), {});
    // The failure comes back in the result with a message, and the call returns normally.
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.empty());

    // A folder stands where the file should be: it is left as it was.
    const DataFolder folder(tmp / "data");
    // A folder is made at the settings file's own path.
    std::filesystem::create_directories(folder.settingsFile());
    writeFile(folder.settingsFile() / "inside", "kept");
    const SettingsWriteResult blocked = writeSettings(folder, {});
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.error.empty());
    // The blocking folder and its contents are not removed to make room for the file.
    EXPECT_EQ(readFile(folder.settingsFile() / "inside"), "kept");
}

// --------------------------------------------------------------- reading --

TEST(SettingsRead, NoFileGivesEachReaderItsDefaults) {
    TempDir tmp;
    std::filesystem::create_directory(tmp / "folder");
    ScriptedRandom random({0.5});
    // A missing path and a path that names a folder are both handled as no file.
    for (const std::filesystem::path& file : {tmp / "missing", tmp / "folder"}) {
        const DisplaySettings display = readDisplaySettings(file, random);
        // fileRead tells whether anything came from disk; without it the display gets its own
        // defaults, which differ from what a fresh dialog writes (detail 20 here, 16 there).
        EXPECT_FALSE(display.fileRead);
        EXPECT_EQ(display.fields.swidth, 200);
        EXPECT_EQ(display.fields.detailf, 20);
        EXPECT_EQ(display.fields.timebl, 10);
        EXPECT_EQ(display.fields.mpattern, 1);
        EXPECT_EQ(display.fields.upalette, 0);
        EXPECT_EQ(display.fields.tcolor2, 1);
        EXPECT_EQ(display.fields.nwait4, 0);
        // Every palette entry, index 0 included, is zero without a file.
        for (int i = 0; i < static_cast<int>(display.palcolors.size()); ++i) EXPECT_EQ(display.palcolors[i], 0);

        DialogSettings dialog;
        // When the dialog reader returns false it leaves the fields as they were.
        dialog.fields.swidth = 333;  // whatever the dialog holds stays
        EXPECT_FALSE(readDialogSettings(file, dialog));
        EXPECT_EQ(dialog.fields.swidth, 333);
        // upalette and numcolors at 1 are what a fresh DialogSettings holds; the failed read did
        // not set them.
        EXPECT_EQ(dialog.fields.upalette, 1);
        EXPECT_EQ(dialog.fields.numcolors, 1);
    }
    // With no file there is no random size, so no draw is taken.
    EXPECT_EQ(random.calls(), 0u);
}

TEST(SettingsRead, AllFieldsInFileOrder) {
    std::vector<std::string> rest;
    // Slot values 1001..1064 make each slot's line recognisable.
    for (int slot = 1; slot <= 64; ++slot) rest.push_back(std::to_string(1000 + slot));
    rest.push_back("777");  // the last line is not read
    // Fields 12 and 14 are within their clamps; field 15 is 0: no random size.
    const std::string line1 = numberedLine1({{15, "0"}});
    ScriptedRandom random({0.5});
    const DisplaySettings s = displayFromText(settingsText(line1, rest), random);
    const SettingsFields& f = s.fields;
    const double got[] = {f.detailf, f.swidth,  f.complexy2, f.complexy, f.tcolor,    f.nsides,
                          f.sharpf,  f.centerf, f.mpattern,  f.nwait4,   f.ntimes,    f.complexy4,
                          f.smode2,  double(f.timebl), f.sizeran, f.detran, f.compran, f.smoothran,
                          f.ndarg,   f.tcolor2, f.upalette,  f.numcolors, f.hboss};
    for (int i = 0; i < 23; ++i) {
        // Index 14 is field 15, sizeran, which was written as 0.
        const double want = i == 14 ? 0 : i + 1;
        EXPECT_EQ(got[i], want) << "field " << i + 1;
    }
    for (int slot = 1; slot <= 64; ++slot) EXPECT_EQ(s.palcolors[slot], 1000 + slot);
    // The palette array reaches from index 0 to at least 65; only 1..64 come from the file, and
    // the count line is not stored in slot 65.
    EXPECT_EQ(s.palcolors[0], 0);
    EXPECT_EQ(s.palcolors[65], 0);
    EXPECT_TRUE(s.fileRead);
}

TEST(SettingsRead, AByteOrderMarkIsNoPartOfTheFirstField) {
    // As an editor saves the file when it marks it as UTF-8.
    TempDir tmp;
    std::vector<std::string> rest(64, "255");
    rest.push_back("1");
    writeFile(tmp / "Plorvane.settings", "\xEF\xBB\xBF" + settingsText(numberedLine1({{15, "0"}}), rest));
    ScriptedRandom random({0.5});
    const DisplaySettings display = readDisplaySettings(tmp / "Plorvane.settings", random);
    EXPECT_TRUE(display.fileRead);
    // detailf 1 shows that the first value was read whole, not spoiled by the marker bytes.
    EXPECT_EQ(display.fields.detailf, 1);
    EXPECT_EQ(display.fields.swidth, 2);
    EXPECT_EQ(display.fields.hboss, 23);
    EXPECT_EQ(display.palcolors[1], 255);
    EXPECT_EQ(display.palcolors[64], 255);

    DialogSettings dialog;
    // The dialog reader skips the marker bytes too.
    ASSERT_TRUE(readDialogSettings(tmp / "Plorvane.settings", dialog));
    EXPECT_EQ(dialog.fields.detailf, 1);
    EXPECT_EQ(dialog.fields.hboss, 23);
}

TEST(SettingsRead, AFileCutShort) {
    ScriptedRandom random({0.5});
    // Cut inside line 1: the fields read stay, the rest keep the defaults and
    // the palette stays empty.
    const DisplaySettings inLine1 = displayFromText(" 5  123  0", random);
    EXPECT_EQ(inLine1.fields.detailf, 5);
    EXPECT_EQ(inLine1.fields.swidth, 123);
    EXPECT_EQ(inLine1.fields.complexy2, 0);
    // complexy is field 4, the first one beyond the text, so it keeps its default of 2.
    EXPECT_EQ(inLine1.fields.complexy, 2);
    EXPECT_EQ(inLine1.fields.timebl, 10);
    EXPECT_EQ(inLine1.fields.tcolor2, 1);
    for (int slot = 1; slot <= 64; ++slot) EXPECT_EQ(inLine1.palcolors[slot], 0);

    // Cut after three palette lines: the other slots take the last one.
    const std::string line1 = numberedLine1({{12, "3"}, {14, "9"}, {15, "0"}});
    const DisplaySettings inPalette = displayFromText(settingsText(line1, {" 255", "-2", " 65280"}), random);
    EXPECT_EQ(inPalette.fields.hboss, 23);
    EXPECT_EQ(inPalette.palcolors[1], 255);
    EXPECT_EQ(inPalette.palcolors[2], -2);
    for (int slot = 3; slot <= 64; ++slot) EXPECT_EQ(inPalette.palcolors[slot], 65280) << "slot " << slot;

    DialogSettings dialog = dialogFromText(settingsText(line1, {" 255", "-2", " 65280"}));
    // The dialog reader repeats the last slot in the same way.
    for (int slot = 3; slot <= 64; ++slot) EXPECT_EQ(dialog.palcolors[slot], 65280) << "slot " << slot;
}

TEST(SettingsRead, ALine1WithFewerValuesShiftsTheRestEarly) {
    // 22 values on line 1: `hboss` takes palette line 2, every slot the line
    // after its own, and slot 64 the last line.
    std::vector<std::string> rest;
    for (int slot = 1; slot <= 64; ++slot) rest.push_back(std::to_string(100 + slot));
    rest.push_back("64");
    std::string line1;
    for (int i = 1; i <= 22; ++i) line1 += " 1";
    const DialogSettings dialog = dialogFromText(settingsText(line1, rest));
    EXPECT_EQ(dialog.fields.numcolors, 1);
    // hboss takes 101 from the first palette line, so slot 1 gets 102 and slot s gets 101 + s.
    EXPECT_EQ(dialog.fields.hboss, 101);
    for (int slot = 1; slot <= 63; ++slot) EXPECT_EQ(dialog.palcolors[slot], 101 + slot) << "slot " << slot;
    // Slot 64 takes the count line's 64, and no line is left for the count.
    EXPECT_EQ(dialog.palcolors[64], 64);
}

TEST(SettingsRead, ClampsOfEachReader) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> line1;  // field number, text
        std::function<void(const SettingsFields&)> display;
        std::function<void(const DialogSettings&)> dialog;
    };
    // The two readers clamp differently: both keep complexity (field 12) in 1..25 and seconds
    // (field 14) whole in 1..50, only the dialog limits smoothness to 1..9, forces nsides to 4 and
    // keeps the slot count whole in 1..64 (3.5 gives 4), and neither limits size, detail or hidden
    // complexity.
    const Case cases[] = {
        {"complexity above", {{12, "30"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.complexy4, 25); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.complexy4, 25); }},
        {"complexity below", {{12, "0.5"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.complexy4, 1); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.complexy4, 1); }},
        {"seconds zero", {{14, "0"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.timebl, 1); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.timebl, 1); }},
        {"seconds above", {{14, "99"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.timebl, 50); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.timebl, 50); }},
        {"seconds made whole", {{14, "2.5"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.timebl, 2); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.timebl, 2); }},
        {"seconds huge", {{14, "1e308"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.timebl, 50); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.timebl, 50); }},
        {"smoothness only the dialog limits", {{7, "0"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.sharpf, 0); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.sharpf, 1); }},
        {"smoothness above", {{7, "12"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.sharpf, 12); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.sharpf, 9); }},
        {"size, detail and hidden complexity used as read", {{1, "99"}, {2, "1000"}, {3, "-5"}},
         [](const SettingsFields& f) {
             EXPECT_EQ(f.detailf, 99);
             EXPECT_EQ(f.swidth, 1000);
             EXPECT_EQ(f.complexy2, -5);
         },
         [](const DialogSettings& d) {
             EXPECT_EQ(d.fields.detailf, 99);
             EXPECT_EQ(d.fields.swidth, 1000);
             EXPECT_EQ(d.fields.complexy2, -5);
         }},
        {"sides", {{6, "9"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.nsides, 9); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.nsides, 4); }},
        {"pattern mode of the last picture", {{9, "0"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.mpattern, 0); },
         [](const DialogSettings& d) { EXPECT_EQ(d.mpattern2, 0); }},
        // The display keeps `upalette` and the dialog `smoothran` as 16-bit
        // integers: made whole and limited.
        {"16-bit fields made whole", {{18, "0.75"}, {21, "1.4"}},
         [](const SettingsFields& f) {
             EXPECT_EQ(f.smoothran, 0.75);
             EXPECT_EQ(f.upalette, 1);
         },
         [](const DialogSettings& d) {
             EXPECT_EQ(d.fields.smoothran, 1);
             EXPECT_EQ(d.fields.upalette, 1.4);
         }},
        {"16-bit fields limited", {{18, "-70000"}, {21, "70000"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.upalette, 32767); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.smoothran, -32768); }},
        // The dialog's palette slot count is whole and 1..64: the editor and
        // Done index the palette with it.
        {"slot count huge", {{22, "1e9"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.numcolors, 1e9); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.numcolors, 64); }},
        {"slot count negative", {{22, "-5"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.numcolors, -5); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.numcolors, 1); }},
        {"slot count fractional", {{22, "3.5"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.numcolors, 3.5); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.numcolors, 4); }},
        {"slot count zero", {{22, "0"}},
         [](const SettingsFields& f) { EXPECT_EQ(f.numcolors, 0); },
         [](const DialogSettings& d) { EXPECT_EQ(d.fields.numcolors, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line1 = c.line1;
        line1.push_back({15, "0"});  // no random size
        // Unless a case names field 12 or 14, both read 5, which is inside their clamps.
        if (std::none_of(line1.begin(), line1.end(), [](auto& p) { return p.first == 12; }))
            line1.push_back({12, "5"});
        if (std::none_of(line1.begin(), line1.end(), [](auto& p) { return p.first == 14; }))
            line1.push_back({14, "5"});
        const std::string text = settingsText(numberedLine1(line1), {});
        ScriptedRandom random({0.5});
        // Each case gets its own random source; with field 15 at 0 it is not drawn from.
        c.display(displayFromText(text, random).fields);
        c.dialog(dialogFromText(text));
    }
}

TEST(SettingsRead, RandomSizeForEveryDisplayRun) {
    struct Case {
        const char* sizeran;
        double draw;
        double swidth;
        std::size_t draws;
    };
    // With sizeran exactly 1 the size is 40 plus the draw times 360, cut to a whole number: 0.0
    // gives 40, 0.5 gives 220, and 0.9999999 gives 399.99996, cut to 399; sizeran 0 or 2 takes no
    // draw and keeps the read size of 1000.
    const Case cases[] = {
        {"1", 0.0, 40, 1},
        {"1", 0.5, 220, 1},
        {"1", 0.9999999, 399, 1},
        {"0", 0.5, 1000, 0},  // a hand-edited size is used as it is
        {"2", 0.5, 1000, 0},
    };
    for (const Case& c : cases) {
        // Field 2 is read as 1000 so that a drawn size can be told apart from the read one.
        const std::string text = settingsText(numberedLine1({{2, "1000"}, {12, "5"}, {14, "5"}, {15, c.sizeran}}), {});
        ScriptedRandom random({c.draw});
        const DisplaySettings s = displayFromText(text, random);
        EXPECT_EQ(s.fields.swidth, c.swidth) << "sizeran " << c.sizeran << " draw " << c.draw;
        // sizeran 1 takes exactly one draw, and sizeran 0 or 2 takes none.
        EXPECT_EQ(random.calls(), c.draws);
    }
    // The dialog shows the size as read.
    const std::string text = settingsText(numberedLine1({{2, "1000"}, {15, "1"}}), {});
    // The dialog reader takes no RandomSource and keeps field 2 as read.
    EXPECT_EQ(dialogFromText(text).fields.swidth, 1000);
}

// Any content is read by the rules, without a crash or a hang; whatever
// cannot be read leaves the defaults, and the clamps still hold.
TEST(SettingsRead, BadInput) {
    TempDir tmp;
    std::string binary;
    // Because 37 is odd, each run of 256 bytes passes through every byte value, CR and LF among
    // them.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 37 + 11) & 0xff));
    std::string repeatedHuge;
    for (int i = 0; i < 90; ++i) repeatedHuge += "1e308 ";
    // 10u << 20 is 10 485 760 digits, one value with no space or line break.
    const std::string longDigits(10u << 20, '9');  // one 10 MB value, too large for a double
    std::string longLine;
    while (longLine.size() < (10u << 20)) longLine += " 3";

    struct Case {
        const char* name;
        std::string content;
        std::function<void(const DisplaySettings&)> check;
    };
    const Case cases[] = {
        {"binary", binary,
         [](const DisplaySettings& s) {
             // Binary content still counts as read, and whatever numbers come out, the clamped
             // fields stay in range.
             EXPECT_TRUE(s.fileRead);
             EXPECT_GE(s.fields.timebl, 1);
             EXPECT_LE(s.fields.timebl, 50);
             EXPECT_GE(s.fields.complexy4, 1);
             EXPECT_LE(s.fields.complexy4, 25);
         }},
        {"1e308 everywhere", repeatedHuge,
         [](const DisplaySettings& s) {
             // The display does not limit size, so 1e308 stays; seconds and complexity stop at 50
             // and 25, upalette at the 16-bit top of 32767, and a palette slot at 2147483647, the
             // 32-bit top.
             EXPECT_EQ(s.fields.swidth, 1e308);
             EXPECT_EQ(s.fields.timebl, 50);
             EXPECT_EQ(s.fields.complexy4, 25);
             EXPECT_EQ(s.fields.upalette, 32767);
             EXPECT_EQ(s.palcolors[64], 2147483647);
         }},
        {"nan", "nan nan nan\r\n",
         [](const DisplaySettings& s) {
             // Each "nan" is consumed as one value and reads as 0; the fourth field lies beyond
             // the text.
             EXPECT_EQ(s.fields.detailf, 0);
             EXPECT_EQ(s.fields.swidth, 0);
             EXPECT_EQ(s.fields.complexy2, 0);
             EXPECT_EQ(s.fields.complexy, 2);  // not reached: default
         }},
        {"-0", "-0 -0 -0 -0 -0 -0 -0 -0 -0 -0 -0 -0 -0 -0 -0\r\n",
         [](const DisplaySettings& s) {
             // "-0" reads as 0, which the clamps lift to 1 for seconds and complexity; with only
             // 15 values, field 16 keeps its default.
             EXPECT_EQ(s.fields.swidth, 0);
             EXPECT_EQ(s.fields.timebl, 1);
             EXPECT_EQ(s.fields.complexy4, 1);
             EXPECT_EQ(s.fields.detran, 0);  // not reached
         }},
        {"10 MB value", longDigits + "\r\n 7\r\n",
         [](const DisplaySettings& s) {
             // The overlong value reads as 0 but is consumed whole, so the next value, 7, goes to
             // field 2.
             EXPECT_EQ(s.fields.detailf, 0);
             EXPECT_EQ(s.fields.swidth, 7);
             EXPECT_EQ(s.fields.complexy, 2);
         }},
        {"10 MB line", longLine,
         [](const DisplaySettings& s) {
             // Every field and slot reads 3, and the ten-megabyte line is read to its end.
             EXPECT_EQ(s.fields.hboss, 3);
             EXPECT_EQ(s.fields.timebl, 3);
             EXPECT_EQ(s.palcolors[64], 3);
         }},
        {"empty", "",
         [](const DisplaySettings& s) {
             // An empty file counts as read, but every field keeps its default.
             EXPECT_TRUE(s.fileRead);
             EXPECT_EQ(s.fields.swidth, 200);
             EXPECT_EQ(s.palcolors[1], 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = tmp / "Plorvane.settings";
        // Each case overwrites the same file path.
        writeFile(file, c.content);
        ScriptedRandom random({0.25});
        c.check(readDisplaySettings(file, random));
        DialogSettings dialog;
        // The dialog reader reports success on every case, and its clamps on smoothness and sides
        // hold as well.
        EXPECT_TRUE(readDialogSettings(file, dialog));
        EXPECT_GE(dialog.fields.sharpf, 1);
        EXPECT_LE(dialog.fields.sharpf, 9);
        EXPECT_EQ(dialog.fields.nsides, 4);
    }
}

// ------------------------------------------------------- palette folder --

TEST(PaletteFolderForDisplay, CreatedOnceOrGivenUp) {
    TempDir tmp;
    const DataFolder fresh(tmp / "data");
    // The palette folder is created together with the missing data folder.
    EXPECT_TRUE(preparePaletteFolderForDisplay(fresh));
    EXPECT_TRUE(std::filesystem::is_directory(fresh.paletteFolder()));
#ifndef _WIN32  // (on Windows a folder takes its parent's access rules)
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(std::filesystem::status(fresh.paletteFolder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
#endif
    // A file placed in the folder must survive the next call.
    writeFile(fresh.paletteFolder() / "a.palette", "1\r\n");
    EXPECT_TRUE(preparePaletteFolderForDisplay(fresh));  // an existing folder is kept as it is
    EXPECT_TRUE(std::filesystem::exists(fresh.paletteFolder() / "a.palette"));

    // Neither can be made: one attempt, then the display lists nothing.
    writeFile(tmp / "plain-file", "x");
    // The data folder cannot be made inside a regular file.
    EXPECT_FALSE(preparePaletteFolderForDisplay(DataFolder(tmp / "plain-file" / "data")));
    const DataFolder blocked(tmp / "blocked");
    std::filesystem::create_directory(blocked.root());
    // A file stands at the palette folder's path, so the folder cannot be made there.
    writeFile(blocked.paletteFolder(), "not a folder");
    EXPECT_FALSE(preparePaletteFolderForDisplay(blocked));
}

}  // namespace
}  // namespace plorvane
