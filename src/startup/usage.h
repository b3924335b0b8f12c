#pragma once
// The short usage text and the version line.

#include <string>

namespace plorvane {

std::string usageText();
std::string versionText();

}  // namespace plorvane
