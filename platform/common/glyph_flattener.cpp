// Curve flattening for glyph outlines, in font units.
#include <cmath>

#include "platform/common/glyph_shape.h"

int GlyphFlattener::contourStart() const {
  return shape_->contourEnd.empty() ? 0 : shape_->contourEnd.back();
}

void GlyphFlattener::point(double x, double y) {
  const size_t n = shape_->xy.size();
  lastX_ = x;
  lastY_ = y;
  if (n > 2 * static_cast<size_t>(contourStart()) && shape_->xy[n - 2] == x &&
      shape_->xy[n - 1] == y)
    return;  // repeated point
  shape_->xy.push_back(x);
  shape_->xy.push_back(y);
}

// Uniform steps, as many as keep each chord within the tolerance of the
// curve: n steps leave at most bound / n² (bound from the second differences).
int GlyphFlattener::steps(double bound) const {
  const int n = static_cast<int>(std::ceil(std::sqrt(bound / tolerance_)));
  return n < 1 ? 1 : n;
}

void GlyphFlattener::moveTo(double x, double y) {
  closeContour();
  open_ = true;
  point(x, y);
}

void GlyphFlattener::lineTo(double x, double y) {
  point(x, y);
}

void GlyphFlattener::conicTo(double cx, double cy, double x, double y) {
  const double x0 = lastX_, y0 = lastY_;
  const double dx = x0 - 2.0 * cx + x, dy = y0 - 2.0 * cy + y;
  const int n = steps(std::sqrt(dx * dx + dy * dy) / 4.0);  // |p0 - 2c + p2| / 4
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    point(u * u * x0 + 2 * u * t * cx + t * t * x, u * u * y0 + 2 * u * t * cy + t * t * y);
  }
}

void GlyphFlattener::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  const double x0 = lastX_, y0 = lastY_;
  const double ax = x0 - 2.0 * c1x + c2x, ay = y0 - 2.0 * c1y + c2y;
  const double bx = c1x - 2.0 * c2x + x, by = c1y - 2.0 * c2y + y;
  const double m = std::fmax(std::sqrt(ax * ax + ay * ay), std::sqrt(bx * bx + by * by));
  const int n = steps(0.75 * m);  // max |B''| / 8 with |B''| <= 6 m
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    point(u * u * u * x0 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x,
          u * u * u * y0 + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
  }
}

void GlyphFlattener::closeContour() {
  if (!open_) return;
  open_ = false;
  const int start = contourStart();
  int end = static_cast<int>(shape_->xy.size() / 2);
  if (end - start >= 2 && shape_->xy[2 * start] == shape_->xy[2 * end - 2] &&
      shape_->xy[2 * start + 1] == shape_->xy[2 * end - 1]) {
    shape_->xy.resize(shape_->xy.size() - 2);  // the closing point repeats the first
    --end;
  }
  if (end - start < 3) {
    shape_->xy.resize(2 * start);  // fewer than three points cover nothing
  } else {
    shape_->contourEnd.push_back(end);
  }
}
