// Outline glyphs: FreeType reads the outlines at one em, the curves are
// flattened to a chord deviation, the GLU tessellator fills them with the
// non-zero rule TrueType outlines are drawn with, and the result is compiled
// into one GL display list per character.
#include "platform/outline_glyphs.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Faces

struct MemoryFont {
  std::string family;
  // Borrowed from the caller of registerMemoryFont, not copied. FreeType keeps reading from it
  // while a face opened on it exists, so the bytes must stay in place.
  const unsigned char* data;
  size_t size;
  long faceIndex;
};

// The ANSI code page's (Windows-1252) characters 0x80..0x9F; 0 = undefined.
// The rest of 0..255 is Latin-1 and maps to itself.
constexpr uint16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// For example, 0x80 becomes 0x20AC (the euro sign), 0x81 becomes 0 because it is undefined, and
// 0x41 passes through unchanged.
uint32_t ansiToUnicode(uint32_t code) {
  if (code >= 0x80 && code < 0xA0) return kAnsiHigh[code - 0x80];
  return code;
}

// One flattened glyph in font units: closed contours without repeated end points.
struct GlyphShape {
  // Set even when the character is missing or does not load, so that it is not tried again until
  // the deviation changes.
  bool built = false;
  bool present = false;
  std::vector<double> xy;       // x, y pairs
  // Contours of 4 and 3 points are stored as 4 and 7; each contour starts where the one before it
  // ended, the first at 0.
  std::vector<int> contourEnd;  // one past each contour's last point
  GlyphOutlineMetrics metrics;
};

}  // namespace

// One opened face with its glyph cache. The requested name is the lookup key, while the family is
// what was really found and may differ from it.
struct OutlineFace {
  std::string requested;
  std::string family;
  FT_Face face = nullptr;
  // Flattened glyphs by ANSI code, shared by the polygon and line builds.
  GlyphShape shapes[256];
  // The deviation, in ems, that the cached shapes were flattened with; a build with another value
  // marks them all stale.
  float shapeDeviation = -1;
};

namespace {

// Initialises the library on first use and returns null if that fails, in which case the next call
// tries again.
FT_Library freetype() {
  static FT_Library lib = nullptr;
  if (!lib && FT_Init_FreeType(&lib) != 0) lib = nullptr;
  return lib;
}

std::vector<MemoryFont>& memoryFonts() {
  static std::vector<MemoryFont> fonts;
  return fonts;
}

// Held by pointer because openOutlineFace hands out raw addresses, which must survive the vector
// growing.
std::vector<std::unique_ptr<OutlineFace>>& openFaces() {
  static std::vector<std::unique_ptr<OutlineFace>> faces;
  return faces;
}

bool sameName(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// Faces that fontconfig may hand out for a name because they have its
// metrics; anything else is a stand-in worth a warning.
bool metricCompatible(const char* requested, const std::string& family) {
  // The first name in a row is the one requested and the whole row is accepted as an answer. It
  // works in that direction only: a request for Arimo is not satisfied by Arial.
  static const char* const kAliases[][3] = {
      {"Arial", "Liberation Sans", "Arimo"},
  };
  if (sameName(family, requested)) return true;
  for (const auto& row : kAliases) {
    if (strcasecmp(row[0], requested) != 0) continue;
    for (const char* alias : row) {
      if (sameName(family, alias)) return true;
    }
  }
  return false;
}

struct SystemMatch {
  std::string file;
  int index = 0;
  std::string family;
  int weight = 0;
};

// Fontconfig returns its closest font, not necessarily the one named, so the caller has to compare
// family and weight itself. Without a match the output is left as it was.
bool matchSystemFont(const char* name, SystemMatch* out) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions must come before the match: the first applies the configured aliases and
  // rules, the second fills in the properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    // The strings belong to the match pattern, so they are copied before it is destroyed.
    out->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
      out->family = reinterpret_cast<const char*>(family);
    FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &out->weight);
  }
  FcPatternDestroy(match);
  return ok;
}

// Takes the system's answer only if it is bold and has the requested name or a metric-compatible
// one. Otherwise it warns and uses the sans-serif match; if that lookup fails too, whatever the
// first one found is kept.
FT_Face openSystemFace(const char* name, std::string* family) {
  SystemMatch m;
  if (!matchSystemFont(name, &m) ||
      !(metricCompatible(name, m.family) && m.weight >= FC_WEIGHT_BOLD)) {
    SystemMatch fallback;
    if (matchSystemFont("sans-serif", &fallback)) m = fallback;
    std::fprintf(stderr, "vantobel: no bold face \"%s\" found; using \"%s\" (%s)\n", name,
                 m.family.c_str(), m.file.c_str());
  }
  FT_Face face = nullptr;
  if (m.file.empty() || FT_New_Face(freetype(), m.file.c_str(), m.index, &face) != 0)
    return nullptr;
  *family = m.family;
  return face;
}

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
    // The index test keeps the first point of a contour from being compared with the last point of
    // the previous contour, which may lie at the same place.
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
    // A straight or degenerate curve has bound 0 and would get no steps; one step still carries
    // the contour to its end point.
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
      // Cutting back to the start without recording an end lets the next contour begin at the same
      // index.
      shape->xy.resize(2 * start);  // fewer than three points cover nothing
    } else {
      shape->contourEnd.push_back(end);
    }
  }
};

int moveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  // FreeType has no callback for the end of a contour, so each new one closes the one before. This
  // must precede the point, which would otherwise join the old contour.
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
  // With p0 (0,0), c (100,100) and p2 (200,0) the second difference is (0,-200), so the bound is
  // 50. A tolerance of 2 then gives sqrt(25) = 5 steps, and 50 / 25 = 2 is the deviation left.
  const int n = f->steps(std::sqrt(dx * dx + dy * dy) / 4.0);  // |p0 - 2c + p2| / 4
  for (int i = 1; i <= n; ++i) {
    // The start point is already stored, so i begins at 1; at i = n, u is 0 and the point lands
    // exactly on the curve's end.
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
  // The second derivative of a cubic runs linearly between 6 times these two differences, so the
  // longer of them bounds it over the whole curve.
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
  // Starting from a fresh shape drops points and metrics of an earlier deviation, so the early
  // returns below leave an empty glyph, not a stale one.
  shape = GlyphShape();
  shape.built = true;
  const FT_UInt index = FT_Get_Char_Index(face->face, ansiToUnicode(code));
  // Index 0 is the font's missing-glyph box, which is not to be drawn; undefined ANSI codes are
  // turned away even if the font maps character 0.
  if (index == 0 || (code >= 0x80 && code < 0xA0 && ansiToUnicode(code) == 0)) return;
  if (FT_Load_Glyph(face->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
      0)
    return;
  FT_GlyphSlot slot = face->face->glyph;
  const double em = face->face->units_per_EM;
  shape.present = true;
  // The glyph was loaded unscaled, so the values are in font units: an advance of 1024 at 2048
  // units per em becomes 0.5.
  shape.metrics.cellIncX = static_cast<float>(slot->advance.x / em);
  shape.metrics.cellIncY = static_cast<float>(slot->advance.y / em);
  // A space ends here: it has an advance but no points, and still counts as present.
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
  // The deviation comes in ems and the flattener works in font units: 0.01 at 2048 units per em is
  // a tolerance of 20.48.
  Flattener f{&shape, deviation * em};
  FT_Outline_Decompose(&slot->outline, &funcs, &f);
  // No further moveTo follows the last contour, so it has to be closed here or its end would never
  // be recorded.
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
// GLU calls this where contours cross or points coincide. The new vertex must live until the
// polygon ends, so it goes into the same deque; the weights are ignored because a vertex carries
// nothing but its position.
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
  // Fixing the normal spares GLU from working out a plane and makes the triangles
  // counter-clockwise from +z, whichever way the contours run.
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
  // The pointer given here reaches every callback as its user argument, which lets one shared
  // tessellator fill a different result each time.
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
// Display lists

void emitPolygons(const GlyphShape& shape, float extrusion) {
  Tessellation tess;
  tessellate(shape, &tess);
  const float back = -extrusion;
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, 1);
  for (const TessVertex* v : tess.triangles)
    glVertex3f(static_cast<float>(v->p[0]), static_cast<float>(v->p[1]), 0);
  glNormal3f(0, 0, -1);
  // The back face reuses the front triangles in reverse, so a, b, c becomes c, b, a and is
  // counter-clockwise seen from behind.
  for (size_t i = tess.triangles.size(); i-- > 0;) {
    const TessVertex* v = tess.triangles[i];
    glVertex3f(static_cast<float>(v->p[0]), static_cast<float>(v->p[1]), back);
  }
  glEnd();

  // Clockwise outer contours: the outside lies to the left of each edge.
  glBegin(GL_QUADS);
  int start = 0;
  for (int end : shape.contourEnd) {
    for (int i = start; i < end; ++i) {
      // The last point joins back to the first: in a contour of points 4 to 6, i = 6 gives j = 4.
      const int j = i + 1 < end ? i + 1 : start;
      const float ax = static_cast<float>(shape.xy[2 * i]),
                  ay = static_cast<float>(shape.xy[2 * i + 1]);
      const float bx = static_cast<float>(shape.xy[2 * j]),
                  by = static_cast<float>(shape.xy[2 * j + 1]);
      // The edge turned left by 90 degrees: an edge going straight up, (0,1), gives (-1,0). Holes
      // wind the other way, so their normals point into the opening.
      float nx = -(by - ay), ny = bx - ax;
      const float len = std::sqrt(nx * nx + ny * ny);
      // Points that differ as doubles can coincide as floats; such an edge has no length to divide
      // by.
      if (len > 0) nx /= len, ny /= len;
      glNormal3f(nx, ny, 0);
      // Front a, front b, back b, back a runs counter-clockwise seen from outside, in agreement
      // with the normal.
      glVertex3f(ax, ay, 0);
      glVertex3f(bx, by, 0);
      glVertex3f(bx, by, back);
      glVertex3f(ax, ay, back);
    }
    start = end;
  }
  glEnd();
}

// Draws the contours flat at z = 0, without tessellation or extrusion; the line loop supplies the
// closing edge.
void emitLines(const GlyphShape& shape) {
  int start = 0;
  for (int end : shape.contourEnd) {
    glBegin(GL_LINE_LOOP);
    for (int i = start; i < end; ++i)
      glVertex3f(static_cast<float>(shape.xy[2 * i]), static_cast<float>(shape.xy[2 * i + 1]), 0);
    glEnd();
    start = end;
  }
}

}  // namespace

