/*
 * Maps a console colour index to its packed colour through a fixed table of 16 entries.
 */
#include "drawing/colour.h"

#include <array>

namespace plorvane {

Colour consoleColour(int index) {
    static constexpr std::array<Colour, 16> kConsole = {
        packColour(0, 0, 0),       packColour(0, 0, 128),     packColour(0, 128, 0),
        packColour(0, 128, 128),   packColour(128, 0, 0),     packColour(128, 0, 128),
        packColour(128, 128, 0),   packColour(192, 192, 192), packColour(128, 128, 128),
        packColour(0, 0, 255),     packColour(0, 255, 0),     packColour(0, 255, 255),
        packColour(255, 0, 0),     packColour(255, 0, 255),   packColour(255, 255, 0),
        packColour(255, 255, 255),
    };
    // Only the low four bits of the index count: 17 gives entry 1, and -1, all bits set once cast,
    // gives entry 15.
    return kConsole[static_cast<std::size_t>(index) & 15u];
}

}  // namespace plorvane
