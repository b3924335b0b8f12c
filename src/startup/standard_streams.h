#pragma once
// The program's standard output and error as streams, made on first use.
// Making a stream costs the process its locale's tables (over half a
// megabyte of memory), so a display run that prints nothing never makes one.
// The streams write through the C library's stdout and stderr.

#include <iosfwd>

namespace plorvane {

std::ostream& standardOutput();
std::ostream& standardError();

}  // namespace plorvane
