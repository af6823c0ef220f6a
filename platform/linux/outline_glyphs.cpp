// Outline glyphs: FreeType reads the outlines at one em, the curves are
// flattened to a chord deviation, the GLU tessellator fills them with the
// non-zero rule TrueType outlines are drawn with, and the result is handed
// out as vertices and primitive runs. GL only lends the tessellator's types:
// nothing here draws.
#include "platform/linux/outline_face.h"

#include FT_BBOX_H
#include FT_OUTLINE_H
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <deque>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Flattening

struct Flattener {
  GlyphShape* shape;
  double tolerance;  // font units
  double lastX = 0, lastY = 0;
  bool open = false;  // a contour has been started and not closed

  int contourStart() const { return shape->contourEnd.empty() ? 0 : shape->contourEnd.back(); }

  void point(double x, double y) {
    const size_t n = shape->xy.size();
    lastX = x;
    lastY = y;
    if (n > 2 * static_cast<size_t>(contourStart()) && shape->xy[n - 2] == x &&
        shape->xy[n - 1] == y)
      return;  // repeated point
    shape->xy.push_back(x);
    shape->xy.push_back(y);
  }
  // Uniform steps, as many as keep each chord within the tolerance of the
  // curve: n steps leave at most bound / n² (bound from the second differences).
  int steps(double bound) const {
    const int n = static_cast<int>(std::ceil(std::sqrt(bound / tolerance)));
    return n < 1 ? 1 : n;
  }
  void closeContour() {
    if (!open) return;
    open = false;
    const int start = contourStart();
    int end = static_cast<int>(shape->xy.size() / 2);
    if (end - start >= 2 && shape->xy[2 * start] == shape->xy[2 * end - 2] &&
        shape->xy[2 * start + 1] == shape->xy[2 * end - 1]) {
      shape->xy.resize(shape->xy.size() - 2);  // the closing point repeats the first
      --end;
    }
    if (end - start < 3) {
      shape->xy.resize(2 * start);  // fewer than three points cover nothing
    } else {
      shape->contourEnd.push_back(end);
    }
  }
};

int moveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->closeContour();
  f->open = true;
  f->point(to->x, to->y);
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  static_cast<Flattener*>(user)->point(to->x, to->y);
  return 0;
}

int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const double x0 = f->lastX, y0 = f->lastY;
  const double dx = x0 - 2.0 * c->x + to->x, dy = y0 - 2.0 * c->y + to->y;
  const int n = f->steps(std::sqrt(dx * dx + dy * dy) / 4.0);  // |p0 - 2c + p2| / 4
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    f->point(u * u * x0 + 2 * u * t * c->x + t * t * to->x,
             u * u * y0 + 2 * u * t * c->y + t * t * to->y);
  }
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const double x0 = f->lastX, y0 = f->lastY;
  const double ax = x0 - 2.0 * c1->x + c2->x, ay = y0 - 2.0 * c1->y + c2->y;
  const double bx = c1->x - 2.0 * c2->x + to->x, by = c1->y - 2.0 * c2->y + to->y;
  const double m = std::fmax(std::sqrt(ax * ax + ay * ay), std::sqrt(bx * bx + by * by));
  const int n = f->steps(0.75 * m);  // max |B''| / 8 with |B''| <= 6 m
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    f->point(u * u * u * x0 + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x,
             u * u * u * y0 + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y);
  }
  return 0;
}

void flattenGlyph(OutlineFace* face, uint32_t code, float deviation) {
  GlyphShape& shape = face->shapes[code];
  shape = GlyphShape();
  shape.built = true;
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
  Flattener f{&shape, deviation * em};
  FT_Outline_Decompose(&slot->outline, &funcs, &f);
  f.closeContour();
  for (double& v : shape.xy) v /= em;  // to em units
}

// ---------------------------------------------------------------------------
// Tessellation

struct TessVertex {
  double p[3];
};

struct Tessellation {
  std::deque<TessVertex> vertices;  // stable addresses for GLU
  std::vector<const TessVertex*> triangles;
  bool failed = false;
};

void GLAPIENTRY tessBegin(GLenum, void*) {}
void GLAPIENTRY tessEdgeFlag(GLboolean, void*) {}  // present so that GLU emits plain triangles
void GLAPIENTRY tessVertex(void* vertex, void* user) {
  static_cast<Tessellation*>(user)->triangles.push_back(static_cast<const TessVertex*>(vertex));
}
void GLAPIENTRY tessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
  auto* tess = static_cast<Tessellation*>(user);
  tess->vertices.push_back(TessVertex{{coords[0], coords[1], coords[2]}});
  *out = &tess->vertices.back();
}
void GLAPIENTRY tessError(GLenum, void* user) {
  static_cast<Tessellation*>(user)->failed = true;
}

