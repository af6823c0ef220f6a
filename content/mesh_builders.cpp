// Face normals and ear-clipping triangulation.
#include "content/mesh_builders.h"

#include <cmath>

namespace {

struct Point2 {
  float x, y;
};

// Drops the coordinate along axis. This can mirror the polygon, so triangulate measures the
// winding after projecting.
Point2 project(const Vec4& p, int axis) {
  if (axis == 0) return {p.y, p.z};
  if (axis == 1) return {p.x, p.z};
  return {p.x, p.y};
}

// Positive for counter-clockwise points. Starting prev at the last point includes the closing
// edge: the unit square from (0,0) through (1,0) sums to 2 and gives 1.
float signedArea(const Point2* pts, int n) {
  float a = 0;
  for (int i = 0, prev = n - 1; i < n; prev = i++)
    a += pts[prev].x * pts[i].y - pts[i].x * pts[prev].y;
  return 0.5f * a;
}

// Positive when p lies to the left of the line from o to a.
float cross(const Point2& o, const Point2& a, const Point2& p) {
  return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
}

// Inside or on the edges of triangle abc (counter-clockwise).
bool insideTriangle(const Point2& a, const Point2& b, const Point2& c, const Point2& p) {
  return cross(b, c, p) >= 0 && cross(c, a, p) >= 0 && cross(a, b, p) >= 0;
}

bool isEar(const Point2* pts, const int* v, int nv, int u, int vi, int w) {
  const Point2& a = pts[v[u]];
  const Point2& b = pts[v[vi]];
  const Point2& c = pts[v[w]];
  constexpr float kEpsilon = 1e-10f;
  // Twice the triangle's area: a reflex or nearly straight corner is no ear.
  if ((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x) < kEpsilon) return false;
  for (int p = 0; p < nv; ++p) {
    if (p == u || p == vi || p == w) continue;
    if (insideTriangle(a, b, c, pts[v[p]])) return false;
  }
  return true;
}

}  // namespace

Vec4 faceNormal(const Vec4& p0, const Vec4& p1, const Vec4& p2) {
  const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
  const float bx = p0.x - p2.x, by = p0.y - p2.y, bz = p0.z - p2.z;
  Vec4 n(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx, 0);
  n.normalize();
  return n;
}

int dominantAxis(const Vec4& v) {
  // A zero vector, as from a degenerate face, ties throughout and gives 0.
  const float x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
  if (x >= y && x >= z) return 0;
  if (y >= x && y >= z) return 1;
  return 2;
}

bool triangulate(int count, const uint32_t* indices, const Vec4* positions, uint32_t* triangleCount,
                 std::unique_ptr<uint32_t[]>* triangles) {
  *triangleCount = 0;
  // A finished polygon needs count - 2 triangles; the fallback keeps the size positive for counts
  // below 2.
  triangles->reset(new uint32_t[3 * (count > 1 ? count - 1 : 1)]);
  if (count < 3) return true;                   // nothing to cut
  if (count > kMaxPolygonPoints) return false;  // beyond the projected polygon's storage

  const int axis =
      dominantAxis(faceNormal(positions[indices[0]], positions[indices[1]], positions[indices[2]]));
  Point2 pts[kMaxPolygonPoints];
  for (int i = 0; i < count; ++i) pts[i] = project(positions[indices[i]], axis);

  int v[kMaxPolygonPoints];
  // isEar expects counter-clockwise corners, so a clockwise polygon is walked backwards.
  const bool forward = signedArea(pts, count) > 0;
  for (int i = 0; i < count; ++i) v[i] = forward ? i : count - 1 - i;

  uint32_t* out = triangles->get();
  int nv = count;
  // Two rounds without an ear end the search; each cut renews the allowance.
  int guard = 2 * nv;
  int vi = nv - 1;
  while (nv > 2) {
    if (guard < 1) return false;
    int u = vi;
    if (u >= nv) u = 0;
    vi = u + 1;
    if (vi >= nv) vi = 0;
    int w = vi + 1;
    if (w >= nv) w = 0;
    if (!isEar(pts, v, nv, u, vi, w)) {
      --guard;
      continue;
    }
    out[3 * *triangleCount] = indices[v[u]];
    out[3 * *triangleCount + 1] = indices[v[vi]];
    out[3 * *triangleCount + 2] = indices[v[w]];
    ++*triangleCount;
    // Closing the gap puts the old w at vi, where the next step starts. A convex quad gives
    // corners 3, 0, 1 and then 1, 2, 3.
    for (int i = vi; i + 1 < nv; ++i) v[i] = v[i + 1];
    --nv;
    guard = 2 * nv;
  }
  return true;
}
