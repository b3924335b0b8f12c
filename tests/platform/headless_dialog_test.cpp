// The headless dialog controls behave as a user sees real ones: typing
// honours the length limit and read-only fields, option buttons form one
// group, hidden or disabled things cannot be clicked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_dialog.h"

namespace plorvane {
namespace {

// Members are initialised in the order they are declared, so `form` binds to the dialog that
// `owned` has just created; `owned` keeps it alive for the test, and reordering these lines would
// leave lastDialog null when `form` is bound.
struct Dialog : ::testing::Test {
    HeadlessPlatform platform{1024, 768};
    std::unique_ptr<DialogForm> owned = platform.createDialogForm();
    HeadlessDialogForm& form = *platform.lastDialog();
};

TEST_F(Dialog, TypingRespectsTheLimitAndRunsChangeBeforeKeyUp) {
    // The cast to the headless type gives access to typeOver and the other simulated user actions.
    auto& field = static_cast<HeadlessTextField&>(form.addTextField({0, 0, 375, 285}));
    field.setText("200");
    // The limit is set when the text already has three characters, so the limit must hold for
    // typing that replaces text.
    field.setMaxLength(3);
    std::vector<std::string> events;
    field.setChangeHandler([&] { events.push_back("change:" + field.text()); });
    field.setKeyUpHandler([&] { events.push_back("up:" + field.text()); });

    // typeOver replaces the text and types one character at a time: each of the first three '9's
    // runs change and then key-up, and the fourth is refused at the limit, so it adds only a
    // key-up and the text stays "999".
    ASSERT_TRUE(field.typeOver("9999"));
    EXPECT_EQ(field.text(), "999");
    EXPECT_EQ(events, (std::vector<std::string>{"change:9", "up:9", "change:99", "up:99", "change:999",
                                                "up:999", "up:999"}));

    field.setReadOnly(true);
    // Typing into a read-only field, or into one that is hidden, returns false and leaves the text
    // as it was.
    EXPECT_FALSE(field.typeOver("1"));
    field.setReadOnly(false);
    field.setVisible(false);
    EXPECT_FALSE(field.typeOver("1"));
    EXPECT_EQ(field.text(), "999");
}

TEST_F(Dialog, SetTextRunsTheChangeHandlerOnlyOnAChange) {
    auto& field = form.addTextField({});
    int changes = 0;
    field.setChangeHandler([&] { ++changes; });
    field.setText("1");
    // Setting the same text again runs no change handler, so three calls give two changes.
    field.setText("1");
    field.setText("25");
    EXPECT_EQ(changes, 2);
}

TEST_F(Dialog, OptionButtonsAreOneGroupAndClicksNeedAReachableControl) {
    auto& one = static_cast<HeadlessOptionButton&>(form.addOptionButton({}));
    auto& two = static_cast<HeadlessOptionButton&>(form.addOptionButton({}));
    int clicks = 0;
    two.setClickHandler([&] { ++clicks; });
    // Clicking the second button clears the first and runs its handler once; setSelected keeps the
    // group as well, so selecting the first again clears the second.
    one.setSelected(true);
    ASSERT_TRUE(two.click());
    EXPECT_FALSE(one.selected());
    EXPECT_TRUE(two.selected());
    EXPECT_EQ(clicks, 1);
    one.setSelected(true);
    EXPECT_FALSE(two.selected());

    auto& box = static_cast<HeadlessCheckBox&>(form.addCheckBox({}));
    ASSERT_TRUE(box.click());
    EXPECT_EQ(box.value(), 1);
    // A disabled check box refuses the click, and its value stays at 1.
    box.setEnabled(false);
    EXPECT_FALSE(box.click());
    EXPECT_EQ(box.value(), 1);
}

TEST_F(Dialog, MenusAreFoundByCaptionAndHiddenOnesCannotBeClicked) {
    MenuItem& options = form.addMenu("Options");
    MenuItem& speed = options.addItem("Animation speed");
    MenuItem& slow = speed.addItem("Slow");
    form.addMenu("Pattern mode").setVisible(false);
    int clicks = 0;
    slow.setClickHandler([&] { ++clicks; });

    // menu() follows the captions from a top-level menu down to an item.
    HeadlessMenuItem* found = form.menu({"Options", "Animation speed", "Slow"});
    ASSERT_EQ(found, &slow);
    EXPECT_TRUE(found->click());
    // Disabling a parent item makes its child unclickable, although the child itself is still
    // enabled.
    speed.setEnabled(false);
    EXPECT_FALSE(found->click());
    EXPECT_EQ(clicks, 1);
    // Only visible top-level menus are listed, so the hidden "Pattern mode" is missing; a caption
    // path that matches no item gives null.
    EXPECT_EQ(form.visibleMenus(), std::vector<std::string>{"Options"});
    EXPECT_EQ(form.menu({"Options", "Fast"}), nullptr);
}

TEST_F(Dialog, ListClicksSelectAndNewEntriesClearTheSelection) {
    auto& list = static_cast<HeadlessListBox&>(form.addListBox({}));
    list.setEntries({"a.palette", "b.palette"});
    int clicks = 0;
    list.setClickHandler([&] { ++clicks; });
    // Index 2 lies past the two entries, so the click is refused and the handler does not run;
    // only the click on index 1 is counted.
    EXPECT_FALSE(list.clickEntry(2));
    ASSERT_TRUE(list.clickEntry(1));
    EXPECT_EQ(list.selectedIndex(), 1);
    // New entries reset the selection to -1 without running the click handler.
    list.setEntries({"c.palette"});
    EXPECT_EQ(list.selectedIndex(), -1);
    EXPECT_EQ(clicks, 1);
}

TEST(DialogPlatform, DialogIsAFullScreenFormAndCanBeUnavailable) {
    HeadlessPlatform platform(640, 480);
    auto dialog = platform.createDialogForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 640);
    // The dialog form is also what lastForm reports, and it is as wide as the platform screen.
    EXPECT_EQ(platform.lastForm(), &platform.lastDialog()->form());
    dialog.reset();
    // Destroying the owning pointer clears lastDialog, so no dangling pointer is left there.
    EXPECT_EQ(platform.lastDialog(), nullptr);
    platform.setDialogsAvailable(false);
    EXPECT_EQ(platform.createDialogForm(), nullptr);
}

// Both systems mark a menu's access key with "&" before its letter.
TEST(AccessKeys, MarkedWithAnAmpersandAndTheCaptionsOwnAmpersandsDoubled) {
    struct Case {
        std::string caption;
        char key;
        std::string marked;
    };
    // As the cases show, the first letter that matches the key in either case is marked, any '&'
    // already in the caption is doubled, and a key of 0 or one with no matching letter leaves the
    // caption as it is.
    for (const Case& c : std::vector<Case>{
             {"Options", 'O', "&Options"},
             {"Choose non-color", 'n', "Choose &non-color"},
             {"Shape settings", 'H', "S&hape settings"},  // either case
             {"Quit & go", 'Q', "&Quit && go"},
             {"Slow", 0, "Slow"},
             {"Fast", 'z', "Fast"},                        // no such letter: none marked
         }) {
        EXPECT_EQ(markAccessKey(c.caption, c.key), c.marked) << c.caption;
    }
}

TEST(TextKinds, EditsThatLeaveANumberOrOnlyTakeCharactersOut) {
    struct Case {
        TextKind kind;
        std::string before, after;
        bool allowed;
    };
    // Digits takes digits only, and Decimal takes at most one point and no sign; an edit that only
    // removes characters is allowed even when the result is no number ("1e"), but one that adds or
    // replaces characters must leave a number.
    for (const Case& c : std::vector<Case>{
             {TextKind::Digits, "12", "123", true},
             {TextKind::Digits, "12", "12.", false},
             {TextKind::Digits, "12", "a", false},
             {TextKind::Decimal, "12", "12.", true},
             {TextKind::Decimal, "1.2", "1.2.", false},
             {TextKind::Decimal, "1.2", "-1.2", false},
             {TextKind::Decimal, "", "", true},
             {TextKind::Decimal, "1e5", "15", true},    // "e" taken out
             {TextKind::Decimal, "1e5", "1e", true},
             {TextKind::Decimal, "1e5", "e5", true},
             {TextKind::Decimal, "1e5", "", true},
             {TextKind::Decimal, "1e5", "1x", false},  // a replacement, no number
             {TextKind::Decimal, "1e5", "1e55", false},
             {TextKind::Any, "x", "any text", true},
         }) {
        EXPECT_EQ(textEditAllowed(c.kind, c.before, c.after), c.allowed) << c.before << " -> " << c.after;
    }
}

// A paste keeps the longest start of what was pasted that the field can
// hold; a refused character ends it, so that it never joins two numbers.
TEST(TextKinds, APasteKeepsTheStartThatFits) {
    struct Case {
        TextKind kind;
        int maxLength;
        const char* before;
        std::size_t from, to;  // the selection the paste replaces
        const char* pasted;
        const char* kept;      // nullptr: the field stays as it was
        std::size_t caret;
        bool noted;
    };
    // "2x5" stops at 'x' and keeps "2"; "x25" is refused at its first character, so nothing is
    // kept; replacing the middle '0' of "200" leaves room for one character, giving "250" with the
    // caret at 2; ".5.5" stops at the second point; the 'e' cuts "1.5e3" to ".5", giving "1.51";
    // "abcdé" is five characters but six bytes in UTF-8, so the caret is at 6.
    for (const Case& c : std::vector<Case>{
             {TextKind::Digits, 3, "", 0, 0, "42", "42", 2, false},
             {TextKind::Digits, 3, "", 0, 0, "2x5", "2", 1, true},
             {TextKind::Digits, 3, "", 0, 0, "123456", "123", 3, true},
             {TextKind::Digits, 3, "", 0, 0, "x25", nullptr, 0, true},
             {TextKind::Digits, 3, "200", 0, 3, "abc", nullptr, 0, true},
             {TextKind::Digits, 3, "200", 3, 3, "12", nullptr, 0, true},  // full
             {TextKind::Digits, 3, "200", 1, 2, "56", "250", 2, true},     // in the middle
             {TextKind::Decimal, 4, "7", 1, 1, ".5.5", "7.5", 3, true},     // one point
             {TextKind::Decimal, 0, "1", 0, 0, "1.5e3", "1.51", 3, true},
             {TextKind::Any, 5, "ab", 2, 2, "cdéfg", "abcdé", 6, true},    // whole letters; the caret in bytes
         }) {
        SCOPED_TRACE(std::string(c.before) + " <- " + c.pasted);
        const PasteOutcome outcome = pasteInto(c.kind, c.maxLength, c.before, c.from, c.to, c.pasted);
        if (c.kept == nullptr) {
            // With no text in the outcome the caller keeps the field unchanged.
            EXPECT_FALSE(outcome.text.has_value());
        } else {
            ASSERT_TRUE(outcome.text.has_value());
            EXPECT_EQ(*outcome.text, c.kept);
            EXPECT_EQ(outcome.caret, c.caret);
        }
        // A note comes exactly when part of the paste was cut or refused; a paste that fits whole
        // gives none.
        EXPECT_EQ(!outcome.note.empty(), c.noted) << outcome.note;
    }
}

TEST(HeadlessTextField, APasteThatDoesNotFitLeavesTheFieldAndANote) {
    HeadlessPlatform platform(800, 600);
    std::unique_ptr<DialogForm> form = platform.createDialogForm();
    auto& field = static_cast<HeadlessTextField&>(form->addTextField({0, 0, 375, 285}));
    field.setMaxLength(3);
    field.setTextKind(TextKind::Digits);
    field.setText("200");
    int changes = 0;
    field.setChangeHandler([&] { ++changes; });
    // pasteOver returns true even when nothing is pasted; the field stays "200", no change handler
    // runs, and the reason is left in the note.
    ASSERT_TRUE(field.pasteOver("x25"));
    EXPECT_EQ(field.text(), "200");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(field.note(), "Not pasted: digits only");
    // The whole text is selected and replaced, so "123456" becomes "123" with a single change.
    ASSERT_TRUE(field.pasteOver("123456"));
    EXPECT_EQ(field.text(), "123");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field.note(), "Pasted what fits: 3 characters at most");
    ASSERT_TRUE(field.pasteOver("42"));
    EXPECT_EQ(field.text(), "42");
    // A paste that fits clears the note from the paste before.
    EXPECT_EQ(field.note(), "");
}