GLUtesselator* tessellator() {
  static GLUtesselator* tess = nullptr;
  if (tess) return tess;
  tess = gluNewTess();
  if (!tess) return nullptr;
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(tessBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(tessEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(tessVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tessCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(tessError));
  return tess;
}

// Fills the shape's interior; triangles come out counter-clockwise seen from +z.
void tessellate(const GlyphShape& shape, Tessellation* out) {
  GLUtesselator* tess = tessellator();
  if (!tess) return;
  for (size_t i = 0; i < shape.xy.size(); i += 2)
    out->vertices.push_back(TessVertex{{shape.xy[i], shape.xy[i + 1], 0}});
  gluTessBeginPolygon(tess, out);
  int start = 0;
  for (int end : shape.contourEnd) {
    gluTessBeginContour(tess);
    for (int i = start; i < end; ++i) gluTessVertex(tess, out->vertices[i].p, &out->vertices[i]);
    gluTessEndContour(tess);
    start = end;
  }
  gluTessEndPolygon(tess);
}

// ---------------------------------------------------------------------------
// Geometry

void addRun(GlyphOutline* out, GlyphPrimitive primitive, size_t first) {
  const size_t count = out->vertices.size() - first;
  if (count > 0)
    out->runs.push_back(
        GlyphRun{primitive, static_cast<uint32_t>(first), static_cast<uint32_t>(count)});
}

void addVertex(GlyphOutline* out, float x, float y, float z) {
  out->vertices.push_back(GlyphVec3{x, y, z});
}

void addLitVertex(GlyphOutline* out, float x, float y, float z, const GlyphVec3& normal) {
  addVertex(out, x, y, z);
  out->normals.push_back(normal);
}

void addPolygons(const GlyphShape& shape, float extrusion, GlyphOutline* out) {
  Tessellation tess;
  tessellate(shape, &tess);
  const float back = -extrusion;
  for (const TessVertex* v : tess.triangles)
    addLitVertex(out, static_cast<float>(v->p[0]), static_cast<float>(v->p[1]), 0, {0, 0, 1});
  for (size_t i = tess.triangles.size(); i-- > 0;) {
    const TessVertex* v = tess.triangles[i];
    addLitVertex(out, static_cast<float>(v->p[0]), static_cast<float>(v->p[1]), back, {0, 0, -1});
  }
  addRun(out, GlyphPrimitive::Triangles, 0);

  // Clockwise outer contours: the outside lies to the left of each edge.
  const size_t walls = out->vertices.size();
  int start = 0;
  for (int end : shape.contourEnd) {
    for (int i = start; i < end; ++i) {
      const int j = i + 1 < end ? i + 1 : start;
      const float ax = static_cast<float>(shape.xy[2 * i]),
                  ay = static_cast<float>(shape.xy[2 * i + 1]);
      const float bx = static_cast<float>(shape.xy[2 * j]),
                  by = static_cast<float>(shape.xy[2 * j + 1]);
      float nx = -(by - ay), ny = bx - ax;
      const float len = std::sqrt(nx * nx + ny * ny);
      if (len > 0) nx /= len, ny /= len;
      const GlyphVec3 normal{nx, ny, 0};
      addLitVertex(out, ax, ay, 0, normal);
      addLitVertex(out, bx, by, 0, normal);
      addLitVertex(out, bx, by, back, normal);
      addLitVertex(out, ax, ay, back, normal);
    }
    start = end;
  }
  addRun(out, GlyphPrimitive::Quads, walls);
}

void addLines(const GlyphShape& shape, GlyphOutline* out) {
  int start = 0;
  for (int end : shape.contourEnd) {
    const size_t first = out->vertices.size();
    for (int i = start; i < end; ++i)
      addVertex(out, static_cast<float>(shape.xy[2 * i]), static_cast<float>(shape.xy[2 * i + 1]),
                0);
    addRun(out, GlyphPrimitive::LineLoop, first);
    start = end;
  }
}

}  // namespace

bool readGlyphOutline(OutlineFace* face, uint32_t code, float deviation, float extrusion,
                      GlyphOutlineFormat format, GlyphOutline* out) {
  // Cleared rather than replaced, so that a caller reading glyph after glyph
  // into one outline reuses its storage.
  out->metrics = GlyphOutlineMetrics();
  out->vertices.clear();
  out->normals.clear();
  out->runs.clear();
  if (!face) return false;
  if (code > 255) return true;
  if (face->shapeDeviation != deviation) {
    for (GlyphShape& s : face->shapes) s.built = false;
    face->shapeDeviation = deviation;
  }
  GlyphShape& shape = face->shapes[code];
  if (!shape.built) flattenGlyph(face, code, deviation);
  out->metrics = shape.metrics;
  if (format == GlyphOutlineFormat::Polygons) {
    addPolygons(shape, extrusion, out);
  } else {
    addLines(shape, out);
  }
  return true;
}
