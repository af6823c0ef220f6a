// The state behind an OutlineFace, shared by the face lookup
// (outline_faces.cpp) and the glyph outline reader (outline_glyphs.cpp).
// Internal to platform/linux/.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/common/glyph_shape.h"

struct OutlineFace {
  std::string requested;
  std::string family;
  FT_Face face = nullptr;
  GlyphShapeCache shapes;
};
