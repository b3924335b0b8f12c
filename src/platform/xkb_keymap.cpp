/*
 * Builds a map from XKB key codes to the message keys Enter, Escape and Space by two passes over a
 * keymap's text. The first pass collects every "<NAME> = number;" pair into a table from name to
 * code. The second finds each "key <NAME>" block and takes the first symbol inside its first
 * bracket that is not a Group subscript. When messageKeyOfSymbol recognises that symbol, the name
 * is looked up in the table. The table must be complete before the second pass reads it.
 */
#include "platform/xkb_keymap.h"

#include <cctype>
#include <string>

namespace plorvane {

namespace {

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

// Only these five symbols map. Any other symbol gives nullopt, and the caller then skips the key.
std::optional<MessageKey> messageKeyOfSymbol(std::string_view symbol) {
    if (symbol == "Return" || symbol == "KP_Enter") return MessageKey::Enter;
    if (symbol == "Escape") return MessageKey::Escape;
    if (symbol == "space" || symbol == "KP_Space") return MessageKey::Space;
    return std::nullopt;
}

}  // namespace

std::map<std::uint32_t, MessageKey> messageKeysOfKeymap(std::string_view keymap) {
    // The codes: "<NAME> = 36;" (in xkb_keycodes; an alias's value is a
    // name, not a number).
    std::map<std::string, std::uint32_t, std::less<>> codes;
    // Each '<' starts a candidate. A name not followed by "=", a number and ";" is dropped, as an
    // alias whose value is a name is.
    for (std::size_t at = keymap.find('<'); at != std::string_view::npos; at = keymap.find('<', at + 1)) {
        const std::size_t end = keymap.find('>', at);
        if (end == std::string_view::npos) break;
        std::size_t p = skipBlanks(keymap, end + 1);
        if (p >= keymap.size() || keymap[p] != '=') continue;
        p = skipBlanks(keymap, p + 1);
        std::uint32_t code = 0;
        std::size_t digits = 0;
        // At most six digits are read, so the code stays below 1000000 and cannot overflow. A
        // seventh digit leaves p off the ';', so the entry is dropped.
        for (; p < keymap.size() && std::isdigit(static_cast<unsigned char>(keymap[p])) && digits < 6; ++p, ++digits)
            code = code * 10 + static_cast<std::uint32_t>(keymap[p] - '0');
        p = skipBlanks(keymap, p);
        // emplace keeps the first code when a name appears twice.
        if (digits > 0 && p < keymap.size() && keymap[p] == ';')
            codes.emplace(std::string(keymap.substr(at + 1, end - at - 1)), code);
    }
    // The symbols: "key <NAME> { [ Return ] };", or with a type,
    // "key <NAME> { type= ..., symbols[Group1]= [ Return ] };": the first
    // symbol of the first level.
    std::map<std::uint32_t, MessageKey> keys;
    constexpr std::string_view kKey = "key <";
    for (std::size_t at = keymap.find(kKey); at != std::string_view::npos; at = keymap.find(kKey, at + 1)) {
        // "key <" must start a statement: at the start of the text, or after a blank, ';' or '{'.
        // A match such as the tail of "hotkey <" is skipped.
        if (at > 0 && !isBlank(keymap[at - 1]) && keymap[at - 1] != ';' && keymap[at - 1] != '{') continue;
        const std::size_t nameStart = at + kKey.size();
        const std::size_t nameEnd = keymap.find('>', nameStart);
        if (nameEnd == std::string_view::npos) break;
        const std::size_t close = keymap.find("};", nameEnd);
        std::size_t bracket = keymap.find('[', nameEnd);
        // Skips subscripts such as "[Group1]" so that the bracket of the symbol list is the one
        // taken.
        while (bracket != std::string_view::npos && keymap.substr(bracket + 1, 5) == "Group")
            bracket = keymap.find('[', bracket + 1);
        // A bracket after this block's "};" belongs to a later key, so this key has no symbols of
        // its own.
        if (bracket == std::string_view::npos || (close != std::string_view::npos && bracket > close)) continue;
        const std::size_t from = skipBlanks(keymap, bracket + 1);
        std::size_t to = from;
        while (to < keymap.size() && !isBlank(keymap[to]) && keymap[to] != ',' && keymap[to] != ']') ++to;
        const std::optional<MessageKey> key = messageKeyOfSymbol(keymap.substr(from, to - from));
        if (!key) continue;
        const auto code = codes.find(keymap.substr(nameStart, nameEnd - nameStart));
        // emplace keeps the first key found for a code reached by two names.
        if (code != codes.end()) keys.emplace(code->second, *key);
    }
    return keys;
}

}  // namespace plorvane
