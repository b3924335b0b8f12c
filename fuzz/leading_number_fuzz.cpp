// The number in a text field, for any text: always a finite value, blanks in
// front change nothing, a character that cannot continue a number changes
// nothing, and the value survives the general decimal form.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/text_file.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double v = plorvane::leadingNumber(text);
    require(std::isfinite(v));
    require(plorvane::leadingNumber(" \t " + text) == v);
    require(plorvane::leadingNumber(text + "x") == v);

    const std::int64_t whole = plorvane::roundHalfEven(v);
    if (std::fabs(v) < 4e15) require(std::fabs(static_cast<double>(whole) - v) <= 0.5);

    const std::string formatted = plorvane::formatNumber(v);
    require(!formatted.empty() && (formatted[0] == ' ' || formatted[0] == '-'));
    const double a = std::fabs(v);
    if (a < 1e300 && (a == 0 || a > 1e-300)) {
        const double back = plorvane::leadingNumber(formatted);
        require(std::fabs(back - v) <= 1e-14 * a);
    }
    return 0;
}
