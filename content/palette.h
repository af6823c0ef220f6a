// The show's eight-colour palette, filled once at start-up before the
// procedural textures are generated.
#pragma once

#include "base/math.h"

constexpr int kPaletteSize = 8;
extern Vec4 palette[kPaletteSize];

// Fills `palette` from its 8-bit table; returns 0 (start-up step result).
int fillPalette();
