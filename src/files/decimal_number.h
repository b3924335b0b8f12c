#pragma once
// Decimal numbers as the program's text files and options write them,
// always with a full stop, whatever the process's locale: reading the
// longest number at the start of a text (as std::from_chars does in its
// general form) and writing one in the general form with a given precision
// (as std::to_chars does, which is printf's %.*g). Where the C++ library
// lacks the floating-point forms of from_chars and to_chars (older libc++,
// which some toolchains bring), a portable form built on strtod and
// snprintf gives the same results.

#include <system_error>

namespace plorvane {

struct DecimalRead {
    const char* end = nullptr;  // just past the number read
    std::errc error{};          // invalid_argument: no number; result_out_of_range
};

// Reads [-]digits[.digits][e[+|-]digits] (or "inf", "nan") from [first,
// last) into `value`; as std::from_chars(first, last, value).
DecimalRead readDecimal(const char* first, const char* last, double& value);
// Writes `value` into [first, last) in the general form with `precision`
// significant digits; the end of what was written, or nullptr when it does
// not fit. As std::to_chars(first, last, value, general, precision).
char* writeDecimal(char* first, char* last, double value, int precision);

namespace portable {
// The portable forms, built everywhere so that every toolchain's tests hold
// them against its library's.
DecimalRead readDecimal(const char* first, const char* last, double& value);
char* writeDecimal(char* first, char* last, double value, int precision);
}  // namespace portable

}  // namespace plorvane
