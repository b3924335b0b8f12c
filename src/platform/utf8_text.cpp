/*
 * Handles program text as UTF-8 and converts file names. utf8SequenceAt is the one validator:
 * isUtf8 stops at its first 0, while utf8Length and utf8Prefix count a bad byte as one character,
 * and utf8Shown swaps each bad byte for U+FFFD. The path functions move bytes between std::string
 * and std::filesystem::path through char8_t strings, and pathText falls back to printable ASCII
 * for messages.
 */
#include "platform/utf8_text.h"

#include <algorithm>
#include <exception>

namespace plorvane {

std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text starts nothing, even when its bytes so far are
    // right.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8SequenceAt(text, at);
        // Returns false at the first bad sequence; an empty text counts as UTF-8.
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t characters = 0;
    // A byte starting no sequence moves the cursor one byte and counts as one character, so the
    // loop always advances and ends.
    for (std::size_t at = 0; at < text.size(); ++characters) at += std::max<std::size_t>(1, utf8SequenceAt(text, at));
    return characters;
}

std::string_view utf8Prefix(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < characters && at < text.size(); ++taken)
        at += std::max<std::size_t>(1, utf8SequenceAt(text, at));
    // The cut falls after the last whole sequence taken, so utf8Prefix("é!", 1) keeps both bytes
    // of é.
    return text.substr(0, at);
}

std::string utf8Shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8SequenceAt(text, at);
        if (n == 0) {
            // One replacement sequence of three bytes is added for every bad byte, so the result
            // can be longer than the input.
            shown += "\xEF\xBF\xBD";
            ++at;
        } else {
            shown.append(text.substr(at, n));
            at += n;
        }
    }
    return shown;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    // The bytes become char8_t unchanged, so the path reads them as UTF-8 whatever the locale.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::optional<std::string> utf8FromPath(const std::filesystem::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string pathText(const std::filesystem::path& path) {
    if (std::optional<std::string> text = utf8FromPath(path)) return *text;
    std::string ascii;
    // native() holds bytes on POSIX and UTF-16 units on Windows, so each non-printable unit, not
    // each character, becomes one "?".
    for (const auto c : path.native()) ascii += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    return ascii;
}

}  // namespace plorvane
