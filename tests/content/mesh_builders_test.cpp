// Face normals, dominant axes and ear-clipping triangulation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/mesh_builders.h"

namespace {

struct Triangulation {
  bool finished;
  std::vector<uint32_t> tris;
};

Triangulation run(const std::vector<Vec4>& pos, std::vector<uint32_t> idx = {}) {
  if (idx.empty())
    for (uint32_t i = 0; i < pos.size(); ++i) idx.push_back(i);
  uint32_t count = 0;
  std::unique_ptr<uint32_t[]> tris;
  const bool ok = triangulate(static_cast<int>(idx.size()), idx.data(), pos.data(), &count, &tris);
  return {ok, std::vector<uint32_t>(tris.get(), tris.get() + 3 * count)};
}

// Area of the triangles in the x-z plane, and whether a point is covered.
float areaXZ(const std::vector<Vec4>& p, const std::vector<uint32_t>& t) {
  float a = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    const Vec4 &A = p[t[i]], &B = p[t[i + 1]], &C = p[t[i + 2]];
    a += std::fabs((B.x - A.x) * (C.z - A.z) - (C.x - A.x) * (B.z - A.z)) * 0.5f;
  }
  return a;
}

bool coversXZ(const std::vector<Vec4>& p, const std::vector<uint32_t>& t, float x, float z) {
  for (size_t i = 0; i < t.size(); i += 3) {
    const Vec4 &A = p[t[i]], &B = p[t[i + 1]], &C = p[t[i + 2]];
    auto side = [&](const Vec4& u, const Vec4& v) {
      return (v.x - u.x) * (z - u.z) - (v.z - u.z) * (x - u.x);
    };
    const float s1 = side(A, B), s2 = side(B, C), s3 = side(C, A);
    if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0)) return true;
  }
  return false;
}

}  // namespace

