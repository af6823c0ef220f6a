// A font file as the title letters' face is read: FreeType opens it from
// memory and every character's outline is flattened and tessellated, in the
// show's polygon format and as line loops. Runs that leave the vertex array
// or normals that do not pair with the vertices abort.
#include <cstdint>
#include <cstdlib>

#include "platform/outline_glyphs.h"

namespace {

void check(const GlyphOutline& glyph, bool lit) {
  if (lit ? glyph.normals.size() != glyph.vertices.size() : !glyph.normals.empty()) std::abort();
  for (const GlyphRun& run : glyph.runs) {
    if (run.count == 0 || run.first > glyph.vertices.size() ||
        run.count > glyph.vertices.size() - run.first)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OutlineFace* face = openMemoryOutlineFace(data, size);
  if (!face) return 0;
  GlyphOutline glyph;
  // The show's chord deviation and extrusion, then a coarser line format.
  for (uint32_t c = 0; c < 256; ++c) {
    readGlyphOutline(face, c, 0.002f, 0.2f, GlyphOutlineFormat::Polygons, &glyph);
    check(glyph, true);
  }
  for (uint32_t c = 32; c < 128; ++c) {
    readGlyphOutline(face, c, 0.02f, 0.0f, GlyphOutlineFormat::Lines, &glyph);
    check(glyph, false);
  }
  closeOutlineFace(face);
  return 0;
}
