#include "startup/message_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "drawing/bitmap_font.h"
#include "platform/headless/headless_platform.h"
#include "startup/message_text.h"

namespace plorvane {
namespace {

TEST(MessageText, WrapsAtBlanksBreaksLongWordsAndKeepsEveryCharacter) {
    struct Case {
        std::string text;
        std::string width;  // the line's width: this text's
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no display", "no display", {"no display"}},
        {"  two  blanks ", "two blanks", {"two blanks"}},
        {"one two", "one tw", {"one", "two"}},
        {"xxxxxxx", "xxx", {"xxx", "xxx", "x"}},
        {"a xxxxx", "xxx", {"a", "xxx", "xx"}},
        {"/usr/lib/x.so", "/usr/lib/x", {"/usr/lib/", "x.so"}},
        {"caf\xc3\xa9 \xe2\x82\xac \xe2\x98\x83", "caf\xc3\xa9 \xe2\x82\xac ?", {"caf\xc3\xa9 \xe2\x82\xac ?"}},
        // A data folder "Café au lait": the accented word measured as the
        // plain one.
        {"Caf\xc3\xa9 au lait", "Cafe au", {"Caf\xc3\xa9 au", "lait"}},
        // A path under /home/josé, cut at its folders.
        {"/home/jos\xc3\xa9/Caf\xc3\xa9", "/home/jose/C", {"/home/jos\xc3\xa9/", "Caf\xc3\xa9"}},
        // A word of accented letters cut between them, never inside one.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "eee",
         {"\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
        {"\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5", "??", {"??", "?"}},
        {"", "x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int width = messageTextWidth(c.width);
        const std::vector<std::string> lines = wrapMessageText(c.text, width);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) EXPECT_LE(messageTextWidth(line), width) << line;
    }
}

// The form on the headless platform: what closes it, and what it shows.
class MessageFormTest : public ::testing::Test {
protected:
    MessageFormTest() { platform.setRunLimit(30 * kMicrosPerSecond); }

    // Runs the form; `act` runs on its window a second in.
    bool show(std::function<void(HeadlessMessageWindow&)> act) {
        platform.at(kMicrosPerSecond, [this, act] {
            HeadlessMessageWindow* m = platform.lastMessage();
            ASSERT_NE(m, nullptr);
            if (const Surface* s = m->surface()) picture = *s;
            act(*m);
            closedAt = m->closed() ? platform.now() : -1;
        });
        return showMessageWindow(platform, "Plorvane settings", kText);
    }

    static constexpr const char* kText =
        "The settings cannot be shown: the settings dialog /usr/lib/x86_64-linux-gnu/plorvane/plorvane-qt-dialog.so "
        "is not installed.";
    HeadlessPlatform platform;
    Surface picture;
    Micros closedAt = -1;
};

TEST_F(MessageFormTest, OkEnterEscapeSpaceAndTheWindowsCloseEndIt) {
    const MessageLayout layout = MessageLayout::of(kText);
    struct Case {
        const char* name;
        std::function<void(HeadlessMessageWindow&)> act;
        bool ends;
    };
    const int okX = layout.buttonLeft + layout.buttonWidth / 2;
    const int okY = layout.buttonTop + layout.buttonHeight / 2;
    const Case cases[] = {
        {"Enter", [](HeadlessMessageWindow& m) { m.pressKey(MessageKey::Enter); }, true},
        {"Escape", [](HeadlessMessageWindow& m) { m.pressKey(MessageKey::Escape); }, true},
        {"Space", [](HeadlessMessageWindow& m) { m.pressKey(MessageKey::Space); }, true},
        {"another key", [](HeadlessMessageWindow& m) { m.pressKey(MessageKey::Other); }, false},
        {"a click on OK", [&](HeadlessMessageWindow& m) { m.click(okX, okY); }, true},
        {"a click beside OK",
         [&](HeadlessMessageWindow& m) { m.click(layout.buttonLeft - 2, okY); }, false},
        {"a click on the text", [](HeadlessMessageWindow& m) { m.click(30, 30); }, false},
        {"the window's close", [](HeadlessMessageWindow& m) { m.requestClose(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform fresh;
        fresh.setRunLimit(30 * kMicrosPerSecond);
        bool closed = false;
        fresh.at(kMicrosPerSecond, [&] {
            c.act(*fresh.lastMessage());
            closed = fresh.lastMessage()->closed();
        });
        EXPECT_TRUE(showMessageWindow(fresh, "Plorvane settings", kText));
        EXPECT_EQ(closed, c.ends);
        // Ended by the form at once, or else by nothing until the run's limit.
        EXPECT_EQ(fresh.now(), c.ends ? kMicrosPerSecond : 30 * kMicrosPerSecond);
    }
}

TEST_F(MessageFormTest, ShowsTheWrappedTextAndTheOkButtonInAWindowOfItsSize) {
    ASSERT_TRUE(show([](HeadlessMessageWindow& m) { m.pressKey(MessageKey::Enter); }));
    const MessageLayout layout = MessageLayout::of(kText);
    ASSERT_EQ(picture.width(), layout.width);
    ASSERT_EQ(picture.height(), layout.height);
    EXPECT_GE(layout.lines.size(), 3u);
    EXPECT_LE(layout.width, layout.textWidth + 2 * layout.margin);
    // Each line's doubled glyphs: text in its band of rows, none in the
    // gaps between lines (no accents in this text) or in the margins.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const int top = layout.margin + static_cast<int>(i) * layout.lineHeight;
        int inBand = 0, inGap = 0;
        for (int y = top; y < top + layout.lineHeight; ++y)
            for (int x = 0; x < layout.width; ++x)
                if (picture.pixelAt(x, y) == kMessageText)
                    (y < top + BitmapFontPrinter::kGlyphHeight * layout.scale ? inBand : inGap)++;
        EXPECT_GT(inBand, 0) << layout.lines[i];
        EXPECT_EQ(inGap, 0) << layout.lines[i];
        const int drawnWidth = messageTextWidth(layout.lines[i]) * layout.scale;
        for (int y = top; y < top + layout.lineHeight; ++y)
            for (int x = layout.margin + drawnWidth; x < layout.width; ++x)
                ASSERT_NE(picture.pixelAt(x, y), kMessageText) << "beyond line " << i << " at " << x;
    }
    // The button: its face inside the ring, "OK" in its middle, and below
    // the text.
    EXPECT_GT(layout.buttonTop, layout.margin + static_cast<int>(layout.lines.size()) * layout.lineHeight - 5);
    int okPixels = 0;
    for (int y = layout.buttonTop; y < layout.buttonTop + layout.buttonHeight; ++y)
        for (int x = layout.buttonLeft; x < layout.buttonLeft + layout.buttonWidth; ++x)
            okPixels += picture.pixelAt(x, y) == kMessageText;
    EXPECT_GT(okPixels, 20);
    EXPECT_NE(picture.pixelAt(layout.buttonLeft + 5, layout.buttonTop + 5), kMessageBackground);
    EXPECT_EQ(picture.pixelAt(layout.width - 3, layout.height - 3), kMessageBackground);
}

// Accented letters of a line reach into the rows above and below its band
// of glyphs, inside the line's own height.
TEST_F(MessageFormTest, AccentsStayInsideTheirLine) {
    const std::string text = "\xc3\x89 \xc3\x85 \xc3\xa7 \xc4\x85 \xc5\xa0 " + std::string(36, 'x') + " \xc3\x8a \xc3\xa7";
    Surface shown;
    platform.at(kMicrosPerSecond, [&] {
        shown = *platform.lastMessage()->surface();
        platform.lastMessage()->pressKey(MessageKey::Enter);
    });
    ASSERT_TRUE(showMessageWindow(platform, "Plorvane settings", text));
    const MessageLayout layout = MessageLayout::of(text);
    ASSERT_EQ(layout.lines.size(), 3u);
    // The ink of each line, from three of the font's rows above its glyphs'
    // tops to two below their last row: above and below them in the first
    // and the last line, not in the one of x alone.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const int top = layout.margin + static_cast<int>(i) * layout.lineHeight;
        int above = 0, below = 0;
        for (int y = top + kMessageInkTop * layout.scale; y < top + (kMessageInkBottom + 1) * layout.scale; ++y)
            for (int x = 0; x < layout.width; ++x) {
                if (shown.pixelAt(x, y) != kMessageText) continue;
                if (y < top) ++above;
                if (y >= top + BitmapFontPrinter::kGlyphHeight * layout.scale) ++below;
            }
        EXPECT_EQ(above > 0, i != 1) << i;
        EXPECT_EQ(below > 0, i != 1) << i;
    }
}

// At 144 and 192 dpi every size of the window is 1.5 and 2 times its size
// at 96 (within a pixel), the text wraps the same, the font's pixels are
// whole squares of screen pixels, and a click in the middle of the button
// closes it.
TEST_F(MessageFormTest, ScalesWithTheScreensDensity) {
    const MessageLayout at96 = MessageLayout::of(kText);
    const auto shownAt = [](int dpi, int clickX, int clickY, bool* closed) {
        HeadlessPlatform dense;
        dense.setDialogDpi(dpi);
        dense.setRunLimit(30 * kMicrosPerSecond);
        Surface shown;
        dense.at(kMicrosPerSecond, [&] {
            HeadlessMessageWindow& m = *dense.lastMessage();
            shown = *m.surface();
            EXPECT_EQ(m.width(), shown.width());
            m.click(clickX, clickY);
            *closed = m.closed();
        });
        EXPECT_TRUE(showMessageWindow(dense, "Plorvane settings", kText));
        return shown;
    };
    bool closed = false;
    const Surface picture96 = shownAt(96, 0, 0, &closed);
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const double f = dpi / 96.0;
        const MessageLayout l = MessageLayout::of(kText, dpi);
        EXPECT_EQ(l.lines, at96.lines);
        EXPECT_EQ(l.scale, at96.scale * f);
        for (const auto& [size, base] : {std::pair{l.width, at96.width}, {l.height, at96.height},
                                         {l.margin, at96.margin}, {l.lineHeight, at96.lineHeight},
                                         {l.buttonWidth, at96.buttonWidth}, {l.buttonHeight, at96.buttonHeight},
                                         {l.buttonLeft, at96.buttonLeft}, {l.buttonTop, at96.buttonTop}})
            EXPECT_NEAR(size, base * f, 1.0) << base;
        EXPECT_EQ(l.width % static_cast<int>(std::lround(f)), 0);
        EXPECT_EQ(l.height % static_cast<int>(std::lround(f)), 0);
        // A click just beside the button leaves the window; one in its
        // middle closes it.
        const Surface beside = shownAt(dpi, l.buttonLeft - 1, l.buttonTop + l.buttonHeight / 2, &closed);
        EXPECT_FALSE(closed);
        const Surface shown = shownAt(dpi, l.buttonLeft + l.buttonWidth / 2, l.buttonTop + l.buttonHeight / 2, &closed);
        EXPECT_TRUE(closed);
        ASSERT_EQ(shown.width(), l.width);
        ASSERT_EQ(shown.height(), l.height);
        // Above the button the picture at 192 is the one at 96, each of its
        // pixels a square of 2.
        if (dpi == 192) {
            int differ = 0;
            for (int y = 0; y < l.buttonTop; ++y)
                for (int x = 0; x < l.width; ++x) differ += shown.pixelAt(x, y) != picture96.pixelAt(x / 2, y / 2);
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST_F(MessageFormTest, TheDisplayGoingAwayEndsItAndABackendWithoutOneShowsNothing) {
    ASSERT_TRUE(show([this](HeadlessMessageWindow&) { platform.requestEnd(1); }));
    EXPECT_EQ(platform.now(), kMicrosPerSecond);

    HeadlessPlatform without;
    without.setMessagesAvailable(false);
    bool ran = false;
    without.at(0, [&] { ran = true; });
    EXPECT_FALSE(showMessageWindow(without, "Plorvane settings", kText));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace plorvane
