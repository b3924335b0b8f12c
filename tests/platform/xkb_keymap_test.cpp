#include "platform/xkb_keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace plorvane {
namespace {

// A compositor's keymap as libxkbcommon writes it (cut down): names with
// codes and aliases, types, and symbols plain or with a type.
constexpr const char* kCompositorKeymap = R"keymap(xkb_keymap {
xkb_keycodes "evdev+aliases(qwerty)" {
	minimum = 8;
	maximum = 255;
	<ESC>                = 9;
	<AE01>               = 10;
	<RTRN>               = 36;
	<SPCE>               = 65;
	<KPEN>               = 104;
	indicator 1 = "Caps Lock";
	alias <AC12>         = <BKSL>;
};
xkb_types "complete" {
	type "KEYPAD" {
		modifiers= Shift+NumLock;
		map[None]= Level1;
	};
};
xkb_symbols "pc+us+inet(evdev)" {
	key <ESC>                {	[          Escape ] };
	key <AE01>               {	[               1,          exclam ] };
	key <RTRN>               {	[          Return ] };
	key <SPCE>               {	[           space ] };
	key <KPEN>               {
		type= "ONE_LEVEL",
		symbols[Group1]= [        KP_Enter ]
	};
};
};
)keymap";

// A virtual keyboard's keymap (wtype's): a code for each key it types, in
// the order it types them.
constexpr const char* kVirtualKeymap = R"keymap(xkb_keymap {
xkb_keycodes "(unnamed)" {
minimum = 8;
maximum = 12;
<K1> = 9;
<K2> = 10;
<K3> = 11;
};
xkb_types "(unnamed)" { include "complete" };
xkb_compatibility "(unnamed)" { include "complete" };
xkb_symbols "(unnamed)" {
key <K1> {[a]};
key <K2> {[Return]};
key <K3> {[Escape]};
};
};
)keymap";

TEST(XkbKeymap, FindsTheKeysOfAMessageWindowByTheirSymbols) {
    using Keys = std::map<std::uint32_t, MessageKey>;
    EXPECT_EQ(messageKeysOfKeymap(kCompositorKeymap),
              (Keys{{9, MessageKey::Escape}, {36, MessageKey::Enter}, {65, MessageKey::Space}, {104, MessageKey::Enter}}));
    // Code 9 is Escape on a keyboard and "a" on this virtual one.
    EXPECT_EQ(messageKeysOfKeymap(kVirtualKeymap), (Keys{{10, MessageKey::Enter}, {11, MessageKey::Escape}}));
    EXPECT_TRUE(messageKeysOfKeymap("").empty());
    EXPECT_TRUE(messageKeysOfKeymap("key <RTRN> { [ Return ] };").empty());  // no code for the name
    EXPECT_TRUE(messageKeysOfKeymap("<RTRN> = 36;\nkey <RTRN> { [").empty());  // cut short
}

}  // namespace
}  // namespace plorvane
