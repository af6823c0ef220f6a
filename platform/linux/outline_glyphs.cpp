// Outline glyphs on FreeType: the outlines are read unscaled (font units)
// and walked into the shared flattener; tessellation and geometry are
// platform/common's.
#include "platform/linux/outline_face.h"

#include FT_BBOX_H
#include FT_OUTLINE_H

namespace {

int moveTo(const FT_Vector* to, void* user) {
  static_cast<GlyphFlattener*>(user)->moveTo(to->x, to->y);
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  static_cast<GlyphFlattener*>(user)->lineTo(to->x, to->y);
  return 0;
}

int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<GlyphFlattener*>(user)->conicTo(c->x, c->y, to->x, to->y);
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<GlyphFlattener*>(user)->cubicTo(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
  return 0;
}

}  // namespace

GlyphShapeCache* glyphShapeCache(OutlineFace* face) {
  return &face->shapes;
}

void flattenFaceGlyph(OutlineFace* face, uint32_t code, float deviation, GlyphShape* out) {
  GlyphShape& shape = *out;
  const FT_UInt index = FT_Get_Char_Index(face->face, ansiToUnicode(code));
  if (index == 0 || (code >= 0x80 && code < 0xA0 && ansiToUnicode(code) == 0)) return;
  if (FT_Load_Glyph(face->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
      0)
    return;
  FT_GlyphSlot slot = face->face->glyph;
  const double em = face->face->units_per_EM;
  shape.present = true;
  shape.metrics.cellIncX = static_cast<float>(slot->advance.x / em);
  shape.metrics.cellIncY = static_cast<float>(slot->advance.y / em);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return;

  FT_BBox box;
  FT_Outline_Get_BBox(&slot->outline, &box);
  shape.metrics.blackBoxX = static_cast<float>((box.xMax - box.xMin) / em);
  shape.metrics.blackBoxY = static_cast<float>((box.yMax - box.yMin) / em);
  shape.metrics.originX = static_cast<float>(box.xMin / em);
  shape.metrics.originY = static_cast<float>(box.yMax / em);

  // PostScript-wound outlines are turned so that every face walks its outer
  // contours clockwise, as TrueType does; the wall normals rely on it.
  if (FT_Outline_Get_Orientation(&slot->outline) == FT_ORIENTATION_POSTSCRIPT)
    FT_Outline_Reverse(&slot->outline);
  FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
  GlyphFlattener f(&shape, deviation * em);
  FT_Outline_Decompose(&slot->outline, &funcs, &f);
  f.closeContour();
  for (double& v : shape.xy) v /= em;  // to em units
}
