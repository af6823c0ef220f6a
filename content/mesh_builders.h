// Shared pieces of the generated meshes: face normals, the dominant axis of
// a normal and ear-clipping triangulation of planar polygons in 3-D.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"

// (p0 - p1) x (p0 - p2), normalised: w = 1 for a real triangle, and a
// degenerate one stays (0, 0, 0, 0).
Vec4 faceNormal(const Vec4& p0, const Vec4& p1, const Vec4& p2);

// 0, 1 or 2: the axis of the largest |component| (ties go to the lower axis).
int dominantAxis(const Vec4& v);

// Polygons are projected into at most this many 2-D points.
constexpr int kMaxPolygonPoints = 16;

// Ear clipping of the polygon whose corner i is positions[indices[i]], in
// the plane its first three corners span. Triangles (three vertex indices
// each, room for count - 1) go to *triangles; their winding follows the
// working list, so callers that care fix it against their normals. False when
// the polygon could not be finished; the triangles found so far are valid.
// A polygon of more than kMaxPolygonPoints corners is not cut at all (false).
bool triangulate(int count, const uint32_t* indices, const Vec4* positions, uint32_t* triangleCount,
                 std::unique_ptr<uint32_t[]>* triangles);
