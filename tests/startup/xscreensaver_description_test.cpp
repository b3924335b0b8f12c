// The description that xscreensaver's settings window reads
// (dist/xscreensaver/plorvane.xml): it is well-formed, the program takes
// every argument it can pass, every default in it is the program's own, so
// that nothing is passed until the user changes something, and every
// settings option is in it, in --help and in the manual page.

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "startup/dispatch.h"
#include "startup/module_options.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

const std::string kSource = PLORVANE_SOURCE_DIR;

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string w; in >> w;) list.push_back(w);
    return list;
}

// The fields a run gets from `arg` (a few words) over the program's
// defaults, or the error the program gives for them.
struct Outcome {
    bool accepted = false;
    std::string error;
    SettingsFields fields = displayDefaults();
};

Outcome withArg(const std::string& arg) {
    std::vector<std::string> args = {"--root"};
    for (const std::string& w : words(arg)) args.push_back(w);
    const Dispatch d = decideDispatch(args, "0x400001");
    Outcome o;
    o.accepted = d.action == StartAction::Module;
    o.error = d.error;
    applySettingsOverrides(o.fields, d.overrides);
    return o;
}

std::string replacePercent(std::string arg, const std::string& value) {
    const std::size_t at = arg.find('%');
    if (at != std::string::npos) arg.replace(at, 1, value);
    return arg;
}

std::string numberText(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

class XscreensaverDescription : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(doc.LoadFile((kSource + "/dist/xscreensaver/plorvane.xml").c_str()), tinyxml2::XML_SUCCESS)
            << doc.ErrorStr();
        root = doc.RootElement();
        ASSERT_NE(root, nullptr);
    }

    // Every element named `name`, at any depth.
    std::vector<const XMLElement*> all(const char* name) const {
        std::vector<const XMLElement*> found;
        collect(root, name, found);
        return found;
    }
    static void collect(const XMLElement* e, const char* name, std::vector<const XMLElement*>& found) {
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::string(c->Name()) == name) found.push_back(c);
            collect(c, name, found);
        }
    }
    static std::string attribute(const XMLElement* e, const char* name) {
        const char* v = e->Attribute(name);
        return v ? v : "";
    }

    XMLDocument doc;
    const XMLElement* root = nullptr;
};

TEST_F(XscreensaverDescription, NamesTheSaverAndItsCommand) {
    EXPECT_STREQ(root->Name(), "screensaver");
    EXPECT_EQ(attribute(root, "name"), "plorvane");
    EXPECT_EQ(attribute(root, "_label"), "Plorvane");
    const auto commands = all("command");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(attribute(commands[0], "arg"), "--root");
    EXPECT_FALSE(all("_description").empty());
}

TEST_F(XscreensaverDescription, SlidersTakeTheProgramsRangeAndDefault) {
    const auto numbers = all("number");
    ASSERT_EQ(numbers.size(), 5u);
    for (const XMLElement* n : numbers) {
        const std::string arg = attribute(n, "arg");
        SCOPED_TRACE(arg);
        ASSERT_NE(arg.find('%'), std::string::npos);
        const double low = n->DoubleAttribute("low", NAN), high = n->DoubleAttribute("high", NAN);
        const double def = n->DoubleAttribute("default", NAN);
        ASSERT_TRUE(low < high && low <= def && def <= high);

        // Accepted at both ends and at the default, which is the program's.
        const Outcome atLow = withArg(replacePercent(arg, numberText(low)));
        const Outcome atHigh = withArg(replacePercent(arg, numberText(high)));
        const Outcome atDefault = withArg(replacePercent(arg, numberText(def)));
        EXPECT_TRUE(atLow.accepted) << atLow.error;
        EXPECT_TRUE(atHigh.accepted) << atHigh.error;
        EXPECT_TRUE(atDefault.accepted) << atDefault.error;
        EXPECT_EQ(atDefault.fields, displayDefaults());

        // The slider's ends are the program's: beyond them nothing changes,
        // just inside them something does.
        EXPECT_EQ(withArg(replacePercent(arg, numberText(low - 1))).fields, atLow.fields);
        EXPECT_EQ(withArg(replacePercent(arg, numberText(high + 1))).fields, atHigh.fields);
        EXPECT_NE(withArg(replacePercent(arg, numberText(low + 1))).fields, atLow.fields);
        EXPECT_NE(withArg(replacePercent(arg, numberText(high - 1))).fields, atHigh.fields);
    }
}

TEST_F(XscreensaverDescription, CheckBoxesAreClearAtTheProgramsDefault) {
    const auto booleans = all("boolean");
    ASSERT_EQ(booleans.size(), 4u);
    for (const XMLElement* b : booleans) {
        // Clear by default: xscreensaver passes arg-set only when checked.
        EXPECT_EQ(b->Attribute("arg-unset"), nullptr);
        const std::string arg = attribute(b, "arg-set");
        SCOPED_TRACE(arg);
        const Outcome checked = withArg(arg);
        EXPECT_TRUE(checked.accepted) << checked.error;
        EXPECT_NE(checked.fields, displayDefaults());
    }
}

TEST_F(XscreensaverDescription, EachListHasTheProgramsDefaultWithoutAnArgument) {
    const auto selects = all("select");
    ASSERT_EQ(selects.size(), 5u);
    for (const XMLElement* s : selects) {
        const std::string name = attribute(s, "id");
        SCOPED_TRACE(name);
        int withoutArg = 0;
        for (const XMLElement* o = s->FirstChildElement("option"); o; o = o->NextSiblingElement("option")) {
            // The option's id is the word the program takes after --NAME.
            const std::string id = attribute(o, "id");
            const std::string spelled = "--" + name + " " + id;
            const Outcome chosen = withArg(spelled);
            EXPECT_TRUE(chosen.accepted) << chosen.error;
            if (o->Attribute("arg-set")) {
                EXPECT_EQ(attribute(o, "arg-set"), spelled);
                EXPECT_NE(chosen.fields, displayDefaults()) << id;
            } else {
                ++withoutArg;
                EXPECT_EQ(chosen.fields, displayDefaults()) << id;
            }
        }
        EXPECT_EQ(withoutArg, 1);
    }
}

// Every option the program takes to change a setting can be set here; the
// "no-random-..." ones only undo a file's random flag, which a clear check
// box cannot express.
TEST_F(XscreensaverDescription, CoversEverySettingsOption) {
    std::set<std::string> named;
    for (const char* kind : {"number", "boolean", "option"}) {
        for (const XMLElement* e : all(kind)) {
            for (const char* a : {"arg", "arg-set"}) {
                const std::vector<std::string> w = words(attribute(e, a));
                if (!w.empty()) named.insert(w[0]);
            }
        }
    }
    for (const ModuleOption& o : moduleOptions()) {
        const std::string name(o.name);
        if (name.starts_with("no-random-")) continue;
        EXPECT_TRUE(named.count("--" + name)) << name;
    }
}

TEST(ManualPage, DescribesEverySwitchAndOption) {
    const std::string page = testing::readFile(kSource + "/dist/plorvane.6");
    ASSERT_FALSE(page.empty());
    for (const char* s : {"/S", "/C", "/P", "/A", "\\-\\-root", "\\-\\-window\\-id", "\\-\\-render"})
        EXPECT_NE(page.find(s), std::string::npos) << s;
    for (const ModuleOption& o : moduleOptions()) {
        std::string escaped = "\\-\\-";
        for (char c : o.name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(page.find(escaped), std::string::npos) << o.name;
    }
}

}  // namespace
}  // namespace plorvane
