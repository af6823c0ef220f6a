// A font file as the title letters' face is read: FreeType opens it from
// memory and every character's outline is flattened and tessellated into
// glyph lists (without a GL context the list calls do nothing, so only the
// outline path runs).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>

#include "platform/outline_face.h"

namespace {

FT_Library library() {
  static FT_Library lib = nullptr;
  if (!lib && FT_Init_FreeType(&lib) != 0) lib = nullptr;
  return lib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!library()) return 0;
  auto face = std::make_unique<OutlineFace>();
  if (FT_New_Memory_Face(library(), data, FT_Long(size), 0, &face->face) != 0) return 0;
  GlyphOutlineMetrics metrics[256];
  // The show's chord deviation and extrusion, and the line format.
  buildOutlineGlyphLists(face.get(), 0, 256, 1, 0.002f, 0.2f, GlyphListFormat::Polygons, metrics);
  buildOutlineGlyphLists(face.get(), 32, 96, 1, 0.02f, 0.0f, GlyphListFormat::Lines, nullptr);
  FT_Done_Face(face->face);
  return 0;
}
