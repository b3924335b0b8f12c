/*
 * Reads and writes decimal doubles with a full stop as the decimal point, whatever the locale.
 * When the library has floating-point from_chars and to_chars, the plorvane functions forward to
 * them. Otherwise the portable versions do the same job with strtod and snprintf, swapping the
 * locale's decimal point for a full stop in both directions. readDecimal reports where it stopped
 * and an error code, like from_chars. writeDecimal returns the end of the text, or null when the
 * text does not fit.
 */
#include "files/decimal_number.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The library's floating-point from_chars and to_chars, where it has them.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define PLORVANE_LIBRARY_FLOAT_CHARS 1
#endif

namespace plorvane {

namespace portable {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C library's decimal point in the process's locale.
char localeDecimalPoint() {
    // The locale is looked up on every call, so a locale change between calls is seen; a missing
    // or empty point falls back to '.'.
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

bool startsWithWord(const char* p, const char* last, const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - p) < n) return false;
    // OR-ing 0x20 lowercases ASCII letters, so "INF" and "Inf" match; the word passed in must be
    // lowercase.
    for (std::size_t i = 0; i < n; ++i)
        if ((p[i] | 0x20) != word[i]) return false;
    return true;
}

}  // namespace

DecimalRead readDecimal(const char* first, const char* last, double& value) {
    const char* p = first;
    // Only a minus sign is taken; a leading '+' leaves no digits and fails.
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    // Infinity and not-a-number, as from_chars takes them.
    if (startsWithWord(p, last, "inf")) {
        const char* end = p + 3;
        // "infinity" wins when it is all there: "infx" stops after 3 characters, "infinityx" after
        // 8.
        if (startsWithWord(p, last, "infinity")) end = p + 8;
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {end, std::errc{}};
    }
    if (startsWithWord(p, last, "nan")) {
        const char* end = p + 3;
        // The bracketed part is consumed only when it is closed: "nan(ab" ends right after "nan".
        if (end < last && *end == '(') {
            const char* q = end + 1;
            while (q < last && (isDigit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') end = q + 1;
        }
        value = negative ? -std::nan("") : std::nan("");
        return {end, std::errc{}};
    }
    // The longest number of the grammar.
    const char* digitsStart = p;
    std::size_t digits = 0;
    while (p < last && isDigit(*p)) ++p, ++digits;
    const char* point = nullptr;
    if (p < last && *p == '.') {
        point = p++;
        while (p < last && isDigit(*p)) ++p, ++digits;
    }
    // A digit is needed on at least one side of the point: ".5" and "5." are read, but "." and "-"
    // fail with the end left at first.
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        // An exponent counts only with digits after it: "1e+" is read as 1, stopping at the 'e'.
        if (q < last && isDigit(*q)) {
            while (q < last && isDigit(*q)) ++q;
            p = q;
        }
    }
    // strtod reads the copy, with the locale's decimal point in place of
    // the full stop.
    std::string text(digitsStart, p);
    // In a locale whose decimal point is a comma, "3.25" becomes "3,25" before strtod reads it.
    if (point) text[static_cast<std::size_t>(point - digitsStart)] = localeDecimalPoint();
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An infinite, zero or subnormal result with ERANGE is reported as out of range and leaves
    // value unchanged.
    if (errno == ERANGE && (std::isinf(v) || v == 0.0 || !std::isnormal(v)))
        return {p, std::errc::result_out_of_range};
    value = negative ? -v : v;
    return {p, std::errc{}};
}

char* writeDecimal(char* first, char* last, double value, int precision) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    // Null when snprintf fails, when its text would not fit the 64-byte buffer, or when the
    // caller's room is too small.
    if (n < 0 || n >= static_cast<int>(sizeof buf) || n > last - first) return nullptr;
    const char point = localeDecimalPoint();
    for (int i = 0; i < n; ++i) first[i] = buf[i] == point ? '.' : buf[i];
    return first + n;
}

}  // namespace portable

DecimalRead readDecimal(const char* first, const char* last, double& value) {
#ifdef PLORVANE_LIBRARY_FLOAT_CHARS
    const std::from_chars_result r = std::from_chars(first, last, value);
    return {r.ptr, r.ec};
#else
    return portable::readDecimal(first, last, value);
#endif
}

char* writeDecimal(char* first, char* last, double value, int precision) {
#ifdef PLORVANE_LIBRARY_FLOAT_CHARS
    // The general format with a precision gives the same choice of notation as %.*g in the
    // portable version.
    const std::to_chars_result r = std::to_chars(first, last, value, std::chars_format::general, precision);
    return r.ec == std::errc{} ? r.ptr : nullptr;
#else
    return portable::writeDecimal(first, last, value, precision);
#endif
}

}  // namespace plorvane
