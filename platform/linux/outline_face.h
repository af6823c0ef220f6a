// The state behind an OutlineFace, shared by the face lookup
// (outline_faces.cpp) and the glyph outline reader (outline_glyphs.cpp).
// Internal to platform/linux/.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outline_glyphs.h"

// One flattened glyph in font units: closed contours without repeated end points.
struct GlyphShape {
  bool built = false;
  bool present = false;
  std::vector<double> xy;       // x, y pairs
  std::vector<int> contourEnd;  // one past each contour's last point
  GlyphOutlineMetrics metrics;
};

struct OutlineFace {
  std::string requested;
  std::string family;
  FT_Face face = nullptr;
  // Flattened glyphs by ANSI code, shared by the polygon and line builds.
  GlyphShape shapes[256];
  float shapeDeviation = -1;
};

// The Unicode code point of a character of the ANSI code page (Windows-1252);
// 0 for the few codes it leaves undefined.
uint32_t ansiToUnicode(uint32_t code);
