// A font file as the title letters' face is read: FreeType opens it from
// memory and every character's outline is flattened and tessellated into
// glyph lists (without a GL context the list calls do nothing, so only the
// outline path runs).
#include <cstdint>

#include "platform/outline_glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OutlineFace* face = openMemoryOutlineFace(data, size);
  if (!face) return 0;
  GlyphOutlineMetrics metrics[256];
  // The show's chord deviation and extrusion, and the line format.
  buildOutlineGlyphLists(face, 0, 256, 1, 0.002f, 0.2f, GlyphListFormat::Polygons, metrics);
  buildOutlineGlyphLists(face, 32, 96, 1, 0.02f, 0.0f, GlyphListFormat::Lines, nullptr);
  closeOutlineFace(face);
  return 0;
}
