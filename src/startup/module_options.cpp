/*
 * Reads the settings options of module mode from a command line into SettingsOverrides and lists
 * them for --help. One table, built once by entries(), pairs each option's name, value text and
 * help line with an Apply that parses the value and stores it through a pointer to a
 * SettingsOverrides member. readModuleOption finds the entry by name, takes the value from the
 * same word or the next, and turns a refused value into a one-line error; moduleOptions and
 * moduleOptionsUsage read the same table in its order.
 */
#include "startup/module_options.h"

#include <cmath>
#include <functional>
#include <optional>

#include "files/decimal_number.h"

namespace plorvane {

namespace {

// What an option does with its value: false when the value is not one it
// takes. A flag gets an empty value.
using Apply = std::function<bool(std::string_view value, SettingsOverrides&)>;

struct OptionEntry {
    ModuleOption option;
    Apply apply;
};

// Only a text that is wholly one finite decimal number gives a value: "12.5" gives 12.5, while "",
// "12x", a read error or an infinite or NaN result give nullopt.
std::optional<double> number(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const DecimalRead read = readDecimal(text.data(), end, v);
    if (text.empty() || read.error != std::errc{} || read.end != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// An out-of-range number is brought into range by `clamp` and accepted; only a value that is no
// number gives false, leaving the field as it was.
Apply numberOption(double (*clamp)(double), std::optional<double> SettingsOverrides::*field) {
    return [clamp, field](std::string_view value, SettingsOverrides& o) {
        const std::optional<double> v = number(value);
        if (!v) return false;
        o.*field = clamp(*v);
        return true;
    };
}

// Matches exactly, case included: for shapes "pattern" stores 1, while "Pattern" matches nothing
// and gives false with the field unchanged.
template <typename T>
Apply choiceOption(std::vector<std::pair<std::string_view, T>> choices, std::optional<T> SettingsOverrides::*field) {
    return [choices = std::move(choices), field](std::string_view value, SettingsOverrides& o) {
        for (const auto& [word, v] : choices) {
            if (value == word) {
                o.*field = v;
                return true;
            }
        }
        return false;
    };
}

// The value is ignored; readModuleOption refuses a flag written with '=' before this is reached.
Apply flagOption(double v, std::optional<double> SettingsOverrides::*field) {
    return [v, field](std::string_view, SettingsOverrides& o) {
        o.*field = v;
        return true;
    };
}

const std::vector<OptionEntry>& entries() {
    using O = SettingsOverrides;
    // Built on the first call and kept. A random- flag and its no-random- partner write the same
    // field, so the later one wins: --random-size --no-random-size leaves sizeran at 0.
    static const std::vector<OptionEntry> table = {
        {{"size", "N", "size of the shape in pixels, 40 to 400"}, numberOption(clampSize, &O::swidth)},
        {{"detail", "N", "detail of the shape, 1 to 25"}, numberOption(clampDetail, &O::detailf)},
        {{"complexity", "N", "complexity, 1 to 25"}, numberOption(clampComplexity, &O::complexy4)},
        {{"smoothness", "N", "smoothness, 1 to 9"}, numberOption(clampSmoothness, &O::sharpf)},
        {{"seconds", "N", "seconds between pictures, 1 to 50"},
         [](std::string_view value, O& o) {
             const std::optional<double> v = number(value);
             if (!v) return false;
             o.timebl = clampSeconds(*v);
             return true;
         }},
        {{"shapes", "single|pattern", "one large shape, or a pattern of tiles"},
         choiceOption<double>({{"single", 0}, {"pattern", 1}}, &O::mpattern)},
        {{"motion", "animated|stationary", "the single shape drifts, or stays in the middle"},
         choiceOption<double>({{"animated", 0}, {"stationary", 1}}, &O::smode2)},
        {{"speed", "slow|fast", "speed of the drifting shape"},
         choiceOption<double>({{"slow", 1}, {"fast", 0}}, &O::nwait4)},
        {{"style", "regular|fancy", "regular shapes, or fancy ones that may turn back"},
         choiceOption<double>({{"regular", 1}, {"fancy", 2}}, &O::complexy)},
        {{"colours", "basic|true|user|random",
          "basic colours, true colour, user palette, random palette"},
         choiceOption<ColourMode>({{"basic", ColourMode::basic},
                                   {"true", ColourMode::trueColour},
                                   {"user", ColourMode::user},
                                   {"random", ColourMode::randomPalette}},
                                  &O::colourMode)},
        {{"random-size", "", "draw the size at random"}, flagOption(1, &O::sizeran)},
        {{"random-detail", "", "draw the detail at random for every picture"}, flagOption(1, &O::detran)},
        {{"random-complexity", "", "draw the complexity at random for every picture"}, flagOption(1, &O::compran)},
        {{"random-smoothness", "", "draw the smoothness at random for every picture"},
         flagOption(1, &O::smoothran)},
        {{"no-random-size", "", "the size as given, even if the settings file says random"},
         flagOption(0, &O::sizeran)},
        {{"no-random-detail", "", "the detail as given"}, flagOption(0, &O::detran)},
        {{"no-random-complexity", "", "the complexity as given"}, flagOption(0, &O::compran)},
        {{"no-random-smoothness", "", "the smoothness as given"}, flagOption(0, &O::smoothran)},
    };
    return table;
}

// "--size" and "-size" both give "size", "---size" gives "-size", which no entry matches, and a
// word without a dash gives empty, read as no option.
std::string_view withoutDashes(std::string_view a) {
    if (a.starts_with("--")) return a.substr(2);
    if (a.starts_with("-")) return a.substr(1);
    return {};
}

}  // namespace

const std::vector<ModuleOption>& moduleOptions() {
    static const std::vector<ModuleOption> options = [] {
        std::vector<ModuleOption> list;
        for (const OptionEntry& e : entries()) list.push_back(e.option);
        return list;
    }();
    return options;
}

OptionRead readModuleOption(const std::vector<std::string>& args, std::size_t& i, SettingsOverrides& overrides,
                            std::string& error) {
    const std::string_view word = withoutDashes(args[i]);
    if (word.empty()) return OptionRead::NotAnOption;
    // For "--size=120" the name is "size" and the value "120"; without '=', npos makes the name
    // the whole word.
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    for (const OptionEntry& e : entries()) {
        if (name != e.option.name) continue;
        const std::string shown = "--" + std::string(name);
        const bool flag = e.option.valueText.empty();
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (flag) {
                error = shown + " takes no value";
                return OptionRead::Error;
            }
            value = word.substr(equals + 1);
        } else if (!flag) {
            if (i + 1 >= args.size()) {
                error = shown + " needs a value: " + std::string(e.option.valueText);
                return OptionRead::Error;
            }
            // The next argument is taken whatever it is, so "--size --detail 5" fails with "--size
            // needs a number, not: --detail"; `i` stays advanced on that error too.
            value = args[++i];
        }
        if (!e.apply(value, overrides)) {
            // The message names what the option takes, as in "--shapes takes single|pattern, not:
            // round"; "--size=" reaches here with an empty value.
            const bool numeric = e.option.valueText == "N";
            error = shown + (numeric ? " needs a number, not: " : " takes " + std::string(e.option.valueText) + ", not: ") +
                    std::string(value);
            return OptionRead::Error;
        }
        return OptionRead::Read;
    }
    return OptionRead::NotAnOption;
}

std::string moduleOptionsUsage() {
    std::string text;
    for (const ModuleOption& o : moduleOptions()) {
        std::string head = "  --" + std::string(o.name);
        if (!o.valueText.empty()) head += " " + std::string(o.valueText);
        // Help texts line up at column 36; a head of 36 characters or more puts its help on the
        // next line, indented to that column.
        if (head.size() < 36) head.resize(36, ' ');
        else head += "\n" + std::string(36, ' ');
        text += head + std::string(o.help) + "\n";
    }
    return text;
}

}  // namespace plorvane
