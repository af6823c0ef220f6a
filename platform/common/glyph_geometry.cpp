// Glyph geometry from flattened shapes: the GLU tessellator fills them with
// the non-zero rule TrueType outlines are drawn with, and the result is
// handed out as vertices and primitive runs. GL only lends the
// tessellator's types: nothing here draws.
#ifdef _WIN32
#include <windows.h>  // before GL/gl.h, which needs its calling conventions
#endif
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <deque>
#include <vector>

#include "platform/common/glyph_shape.h"

#ifdef _WIN32
// Turns a face's flattened glyph into either an extruded body with normals or flat line loops.
// readGlyphOutline takes the shape from the face's cache, flattening it when it is not built for
// the wanted deviation, and passes it to addPolygons or addLines. For polygons, GLU's callbacks
// collect triangle corners in a Tessellation; these become the front and back caps, and each
// contour edge becomes a wall quad. One tessellator object serves all calls.
#define TESS_CALLBACK CALLBACK
using TessCallback = void(CALLBACK*)();
#else
#define TESS_CALLBACK GLAPIENTRY
using TessCallback = _GLUfuncptr;
#endif

namespace {

// ---------------------------------------------------------------------------
// Tessellation

struct TessVertex {
  double p[3];
};

struct Tessellation {
  std::deque<TessVertex> vertices;  // stable addresses for GLU
  // Three successive pointers make one triangle; they point into `vertices` and are valid only as
  // long as it lives.
  std::vector<const TessVertex*> triangles;
  bool failed = false;
};

// The primitive type can be ignored, because with an edge flag callback set GLU sends only
// GL_TRIANGLES.
void TESS_CALLBACK tessBegin(GLenum, void*) {}
void TESS_CALLBACK tessEdgeFlag(GLboolean, void*) {}  // present so that GLU emits plain triangles
void TESS_CALLBACK tessVertex(void* vertex, void* user) {
  static_cast<Tessellation*>(user)->triangles.push_back(static_cast<const TessVertex*>(vertex));
}
// GLU calls this where it needs a vertex of its own, such as at a crossing of contours. The new
// vertex must stay in place until the polygon ends, as its pointer comes back through tessVertex.
// Only the position matters here, so the blend weights are ignored.
void TESS_CALLBACK tessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
  auto* tess = static_cast<Tessellation*>(user);
  tess->vertices.push_back(TessVertex{{coords[0], coords[1], coords[2]}});
  *out = &tess->vertices.back();
}
void TESS_CALLBACK tessError(GLenum, void* user) {
  static_cast<Tessellation*>(user)->failed = true;
}

GLUtesselator* tessellator() {
  static GLUtesselator* tess = nullptr;
  // Kept after the first success; when gluNewTess fails the pointer stays null and the next call
  // tries again.
  if (tess) return tess;
  tess = gluNewTess();
  if (!tess) return nullptr;
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  // Without a given normal GLU derives one from the points and may choose -z for clockwise
  // contours, which would turn the triangles round.
  gluTessNormal(tess, 0, 0, 1);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(tessBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(tessEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(tessVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(tessCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(tessError));
  return tess;
}

// Fills the shape's interior; triangles come out counter-clockwise seen from +z.
void tessellate(const GlyphShape& shape, Tessellation* out) {
  GLUtesselator* tess = tessellator();
  if (!tess) return;
  // All points go in before GLU runs, so that a point's index in the shape is also its index here;
  // vertices added by tessCombine come after them.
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
  // An empty glyph, such as a space, gets no run at all.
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
  // Walking the list backwards turns corners a, b, c into c, b, a, so the back cap is
  // counter-clockwise seen from -z.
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
      // Contours don't repeat their first point, so the last edge has to wrap round to it.
      const int j = i + 1 < end ? i + 1 : start;
      const float ax = static_cast<float>(shape.xy[2 * i]),
                  ay = static_cast<float>(shape.xy[2 * i + 1]);
      const float bx = static_cast<float>(shape.xy[2 * j]),
                  by = static_cast<float>(shape.xy[2 * j + 1]);
      // The edge turned a quarter to the left: going up from (0,0) to (0,1) gives the normal
      // (-1,0).
      float nx = -(by - ay), ny = bx - ax;
      const float len = std::sqrt(nx * nx + ny * ny);
      // Two points may become equal when narrowed to float; the normal then stays zero instead of
      // dividing by zero.
      if (len > 0) nx /= len, ny /= len;
      const GlyphVec3 normal{nx, ny, 0};
      // With a positive extrusion this corner order is counter-clockwise seen from the side the
      // normal points to.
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
    // A line loop closes itself, so the first point isn't added again. Line outlines carry no
    // normals.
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
  // The cache has 256 entries; a higher code counts as read, with an empty outline.
  if (code > 255) return true;
  GlyphShapeCache* cache = glyphShapeCache(face);
  if (cache->deviation != deviation) {
    // Only marks the shapes stale; each is flattened again when it is next asked for.
    for (GlyphShape& s : cache->shapes) s.built = false;
    cache->deviation = deviation;
  }
  GlyphShape& shape = cache->shapes[code];
  if (!shape.built) {
    // Flattening appends to the shape, so points left from another deviation have to go first.
    shape = GlyphShape();
    flattenFaceGlyph(face, code, deviation, &shape);
    shape.built = true;
  }
  out->metrics = shape.metrics;
  if (format == GlyphOutlineFormat::Polygons) {
    addPolygons(shape, extrusion, out);
  } else {
    addLines(shape, out);
  }
  return true;
}
