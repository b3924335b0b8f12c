/*
 * Turns text into values and values into text for the program's plain-text files. ValueReader
 * holds a whole file's text and a cursor. readToken cuts the next field, and the read overloads
 * convert it with leadingNumber; the whole-number reads then round with roundHalfEven and clamp to
 * the target type. LineWriter builds output with formatNumber, and the UTF-8 helpers check, count,
 * cut and repair byte sequences.
 */
#include "platform/text_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/file_system.h"

namespace plorvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds half to even, then clamps to Int's range, so 40000.4 read into an int16 gives 32767 and
// -2.5 gives -2.
template <typename Int>
Int wholeInRange(double v) {
    const std::int64_t r = roundHalfEven(v);
    if (r < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
    if (r > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

}  // namespace

ValueReader::ValueReader(std::string text) : text_(std::move(text)) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Only a mark at the very start is skipped, by starting the cursor after it; text_ itself
    // keeps the three bytes.
    if (std::string_view(text_).substr(0, kByteOrderMark.size()) == kByteOrderMark) pos_ = kByteOrderMark.size();
}

std::optional<ValueReader> ValueReader::open(const std::filesystem::path& path) {
    // When no text comes back there is no reader at all; an empty text would still give a reader,
    // whose first read fails.
    std::optional<std::string> text = readRegularFile(path, kMaxFileBytes);
    if (!text) return std::nullopt;
    return ValueReader(std::move(*text));
}

bool ValueReader::readToken(std::string_view& token) {
    const std::size_t n = text_.size();
    while (pos_ < n && (isBlank(text_[pos_]) || isLineBreak(text_[pos_]))) ++pos_;
    if (pos_ >= n) return false;
    // A comma met before any value ends an empty field: in "1,,2" one call takes "1" and its
    // comma, this branch returns the empty token, and the next call gives "2".
    if (text_[pos_] == ',') {
        ++pos_;
        token = std::string_view();
        return true;
    }
    const std::size_t start = pos_;
    while (pos_ < n && !isBlank(text_[pos_]) && !isLineBreak(text_[pos_]) && text_[pos_] != ',') ++pos_;
    // The token is a view into text_, so it must not outlive the reader.
    token = std::string_view(text_).substr(start, pos_ - start);
    // Blanks and one comma after a value all belong to the one separator.
    while (pos_ < n && isBlank(text_[pos_])) ++pos_;
    if (pos_ < n && text_[pos_] == ',') ++pos_;
    return true;
}

bool ValueReader::read(double& target) {
    std::string_view token;
    if (!readToken(token)) return false;
    // An empty or non-numeric token reads as 0 and still counts as a read, so the cursor moves on
    // and the call returns true.
    target = leadingNumber(token);
    return true;
}

bool ValueReader::read(std::int32_t& target) {
    double v = 0;
    // Going through read(double) means the end of the text leaves target untouched here too.
    if (!read(v)) return false;
    target = wholeInRange<std::int32_t>(v);
    return true;
}

bool ValueReader::read(std::int16_t& target) {
    double v = 0;
    if (!read(v)) return false;
    target = wholeInRange<std::int16_t>(v);
    return true;
}

double leadingNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    // The sign is taken by hand because from_chars accepts a minus but no plus; only the magnitude
    // is parsed, and it is negated at the end.
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++digits;
    }
    // Digits before and after the point count together, so ".5" and "5." are numbers but "." or
    // "-" alone give 0.
    if (digits == 0) return 0.0;
    // An exponent counts only when at least one digit follows it.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) ++j;
            // Otherwise the 'e' ends the number: "3e" and "3e+x" read as 3, while "-1.5E2x" gives
            // -150.
            i = j;
        }
    }
    double value = 0.0;
    // from_chars sees only the span scanned above, so it parses exactly the sign-less number
    // found; "1e400" comes back out of range and gives 0.
    const auto result = std::from_chars(text.data() + start, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large has no value a field can hold.
        return 0.0;
    }
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

std::int64_t roundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    // A bound just below the int64 maximum of about 9.22e18, so the casts below stay in range;
    // larger magnitudes give this bound.
    constexpr double kLimit = 9.2e18;
    if (v >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (v <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    double whole = std::floor(v);
    const double fraction = v - whole;
    // A fraction of exactly one half rounds up only from an odd whole: 2.5 has floor 2 and stays
    // 2, while -2.5 has floor -3, which is odd, so it becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<std::int64_t>(whole);
}

std::string formatNumber(double v) {
    if (!std::isfinite(v) || v == 0.0) return " 0";  // also -0
    char buf[64];
    // The sign is written by hand and only the magnitude is formatted, so 3 gives " 3" and -0.25
    // gives "-0.25".
    buf[0] = v < 0 ? '-' : ' ';
    const auto result =
        std::to_chars(buf + 1, buf + sizeof buf, std::fabs(v), std::chars_format::general, 15);
    return std::string(buf, result.ptr);
}

void LineWriter::line(std::initializer_list<double> values) {
    bool first = true;
    for (double v : values) {
        // Each value already starts with its sign or blank, so {1, -2, 3} makes " 1 -2  3", and an
        // empty list gives a bare CR LF.
        if (!first) out_ += ' ';
        out_ += formatNumber(v);
        first = false;
    }
    out_ += "\r\n";
}

void LineWriter::text(std::string_view line) {
    out_.append(line);
    out_ += "\r\n";
}

// ---- UTF-8 text ----

std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // Leads 0x80 to 0xC1 and above 0xF4 fall to the last branch: continuation bytes, overlong
    // two-byte forms and leads past the Unicode range start no sequence.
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
    if (at + length > text.size()) return 0;
    // Only the second byte has a narrowed range; later bytes need just the continuation pattern
    // 10xxxxxx.
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8SequenceAt(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t characters = 0;
    // A byte that starts no sequence still moves on by one and counts as a character, so a lone
    // 0xFF between "a" and a two-byte character gives 3.
    for (std::size_t at = 0; at < text.size(); ++characters) at += std::max<std::size_t>(1, utf8SequenceAt(text, at));
    return characters;
}

std::string_view utf8Prefix(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    // Stops at the end of text, so asking for more characters than there are returns the whole
    // text.
    for (std::size_t taken = 0; taken < characters && at < text.size(); ++taken)
        at += std::max<std::size_t>(1, utf8SequenceAt(text, at));
    return text.substr(0, at);
}

std::string utf8Shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8SequenceAt(text, at);
        if (n == 0) {
            // Each bad byte is replaced on its own: a three-byte sequence cut short after two
            // bytes shows as two replacement characters.
            shown += "\xEF\xBF\xBD";
            ++at;
        } else {
            shown.append(text.substr(at, n));
            at += n;
        }
    }
    return shown;
}

}  // namespace plorvane