TEST(Twips, FifteenToAPixelRoundedToNearest) {
    // One-argument form: 9600 / 15 = 640 and 1215 / 15 = 81; 7 / 15 rounds to 0 and 8 / 15 to 1,
    // and negative lengths round the same way, so -8 gives -1.
    EXPECT_EQ(twipsToPixels(9600), 640);
    EXPECT_EQ(twipsToPixels(1215), 81);
    EXPECT_EQ(twipsToPixels(7), 0);
    EXPECT_EQ(twipsToPixels(8), 1);
    EXPECT_EQ(twipsToPixels(-8), -1);
}

TEST(Twips, AtAnyDensity1440ToAnInchWithEveryEdgeRounded) {
    const struct {
        int twips, dpi, pixels;
    } lengths[] = {
        {1215, 96, 81},   {1215, 192, 162}, {1215, 144, 122},  // 121.5: halves away from zero
        {255, 120, 21},   {7, 192, 1},      {-1215, 144, -122},
        {9600, 240, 1600}, {1, 960, 1},     {2'000'000'000, 192, 266'666'667},  // no overflow
    };
    // The expected pixels are twips × dpi / 1440, with halves rounded away from zero: 1215 × 144 /
    // 1440 = 121.5 gives 122, and -121.5 gives -122. 2,000,000,000 × 192 does not fit in 32 bits,
    // so the expected 266,666,667 shows the product is computed in a wider type.
    for (const auto& c : lengths) EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    // A label that meets its field in twips meets it in pixels: the width
    // comes from both edges, not from rounding the width alone.
    EXPECT_EQ(pixelPlace({100, 100, 100, 10}, 96), (PixelPlace{7, 7, 6, 0}));
    EXPECT_EQ(pixelPlace({100, 100, 100, 10}, 96).left + pixelPlace({100, 100, 100, 10}, 96).width,
              pixelPlace({200, 100, 50, 10}, 96).left);
    // At 144 dpi the right edge 2055 becomes 205.5 and rounds to 206, giving 206 − 12 = 194; the
    // bottom 1815 becomes 181.5 and rounds to 182, giving 182 − 156 = 26.
    EXPECT_EQ(pixelPlace({120, 1560, 1935, 255}, 144), (PixelPlace{12, 156, 194, 26}));
    // Fixed lengths of the standard density (borders, fonts) scale, and a
    // border never vanishes.
    EXPECT_EQ(scaledPixels(11, 192), 22);
    EXPECT_EQ(scaledPixels(3, 144), 5);
    EXPECT_EQ(scaledPixels(1, 48), 1);
    EXPECT_EQ(scaledPixels(0, 192), 0);
}

}  // namespace
}  // namespace plorvane
