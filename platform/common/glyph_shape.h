// Glyph outlines between a system's font reader and the shared geometry:
// the reader (FreeType on Linux, GDI on Windows) walks a glyph's contours
// through a GlyphFlattener, which flattens the curves into a GlyphShape;
// readGlyphOutline (glyph_geometry.cpp) tessellates the shape with GLU and
// hands out the polygons or line loops. Internal to platform/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/outline_glyphs.h"

// One flattened glyph in font units: closed contours without repeated end points.
struct GlyphShape {
  bool built = false;
  bool present = false;
  std::vector<double> xy;       // x, y pairs
  std::vector<int> contourEnd;  // one past each contour's last point
  GlyphOutlineMetrics metrics;
};

// The flattened glyphs of one face by ANSI code, shared by its polygon and
// line builds; rebuilt when another chord deviation is asked for.
struct GlyphShapeCache {
  GlyphShape shapes[256];
  float deviation = -1;
};

// Builds contours from moves, lines and quadratic or cubic curves (font
// units), each curve cut into as many chords as keep within the tolerance.
class GlyphFlattener {
 public:
  GlyphFlattener(GlyphShape* shape, double tolerance) : shape_(shape), tolerance_(tolerance) {}
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void conicTo(double cx, double cy, double x, double y);
  void cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // Ends the open contour; call once after the last one too.
  void closeContour();

 private:
  int contourStart() const;
  void point(double x, double y);
  int steps(double bound) const;

  GlyphShape* shape_;
  double tolerance_;  // font units
  double lastX_ = 0, lastY_ = 0;
  bool open_ = false;  // a contour has been started and not closed
};

// The Unicode code point of a character of the ANSI code page (Windows-1252);
// 0 for the few codes it leaves undefined.
uint32_t ansiToUnicode(uint32_t code);

// Whether a face the system hands out for `requested` may stand in for it
// silently: the same name, or a face made with its metrics (Liberation Sans
// for Arial). Anything else is a stand-in worth a warning.
bool metricCompatibleFace(const char* requested, const char* family);

// Per system: the face's cache, and the flattening of glyph `code` into
// *shape (which it marks built; present only when the face maps the code).
GlyphShapeCache* glyphShapeCache(OutlineFace* face);
void flattenFaceGlyph(OutlineFace* face, uint32_t code, float deviation, GlyphShape* shape);
