#pragma once
// Settings, derived values and working state of the shape generator, under
// the names the rest of the program uses. Each form that makes pictures holds
// one copy for its whole life; a picture reads the settings from it and
// leaves its results in it for the next picture and for the form.

#include <array>
#include <cstdint>
#include <vector>

#include "drawing/colour.h"
#include "palettes/palette_file.h"

namespace plorvane {

// `makeshape` makes one large shape, `makeshape2` a tiled pattern.
enum class PictureMode { single, pattern };

struct GeneratorState {
    // ---- Settings that shape the outline (the display form's starting values)
    double swidth = 200;     // size of the shape: 40 to 400 (random: 40 to 399)
    double detailf = 20;     // detail, 1 to 25
    double complexy4 = 1;    // complexity, 1 to 25: sets the collision limit
    double sharpf = 2;       // smoothness, 1 to 9
    double complexy = 2;     // 1 "Shapes Regular", 2 "Shapes Fancy"
    double sizeran = 0;      // 1: size drawn at random
    double detran = 0;       // 1: detail drawn at random
    double compran = 0;      // 1: complexity drawn at random
    double smoothran = 0;    // 1: smoothness drawn at random
    double smode2 = 0;       // 0 animated, 1 stationary
    double mpattern = 1;     // 0 single shape, 1 pattern (the form chooses the call)
    double nsides = 0;       // set to 4 by every picture
    double centerf = 1;      // set from the mode by every picture, 0 after it
    std::int32_t smode22 = 0;  // 0 after the settings were read, 1 after a single shape

    // ---- Colour mode and palette
    double tcolor = 1;         // 0 basic colours, anything else true colour
    double tcolor2 = 1;        // 1: recolour the largest regions with the palette
    std::int16_t upalette = 0; // 1: a random palette file for every picture
    PaletteSlots palcolors{};  // slots 1 to 64; 0 empty, colour, or -1..-7 shade code
    double numcolors = 0;      // palette slot count (read with a palette file)
    double numsquare = 0;      // first empty slot after a random palette pick

    // ---- Derived for one picture
    double detailfz = 0;  // detail period
    double hitlimit = 0;  // collision limit
    double circle2 = 0;   // 1 when the smoothness level is 1 or more
    double smooth3 = 0;   // 1 when the smoothness level is 2 or more
    double rough = 0;     // 1 when circle2 is 0; always 1 in a pattern
    double diag = 0;      // offset of the diagonal pens' start from the centre

    // ---- The walk (left where the last step put it; no later phase reads it)
    double a = 0, b = 0;          // pen 0; the tiling keeps its tile position here
    std::array<double, 8> px{};   // p1x .. p7x (index 0 unused: pen 0 is a, b)
    std::array<double, 8> py{};   // p1y .. p7y
    std::array<double, 8> qx{};   // q0x .. q7x, the diagonal pens
    std::array<double, 8> qy{};   // q0y .. q7y
    double stepx = 0, stepy = 0;
    double turnx = 0, turny = 0;
    double bendx = 0, bendy = 0;
    double swayx = 0, swayy = 0;
    std::array<double, 8> chainx{};  // chain(1) .. chain(6) for smoothness up to 9
    std::array<double, 8> chainy{};
    double detcount = 0;
    double detlimit = 0;
    double hhmn = 0;      // collision count of the last attempt
    int attempts = 0;     // attempts the last picture needed (kept or thrown away)
    std::int64_t walkSteps = 0;          // steps of all those attempts
    std::int64_t keptWalkSteps = 0;      // steps of the attempt that was kept
    bool outlineClosed = false;          // whether the kept outline closed

    // ---- Colours and regions
    std::int32_t lastColour = 0;             // last candidate of the region colour draw
    std::vector<std::int32_t> usedColours;   // row list, entries 1 .. usedCount
    int usedCount = 0;
    std::int32_t fillColour = 0;             // colour of the next flood fills
    int regionCount = 0;                     // region table, entries 1 .. regionCount
    std::vector<Colour> regionColour;
    std::vector<std::int64_t> regionArea;
    std::vector<int> regionSeedX;
    std::vector<std::int32_t> regionSeedY;

    // ---- Left for the form
    double abb = 0, dbb = 0;   // the tiling's leftover (the display's sprite position shares them)
    double bbmv = 0;           // 1 after a single shape, 2 after a pattern
    double mpattern2 = 0;      // mode of the last picture
    std::int16_t ggbbb = 0;    // 0 after a single shape, 1 after a pattern
};

}  // namespace plorvane