TEST(FaceNormal, UnitLengthOrZero) {
  const Vec4 n = faceNormal(Vec4(0, 0, 0, 1), Vec4(1, 0, 0, 1), Vec4(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(n.x, 0);
  EXPECT_FLOAT_EQ(n.y, 0);
  EXPECT_FLOAT_EQ(n.z, 1);  // (p0 - p1) x (p0 - p2) = (-1,0,0) x (0,-1,0)
  EXPECT_FLOAT_EQ(n.w, 1);
  const Vec4 scaled = faceNormal(Vec4(0, 0, 0, 0), Vec4(0, 0, 3, 0), Vec4(3, 0, 0, 0));
  EXPECT_FLOAT_EQ(scaled.y, 1);
  EXPECT_FLOAT_EQ(scaled.w, 1);
  const Vec4 d = faceNormal(Vec4(0, 0, 0, 0), Vec4(1, 1, 1, 0), Vec4(2, 2, 2, 0));
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.z, 0);
  EXPECT_EQ(d.w, 0);
}

TEST(DominantAxis, LargestMagnitudeWithTiesToTheLowerAxis) {
  struct Case {
    Vec4 v;
    int axis;
  };
  const Case cases[] = {{Vec4(-3, 2, 1, 0), 0}, {Vec4(0, -5, 4, 0), 1}, {Vec4(1, 1, -2, 0), 2},
                        {Vec4(2, 2, 2, 0), 0},  {Vec4(0, 3, -3, 0), 1}, {Vec4(0, 0, 0, 0), 0}};
  for (const Case& c : cases) EXPECT_EQ(dominantAxis(c.v), c.axis);
}

TEST(Triangulate, SquareInEitherWinding) {
  const std::vector<Vec4> square = {Vec4(0, 0, 0, 1), Vec4(1, 0, 0, 1), Vec4(1, 0, 1, 1),
                                    Vec4(0, 0, 1, 1)};
  const Vec4 n = faceNormal(square[0], square[1], square[2]);
  EXPECT_FLOAT_EQ(std::fabs(n.y), 1);
  EXPECT_EQ(dominantAxis(n), 1);
  for (bool reversed : {false, true}) {
    std::vector<uint32_t> idx = {0, 1, 2, 3};
    if (reversed) idx = {3, 2, 1, 0};
    const Triangulation t = run(square, idx);
    EXPECT_TRUE(t.finished);
    ASSERT_EQ(t.tris.size(), 6u);
    EXPECT_FLOAT_EQ(areaXZ(square, t.tris), 1);
  }
}

TEST(Triangulate, LShapedOctagonLeavesTheNotchOpen) {
  // An L in the x-z plane with two chamfered corners: eight corners, one of
  // them reflex at (1, 1); the notch is the square (1..3, 1..3). Index 0 is a
  // decoy, so the output must use the indices it was given.
  const std::vector<Vec4> pos = {Vec4(9, 9, 9, 1),    Vec4(0, 0, 0, 1),    Vec4(2.5f, 0, 0, 1),
                                 Vec4(3, 0, 0.5f, 1), Vec4(3, 0, 1, 1),    Vec4(1, 0, 1, 1),
                                 Vec4(1, 0, 3, 1),    Vec4(0.5f, 0, 3, 1), Vec4(0, 0, 2.5f, 1)};
  for (bool reversed : {false, true}) {
    std::vector<uint32_t> idx = {1, 2, 3, 4, 5, 6, 7, 8};
    if (reversed) idx = {8, 7, 6, 5, 4, 3, 2, 1};
    const Triangulation t = run(pos, idx);
    EXPECT_TRUE(t.finished);
    ASSERT_EQ(t.tris.size(), 18u);
    for (uint32_t i : t.tris) EXPECT_NE(i, 0u);
    EXPECT_FLOAT_EQ(areaXZ(pos, t.tris), 4.75f);
    EXPECT_FALSE(coversXZ(pos, t.tris, 2, 2));
    EXPECT_FALSE(coversXZ(pos, t.tris, 1.2f, 1.2f));
    EXPECT_TRUE(coversXZ(pos, t.tris, 0.5f, 2));
    EXPECT_TRUE(coversXZ(pos, t.tris, 2, 0.5f));
  }
}

TEST(Triangulate, CollinearStartProjectsOntoYZ) {
  // First three corners on a line: zero normal, axis 0, so the polygon is
  // seen in (y, z). A polygon lying in the x-y plane collapses there and
  // cannot be finished; one in the y-z plane triangulates normally.
  const std::vector<Vec4> flatXY = {Vec4(0, 0, 0, 1), Vec4(1, 0, 0, 1), Vec4(2, 0, 0, 1),
                                    Vec4(2, 1, 0, 1), Vec4(0, 1, 0, 1)};
  EXPECT_EQ(dominantAxis(faceNormal(flatXY[0], flatXY[1], flatXY[2])), 0);
  EXPECT_FALSE(run(flatXY).finished);
  const std::vector<Vec4> inYZ = {Vec4(0, 0, 0, 1), Vec4(0, 1, 0, 1), Vec4(0, 2, 0, 1),
                                  Vec4(0, 2, 1, 1), Vec4(0, 0, 1, 1)};
  const Triangulation t = run(inYZ);
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(t.tris.size(), 9u);
}

TEST(Triangulate, FewerThanThreeCornersGiveNothing) {
  const std::vector<Vec4> two = {Vec4(0, 0, 0, 1), Vec4(1, 0, 0, 1)};
  const Triangulation t = run(two);
  EXPECT_TRUE(t.finished);
  EXPECT_TRUE(t.tris.empty());
}

TEST(Triangulate, PolygonsBeyondSixteenCornersAreRefused) {
  std::vector<Vec4> circle;
  for (int i = 0; i < 17; ++i) {
    const float a = 6.2831853f * i / 17;
    circle.push_back(Vec4(std::cos(a), 0, std::sin(a), 1));
  }
  EXPECT_FALSE(run(circle).finished);
  EXPECT_TRUE(run(circle).tris.empty());
  circle.resize(16);
  const Triangulation t = run(circle);
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(t.tris.size(), 3u * 14);
}
