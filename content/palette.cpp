// The palette's 8-bit values.
#include "content/palette.h"

#include <cstdint>

// Converts a table of 8-bit colours to floats in the shared array, dividing by 255 so that a byte
// of 255 becomes 1; alpha is 1 throughout.
Vec4 palette[kPaletteSize];

namespace {

struct Rgb8 {
  uint8_t r, g, b;
};

constexpr Rgb8 kPalette8[kPaletteSize] = {
    {0, 0, 0},       {22, 68, 83},    {77, 135, 147},  {137, 126, 132},
    {176, 196, 203}, {192, 199, 209}, {255, 255, 255}, {240, 180, 80},
};

}  // namespace

int fillPalette() {
  for (int i = 0; i < kPaletteSize; ++i) {
    const Rgb8& c = kPalette8[i];
    palette[i] = Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
  }
  return 0;
}
