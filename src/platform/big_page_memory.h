#pragma once
// Pixel memory for surfaces as large as a screen. A full-screen surface is
// some 8 MB; faulting it in 4 KB pages costs tens of milliseconds on a
// virtual machine, in 2 MB pages well under one. Where the system offers
// transparent big pages (Linux), blocks of at least one big page are mapped
// on their own, aligned to it and advised to use them; smaller blocks, and
// every block on other systems, come from the free store. The POSIX version
// lives in platform/posix/, the Windows one in platform/win32/.

#include <cstddef>

#include "drawing/pixel_memory.h"

namespace plorvane {

// The size of one big page, the alignment of the blocks mapped on their own.
inline constexpr std::size_t kBigPageBytes = std::size_t{2} << 20;

PixelMemory& bigPagePixelMemory();

}  // namespace plorvane
