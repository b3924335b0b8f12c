#pragma once
// Filling runs of pixels with one colour, the inner loop of clears, boxes and
// flood fills. std::fill on 32-bit values is not turned into wide stores by
// every compiler, so runs are written 8 bytes (two pixels) at a time, or with
// memset when all four bytes of the colour are equal.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "drawing/colour.h"

namespace plorvane {

inline void fillPixels(Colour* p, std::size_t n, Colour c) {
    const unsigned byte = c & 0xFFu;
    if (c == byte * 0x01010101u) {
        std::memset(p, static_cast<int>(byte), n * sizeof(Colour));
        return;
    }
    if (n > 0 && (reinterpret_cast<std::uintptr_t>(p) & 7u) != 0) {
        *p++ = c;
        --n;
    }
    const std::uint64_t pair = static_cast<std::uint64_t>(c) | (static_cast<std::uint64_t>(c) << 32);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(p + i, &pair, 8);
        std::memcpy(p + i + 2, &pair, 8);
        std::memcpy(p + i + 4, &pair, 8);
        std::memcpy(p + i + 6, &pair, 8);
    }
    for (; i + 2 <= n; i += 2) std::memcpy(p + i, &pair, 8);
    if (i < n) p[i] = c;
}

}  // namespace plorvane
