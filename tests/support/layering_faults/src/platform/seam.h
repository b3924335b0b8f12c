#pragma once
// A seam that reaches into a backend.
#include "platform/qt/qt_platform.h"
