#pragma once
// The settings of the web page, from its address: the names of the module
// options (`?shapes=pattern&size=200&colours=basic`), a flag as `name=1` or
// `name=0` (`random-size=0` is `--no-random-size`), and three of the page's
// own: `palette=ff0000,00ff00` (the user palette, red green blue in hex, 1
// to 64 colours), `seed=N` (the random source's seed) and `run=1` (show mode
// at once, in the window).
//
// A value that cannot be read is named in one line and left out; the rest
// still apply, so the page always has settings to draw with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/colour.h"
#include "platform/random.h"
#include "settings/settings_file.h"
#include "settings/settings_overrides.h"

namespace plorvane {

struct WebPageSettings {
    SettingsOverrides overrides;
    // Packed colours for palette slots 1, 2, ...; empty: the palette stays.
    std::vector<Colour> palette;
    std::optional<std::uint64_t> seed;
    bool run = false;
};

struct WebPageRead {
    WebPageSettings settings;
    // One line for each name or value that was left out.
    std::vector<std::string> errors;
};

// Reads an address's query, with or without its leading '?'; names and
// values are percent-decoded ('+' is a blank).
WebPageRead readWebPageQuery(std::string_view query);

// What the display reads in the page: no settings file (the display's
// defaults), the page's settings over them, then the display's clamps and
// random size (drawn from `random`, as the display draws it). A palette
// sets the slots and the colour count (the defaults' colours are the user
// palette's).
DisplaySettings webPageDisplaySettings(const WebPageSettings& page, RandomSource& random);

}  // namespace plorvane
