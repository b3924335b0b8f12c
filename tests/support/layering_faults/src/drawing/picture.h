#pragma once
// A file of the ground floor that reaches up to start-up.
#include "drawing/colour.h"
#include "startup/dispatch.h"
