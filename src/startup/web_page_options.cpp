/*
 * Turns a web address's query into page settings plus one error line for each rejected pair, then
 * turns those settings into display settings. readWebPageQuery splits the query on '&' and '=' and
 * percent-decodes both halves. It handles seed, run and palette itself. Every other module option
 * is rebuilt as a command-line argument and passed to readModuleOption, so the page shares that
 * parser's checks and messages. webPageDisplaySettings reads settings with no file under the
 * gathered overrides, then lays any page palette over the slots from 1.
 */
#include "startup/web_page_options.h"

#include <charconv>
#include <filesystem>

#include "palettes/palette_file.h"
#include "startup/module_options.h"

namespace plorvane {

namespace {

// Returns 0 to 15, or -1 for a non-hex character, so callers test validity with >= 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as a form's fields are sent: '+' is a blank, "%41" is
// 'A'; a '%' without two hex digits stays as it is.
std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // Example: "%41" gives 4 * 16 + 1 = 65, 'A'. The check i + 2 < size makes sure both
            // digits exist, so a trailing "%4" is kept as it is.
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A module option with no value text is a flag. Unknown names return false, so the caller falls
// through to isOption.
bool isFlag(std::string_view name) {
    for (const ModuleOption& o : moduleOptions())
        if (o.name == name) return o.valueText.empty();
    return false;
}

bool isOption(std::string_view name) {
    for (const ModuleOption& o : moduleOptions())
        if (o.name == name) return true;
    return false;
}

// "ff0000,00ff00": red, green and blue in hex, one colour after another.
std::optional<std::vector<Colour>> readPalette(std::string_view text, std::string& error) {
    // Each comma-separated item, with an optional '#', must be exactly six hex digits. The first
    // bad item stops the read, and its text goes into the error. For example, "ff8000" packs 255,
    // 128, 0. An empty text or a trailing comma leaves an empty item, which fails.
    std::vector<Colour> colours;
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        if (item.starts_with('#')) item.remove_prefix(1);
        bool hex = item.size() == 6;
        for (char c : item) hex = hex && hexDigit(c) >= 0;
        if (!hex) {
            error = "palette takes colours as rrggbb, separated by commas, not: " + std::string(text.substr(0, comma));
            return std::nullopt;
        }
        const auto byte = [&](int at) { return hexDigit(item[at]) * 16 + hexDigit(item[at + 1]); };
        colours.push_back(packColour(byte(0), byte(2), byte(4)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // The count is checked only after every colour has been read, so the message states the real
    // count.
    if (colours.size() > static_cast<std::size_t>(kPaletteSlots)) {
        error = "palette holds at most " + std::to_string(kPaletteSlots) + " colours, not " +
                std::to_string(colours.size());
        return std::nullopt;
    }
    return colours;
}

}  // namespace

WebPageRead readWebPageQuery(std::string_view query) {
    WebPageRead read;
    WebPageSettings& s = read.settings;
    if (query.starts_with('?')) query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The query advances before the pair is handled, so each continue below still moves on.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string name = decode(pair.substr(0, equals));
        // A name without '=' gets an empty value, which seed rejects and run or a flag reads as
        // on.
        const std::string value = equals == std::string_view::npos ? "" : decode(pair.substr(equals + 1));

        if (name == "seed") {
            std::uint64_t seed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            // from_chars rejects a sign, any trailing characters such as "12x", and anything above
            // 2^64 - 1 (out of range).
            if (value.empty() || ec != std::errc{} || end != value.data() + value.size())
                read.errors.push_back("seed needs a whole number from 0 to 18446744073709551615, not: " + value);
            else
                s.seed = seed;
        } else if (name == "run") {
            if (value == "1" || value.empty()) s.run = true;
            else if (value == "0") s.run = false;
            else read.errors.push_back("run takes 1 or 0, not: " + value);
        } else if (name == "palette") {
            std::string error;
            if (std::optional<std::vector<Colour>> colours = readPalette(value, error)) s.palette = std::move(*colours);
            else read.errors.push_back(error);
        } else if (isFlag(name)) {
            // A flag is on with "1" (or no value) and off with "0": the
            // random ones turn into their "no-random" counterparts.
            std::string option;
            // Example: random-size=0 becomes --no-random-size, and no-random-size=0 drops "no-" to
            // give --random-size. A 0 on any other flag leaves option empty and is reported.
            if (value.empty() || value == "1") option = "--" + name;
            else if (value == "0" && name.starts_with("random-")) option = "--no-" + name;
            else if (value == "0" && name.starts_with("no-random-")) option = "--" + name.substr(3);
            if (option.empty()) {
                read.errors.push_back(name + " takes 1 or 0, not: " + value);
                continue;
            }
            std::vector<std::string> args = {option};
            std::size_t i = 0;
            std::string error;
            if (readModuleOption(args, i, s.overrides, error) != OptionRead::Read) read.errors.push_back(error);
        } else if (isOption(name)) {
            // Name and value travel as one argument, for example size=200 becomes "--size=200".
            std::vector<std::string> args = {"--" + name + "=" + value};
            std::size_t i = 0;
            std::string error;
            if (readModuleOption(args, i, s.overrides, error) != OptionRead::Read) {
                // The options' own messages name them with their dashes.
                if (error.starts_with("--")) error.erase(0, 2);
                read.errors.push_back(error);
            }
        } else {
            read.errors.push_back("unknown setting: " + name);
        }
    }
    return read;
}

DisplaySettings webPageDisplaySettings(const WebPageSettings& page, RandomSource& random) {
    // No settings file: the display's defaults under the page's settings.
    DisplaySettings s = readDisplaySettings(std::filesystem::path{}, random, &page.overrides);
    if (!page.palette.empty()) {
        // Page colours fill slots 1 to n, leaving slot 0 alone, and readPalette keeps n at or
        // below kPaletteSlots. Three colours set numcolors to 3.
        for (std::size_t i = 0; i < page.palette.size(); ++i)
            s.palcolors[i + 1] = static_cast<std::int32_t>(page.palette[i]);
        s.fields.numcolors = static_cast<double>(page.palette.size());
    }
    return s;
}

}  // namespace plorvane
