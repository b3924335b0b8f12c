#pragma once
// The settings options of module mode (--root, --window-id): each one
// replaces one setting of the settings file for this run only. A screen
// locker's settings window passes them; its defaults are the program's, so
// it passes nothing until the user changes something.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_overrides.h"

namespace plorvane {

struct ModuleOption {
    std::string_view name;       // without the dashes: "size"
    std::string_view valueText;  // what follows it: "N", "single|pattern"; empty for a flag
    std::string_view help;       // one line for --help
};

// Every settings option, in the order --help lists them.
const std::vector<ModuleOption>& moduleOptions();

enum class OptionRead {
    NotAnOption,  // args[i] is none of the settings options
    Read,         // taken into the overrides; `i` is at its last word
    Error,        // a settings option with a bad or missing value
};

// Reads the settings option at args[i]: "--name VALUE", "--name=VALUE" or a
// flag "--name"; one dash serves as well as two. Numbers out of range are
// brought into it as the configuration dialog's Done does. On an error
// `error` says what was wrong in one line.
OptionRead readModuleOption(const std::vector<std::string>& args, std::size_t& i, SettingsOverrides& overrides,
                            std::string& error);

// The lines of --help that describe the options.
std::string moduleOptionsUsage();

}  // namespace plorvane
