#include "startup/message_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/bitmap_font.h"
#include "platform/headless/headless_platform.h"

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
        {"caf\xc3\xa9 \xe2\x82\xac", "caf? ?", {"caf? ?"}},
        {"", "x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int width = BitmapFontPrinter::textWidth(c.width);
        const std::vector<std::string> lines = wrapMessageText(c.text, width);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines) EXPECT_LE(BitmapFontPrinter::textWidth(line), width) << line;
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
    const int okX = layout.buttonLeft + MessageLayout::kButtonWidth / 2;
    const int okY = layout.buttonTop + MessageLayout::kButtonHeight / 2;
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
    EXPECT_LE(layout.width, MessageLayout::kTextWidth + 2 * MessageLayout::kMargin);
    // Each line's doubled glyphs: text in its band of rows, none in the
    // gaps between lines or in the margins.
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const int top = MessageLayout::kMargin + static_cast<int>(i) * MessageLayout::kLineHeight;
        int inBand = 0, inGap = 0;
        for (int y = top; y < top + MessageLayout::kLineHeight; ++y)
            for (int x = 0; x < layout.width; ++x)
                if (picture.pixelAt(x, y) == kMessageText)
                    (y < top + BitmapFontPrinter::kGlyphHeight * MessageLayout::kScale ? inBand : inGap)++;
        EXPECT_GT(inBand, 0) << layout.lines[i];
        EXPECT_EQ(inGap, 0) << layout.lines[i];
        const int drawnWidth = BitmapFontPrinter::textWidth(layout.lines[i]) * MessageLayout::kScale;
        for (int y = top; y < top + MessageLayout::kLineHeight; ++y)
            for (int x = MessageLayout::kMargin + drawnWidth; x < layout.width; ++x)
                ASSERT_NE(picture.pixelAt(x, y), kMessageText) << "beyond line " << i << " at " << x;
    }
    // The button: its face inside the ring, "OK" in its middle, and below
    // the text.
    EXPECT_GT(layout.buttonTop, MessageLayout::kMargin + static_cast<int>(layout.lines.size()) *
                                                              MessageLayout::kLineHeight - 5);
    int okPixels = 0;
    for (int y = layout.buttonTop; y < layout.buttonTop + MessageLayout::kButtonHeight; ++y)
        for (int x = layout.buttonLeft; x < layout.buttonLeft + MessageLayout::kButtonWidth; ++x)
            okPixels += picture.pixelAt(x, y) == kMessageText;
    EXPECT_GT(okPixels, 20);
    EXPECT_NE(picture.pixelAt(layout.buttonLeft + 5, layout.buttonTop + 5), kMessageBackground);
    EXPECT_EQ(picture.pixelAt(layout.width - 3, layout.height - 3), kMessageBackground);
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
