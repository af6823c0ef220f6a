// The four outline fonts: the platform's glyph outlines compiled into display
// lists, and single-glyph drawing.
#include "render/outline_font.h"

#include <GL/gl.h>

#include "data/embedded.h"

// Turns glyph outlines into OpenGL display lists, one per character code, and draws single letters
// from them. createFonts registers the embedded face first, because createOutlineFont opens faces
// by name, and then builds each face twice, as polygons and as lines. drawGlyph needs only the
// font's listBase afterwards.
OutlineFonts outlineFonts;

const char kTinsnipsFace[] = "Tinsnips";
const char kArialFace[] = "Arial";

namespace {

constexpr float kChordDeviation = 0.002f;  // em
constexpr float kExtrusion = 0.2f;         // em, toward -z

GLenum primitiveMode(GlyphPrimitive primitive) {
  switch (primitive) {
    case GlyphPrimitive::Triangles:
      return GL_TRIANGLES;
    case GlyphPrimitive::Quads:
      return GL_QUADS;
    case GlyphPrimitive::LineLoop:
      break;
  }
  return GL_LINE_LOOP;
}

// The glyph in em units, then the move to the next glyph's origin.
void compileGlyphList(GLuint list, const GlyphOutline& glyph) {
  // When present, normals run parallel to the vertices: index i serves both.
  const bool lit = !glyph.normals.empty();
  // GL_COMPILE records without executing, so building a list leaves the current matrix alone.
  glNewList(list, GL_COMPILE);
  for (const GlyphRun& run : glyph.runs) {
    glBegin(primitiveMode(run.primitive));
    for (uint32_t i = run.first; i < run.first + run.count; ++i) {
      if (lit) glNormal3f(glyph.normals[i].x, glyph.normals[i].y, glyph.normals[i].z);
      glVertex3f(glyph.vertices[i].x, glyph.vertices[i].y, glyph.vertices[i].z);
    }
    glEnd();
  }
  // Part of the list, so every drawn glyph shifts the current matrix for good; a caller who needs
  // the old origin must save it.
  glTranslatef(glyph.metrics.cellIncX, glyph.metrics.cellIncY, 0);
  glEndList();
}

}  // namespace

void createOutlineFont(const char* face, OutlineFont& font, uint8_t lines) {
  // Reserved before the face is opened, so listBase is set even when the function returns early.
  font.listBase = glGenLists(kFontListCount);
  OutlineFace* f = openOutlineFace(face);
  if (!f) return;
  const GlyphOutlineFormat format =
      lines ? GlyphOutlineFormat::Lines : GlyphOutlineFormat::Polygons;
  GlyphOutline glyph;
  for (int c = 0; c < kFontGlyphCount; ++c) {
    readGlyphOutline(f, static_cast<uint32_t>(c), kChordDeviation, kExtrusion, format, &glyph);
    font.metrics[c] = glyph.metrics;
    compileGlyphList(font.listBase + static_cast<GLuint>(c), glyph);
  }
}

int createFonts() {
  if (registerMemoryFont(tinsnipsFont.bytes, tinsnipsFont.size) == 0) return 1;
  createOutlineFont(kTinsnipsFace, outlineFonts.tinsnipsPolygons, 0);
  createOutlineFont(kTinsnipsFace, outlineFonts.tinsnipsLines, 1);
  // Only the registration above decides the result; a face that fails to open does not change it.
  createOutlineFont(kArialFace, outlineFonts.arialPolygons, 0);
  createOutlineFont(kArialFace, outlineFonts.arialLines, 1);
  return 0;
}

void drawGlyph(const OutlineFont& font, unsigned char c) {
  glPushAttrib(GL_LIST_BIT);
  glListBase(font.listBase);
  // GL adds the list base to the byte: 'A' (65) runs list listBase + 65.
  glCallLists(1, GL_UNSIGNED_BYTE, &c);
  glPopAttrib();
}
