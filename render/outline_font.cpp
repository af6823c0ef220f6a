// The four outline fonts and single-glyph drawing.
#include "render/outline_font.h"

#include <GL/gl.h>

#include "data/embedded.h"

OutlineFont tinsnipsPolygons;
OutlineFont tinsnipsLines;
OutlineFont arialPolygons;
OutlineFont arialLines;

const char kTinsnipsFace[] = "Tinsnips";
const char kArialFace[] = "Arial";

namespace {

constexpr float kChordDeviation = 0.002f;  // em
constexpr float kExtrusion = 0.2f;         // em, toward -z

}  // namespace

void createOutlineFont(const char* face, OutlineFont& font, uint8_t lines) {
  font.listBase = glGenLists(kFontListCount);
  OutlineFace* f = openOutlineFace(face);
  buildOutlineGlyphLists(f, 0, kFontGlyphCount, font.listBase, kChordDeviation, kExtrusion,
                         lines ? GlyphListFormat::Lines : GlyphListFormat::Polygons, font.metrics);
}

int createFonts() {
  if (registerMemoryFont(tinsnipsFont.bytes, tinsnipsFont.size) == 0) return 1;
  createOutlineFont(kTinsnipsFace, tinsnipsPolygons, 0);
  createOutlineFont(kTinsnipsFace, tinsnipsLines, 1);
  createOutlineFont(kArialFace, arialPolygons, 0);
  createOutlineFont(kArialFace, arialLines, 1);
  return 0;
}

void drawGlyph(const OutlineFont& font, unsigned char c) {
  glPushAttrib(GL_LIST_BIT);
  glListBase(font.listBase);
  glCallLists(1, GL_UNSIGNED_BYTE, &c);
  glPopAttrib();
}
