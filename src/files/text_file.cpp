/*
 * Reads and writes the program's number text files. ValueReader holds a file's whole text, skips a
 * leading byte order mark, and hands out one field per readToken call. read turns each field into
 * a number with leadingNumber and, for whole types, rounds half to even and clamps. LineWriter
 * builds lines of numbers through formatNumber and ends each line with CR LF.
 */
#include "files/text_file.h"


#include <cmath>
#include <cstdlib>
#include <limits>

#include "files/decimal_number.h"
#include "platform/file_system.h"

namespace plorvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Int>
Int wholeInRange(double v) {
    // 2.5 gives 2, 3.5 gives 4, and 40000 read into an int16_t gives 32767.
    const std::int64_t r = roundHalfEven(v);
    if (r < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
    if (r > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

}  // namespace

ValueReader::ValueReader(std::string text) : text_(std::move(text)) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(text_).substr(0, kByteOrderMark.size()) == kByteOrderMark) pos_ = kByteOrderMark.size();
}

std::optional<ValueReader> ValueReader::open(const std::filesystem::path& path) {
    std::optional<std::string> text = readRegularFile(path, kMaxFileBytes);
    if (!text) return std::nullopt;
    return ValueReader(std::move(*text));
}

bool ValueReader::readToken(std::string_view& token) {
    const std::size_t n = text_.size();
    while (pos_ < n && (isBlank(text_[pos_]) || isLineBreak(text_[pos_]))) ++pos_;
    if (pos_ >= n) return false;
    if (text_[pos_] == ',') {
        ++pos_;
        token = std::string_view();
        return true;
    }
    const std::size_t start = pos_;
    while (pos_ < n && !isBlank(text_[pos_]) && !isLineBreak(text_[pos_]) && text_[pos_] != ',') ++pos_;
    token = std::string_view(text_).substr(start, pos_ - start);
    // Blanks and one comma after a value all belong to the one separator.
    while (pos_ < n && isBlank(text_[pos_])) ++pos_;
    if (pos_ < n && text_[pos_] == ',') ++pos_;
    return true;
}

bool ValueReader::read(double& target) {
    std::string_view token;
    if (!readToken(token)) return false;
    // A field with no number, an empty one included, reads as 0 and still counts as read.
    target = leadingNumber(token);
    return true;
}

bool ValueReader::read(std::int32_t& target) {
    double v = 0;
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
    // The sign is applied at the end, so readDecimal only sees unsigned text; "-0" gives -0.0.
    bool negative = false;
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
    // ".5" reads 0.5 and "5." reads 5, while "." or "abc" read 0, so "inf" and "nan" never reach
    // readDecimal.
    if (digits == 0) return 0.0;
    // An exponent counts only when at least one digit follows it.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // "1e5x" reads 100000, but "1e" and "1e+" stop before the e and read 1.
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) ++j;
            i = j;
        }
    }
    double value = 0.0;
    const DecimalRead result = readDecimal(text.data() + start, text.data() + i, value);
    if (result.error == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large has no value a field can hold.
        return 0.0;
    }
    if (result.error != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

std::int64_t roundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    // The clamp keeps the cast within int64. For -2.5: floor gives -3, the fraction is 0.5 and
    // fmod(-3, 2) = -1, so whole becomes -2, the even neighbour.
    constexpr double kLimit = 9.2e18;
    if (v >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (v <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    double whole = std::floor(v);
    const double fraction = v - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<std::int64_t>(whole);
}

std::string formatNumber(double v) {
    if (!std::isfinite(v) || v == 0.0) return " 0";  // also -0
    char buf[64];
    // A space holds a minus's place: -0.25 gives "-0.25" and 3 gives " 3".
    buf[0] = v < 0 ? '-' : ' ';
    const char* end = writeDecimal(buf + 1, buf + sizeof buf, std::fabs(v), 15);
    return std::string(static_cast<const char*>(buf), end ? end : buf + 1);
}

void LineWriter::line(std::initializer_list<double> values) {
    bool first = true;
    for (double v : values) {
        // Each value keeps its own sign column, so 1 and 2 come out as " 1  2".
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

}  // namespace plorvane
