// A settings file that uses the toolkit.
#include <QString>

#include "palettes/palette_file.h"
