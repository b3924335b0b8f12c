#pragma once
// The program's plain-text files: values read one after another with tolerant
// reads, lines written with CR LF, numbers in the general decimal form, and
// files replaced atomically (or, for a one-line flag, written in place).
//
// Each operation opens, reads or writes, and closes its file by itself; there
// is no shared file handle.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace plorvane {

// Reads values one after another. Blanks (and tabs) are skipped; a comma, a
// run of blanks or a line end ends a value; empty lines are skipped. A read
// past the end fails and leaves its target unchanged. A value's text converts
// by the leading-number rule (text with no leading number reads as 0).
// A UTF-8 byte-order mark at the very start (as some editors write it) is
// skipped; it is no part of the first value.
class ValueReader {
public:
    explicit ValueReader(std::string text);

    // Opens a file for reading. Nothing when it cannot be opened: missing, a
    // folder, no permission. Files larger than kMaxFileBytes are read up to
    // that size; the rest counts as past the end.
    static std::optional<ValueReader> open(const std::filesystem::path& path);
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // The next value; false at the end of the text, leaving `target` as it was.
    bool read(double& target);
    // The next value made whole (halves to even) and limited to the range of
    // the target type; false at the end, leaving `target` as it was.
    bool read(std::int32_t& target);
    bool read(std::int16_t& target);

    // The raw text of the next value, without converting it.
    bool readToken(std::string_view& token);

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// The number in a text field: the value of the leading number of `text`.
// Leading blanks are skipped; the number ends at the first character that
// cannot continue it (sign, digits, one point, an exponent); fractions stay;
// text with no leading number, or a number too large for a double, gives 0.
double leadingNumber(std::string_view text);

// Nearest whole number, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4). NaN gives 0; values beyond the range of int64 are limited to it.
std::int64_t roundHalfEven(double v);

// A number in the general decimal form: a leading blank for values that are
// not negative, a minus sign for negative ones, whole numbers without a point,
// fractions with a point, at most 15 significant digits (exponent form only
// for very large or very small magnitudes).
std::string formatNumber(double v);

// Builds the text of a file line by line; every line ends with CR LF.
class LineWriter {
public:
    // One line of values in the general decimal form, separated by one blank.
    void line(std::initializer_list<double> values);
    void line(double value) { line({value}); }
    void text(std::string_view line);
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

// Replaces `path` with `content` atomically: writes a temporary file in the
// same folder, flushes it to disk and renames it over the old file. On any
// failure the old file, if any, is left whole, the temporary is removed, and
// the result is false with a one-line reason in `error` (when given).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::string* error = nullptr);

// Writes `content` into the file at `path` itself: opens it (created with
// mode 0600 when missing), empties it and writes. The file stays the same
// file: a symbolic link keeps pointing at it and its mode and owner stay, and
// the folder need not be writable when the file exists. Not atomic: a crash
// in between can leave the file empty or cut short, so it serves only small
// files whose loss costs nothing. Refuses, without waiting and without
// changing anything, a path that is not a regular file (a folder, a FIFO, a
// device). False with a one-line reason in `error` (when given) on failure.
// (On Windows a new file takes the access rules of its folder.)
bool writeFileInPlace(const std::filesystem::path& path, std::string_view content,
                      std::string* error = nullptr);

}  // namespace plorvane