int registerMemoryFont(const unsigned char* data, size_t size) {
  if (!data || size == 0 || !freetype()) return 0;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(freetype(), data, static_cast<FT_Long>(size), 0, &face) != 0) return 0;
  const int faces = static_cast<int>(face->num_faces);
  for (long i = 0; i < faces; ++i) {
    // Face 0 is already open and is reused; the others are opened just to read their family name
    // and closed again.
    FT_Face f = face;
    if (i > 0 && FT_New_Memory_Face(freetype(), data, static_cast<FT_Long>(size), i, &f) != 0)
      continue;
    memoryFonts().push_back(MemoryFont{f->family_name ? f->family_name : "", data, size, i});
    if (f != face) FT_Done_Face(f);
  }
  FT_Done_Face(face);
  // This is the number of faces the data declares, including any that were skipped because they
  // did not open.
  return faces;
}

OutlineFace* openOutlineFace(const char* name) {
  if (!name || !freetype()) return nullptr;
  // The cache goes by requested name, so the font search and its warning happen once. A memory
  // font registered after its name was opened does not replace the open face.
  for (auto& f : openFaces()) {
    if (sameName(f->requested, name)) return f.get();
  }
  auto face = std::make_unique<OutlineFace>();
  face->requested = name;
  // Registered fonts come before system fonts. If one does not open, the next of the same family
  // is tried, and then the system.
  for (const MemoryFont& m : memoryFonts()) {
    if (!sameName(m.family, name)) continue;
    if (FT_New_Memory_Face(freetype(), m.data, static_cast<FT_Long>(m.size), m.faceIndex,
                           &face->face) == 0) {
      face->family = m.family;
      break;
    }
  }
  if (!face->face) face->face = openSystemFace(name, &face->family);
  if (!face->face) return nullptr;
  openFaces().push_back(std::move(face));
  return openFaces().back().get();
}

const char* outlineFaceFamily(const OutlineFace* face) {
  return face ? face->family.c_str() : "";
}

bool outlineFaceHasChar(const OutlineFace* face, uint32_t code) {
  if (!face || code > 255) return false;
  const uint32_t u = ansiToUnicode(code);
  return u != 0 && FT_Get_Char_Index(face->face, u) != 0;
}

bool buildOutlineGlyphLists(OutlineFace* face, uint32_t first, uint32_t count, uint32_t listBase,
                            float deviation, float extrusion, GlyphListFormat format,
                            GlyphOutlineMetrics* metrics) {
  if (!face) return false;
  // Extrusion and format play no part here, since the cached shapes are flat outlines that both
  // kinds of list share.
  if (face->shapeDeviation != deviation) {
    for (GlyphShape& s : face->shapes) s.built = false;
    face->shapeDeviation = deviation;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t code = first + i;
    // Codes above 255 use this empty shape, so every list in the range is still defined, and
    // running it draws nothing.
    GlyphShape empty;
    GlyphShape* shape = &empty;
    if (code < 256) {
      if (!face->shapes[code].built) flattenGlyph(face, code, deviation);
      shape = &face->shapes[code];
    }
    if (metrics) metrics[i] = shape->metrics;
    glNewList(listBase + i, GL_COMPILE);
    if (format == GlyphListFormat::Polygons) {
      emitPolygons(*shape, extrusion);
    } else {
      emitLines(*shape);
    }
    // Part of the list: it moves the current matrix on by the advance, so lists called in turn set
    // a line of text. The shift remains afterwards, and a caller who needs the old matrix must
    // save it.
    glTranslatef(shape->metrics.cellIncX, shape->metrics.cellIncY, 0);
    glEndList();
  }
  return true;
}
