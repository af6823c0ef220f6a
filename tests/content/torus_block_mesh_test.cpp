// The block-covered torus of the show's seed: piece and vertex counts, a
// tiling that covers every grid cell once (across the wrap), prisms that
// face outwards and taper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/torus_block_mesh.h"

namespace {

class TorusBlockMeshTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Lcg lcg;  // state 1, as at the show's start-up
    built = buildTorusBlockMesh(shape, lcg, &mesh, &pieces);
  }

  static TorusBlockShape shape;
  static TorusBlockMesh mesh;
  static std::vector<TorusPiece> pieces;
  static bool built;
};
TorusBlockShape TorusBlockMeshTest::shape;
TorusBlockMesh TorusBlockMeshTest::mesh;
std::vector<TorusPiece> TorusBlockMeshTest::pieces;
bool TorusBlockMeshTest::built = false;

Vec4 minus(const Vec4& a, const Vec4& b) {
  return Vec4(a.x - b.x, a.y - b.y, a.z - b.z, 0);
}
float length3(const Vec4& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST_F(TorusBlockMeshTest, CountsFollowThePieceChoicesOfTheSeed) {
  ASSERT_TRUE(built);
  // Pieces per choice 0..4 and the corners they have together.
  const int piecesOf[5] = {1, 4, 3, 3, 2};
  const int cornersOf[5] = {4, 16, 14, 14, 12};
  Lcg lcg;
  uint32_t expectedPieces = 0, corners = 0;
  for (int block = 0; block < 40 * 11; ++block) {
    const int c = lcg.next() % 5;
    expectedPieces += piecesOf[c];
    corners += cornersOf[c];
  }
  EXPECT_EQ(mesh.pieceCount, expectedPieces);
  EXPECT_EQ(pieces.size(), expectedPieces);
  // Per piece of n corners: n top vertices and four per wall; n - 2 top
  // triangles and two per wall.
  EXPECT_EQ(mesh.vertexCount, 5 * corners);
  EXPECT_EQ(mesh.triangleCount, 3 * corners - 2 * expectedPieces);
  EXPECT_LE(mesh.vertexCount, 80u * 22 * TorusBlockMesh::kVerticesPerCell);
  // The first draw of the generator from state 1 is 41: four single cells.
  EXPECT_EQ(pieces[0].n, 4);
  EXPECT_EQ(pieces[3].n, 4);
  for (uint32_t i = 0; i < 3 * mesh.triangleCount; ++i)
    ASSERT_LT(mesh.triangles[i], mesh.vertexCount);
}

// Cell (r, s) is inside a piece when its centre is inside the outline drawn
// in (ring, segment) coordinates, unwrapped next to the first corner.
bool pieceCoversCell(const TorusPiece& p, int r, int s) {
  const int R = 80, S = 22;
  const int r0 = p.gridCorner[0] / S, s0 = p.gridCorner[0] % S;
  auto unwrap = [](int v, int origin, int period) {
    int d = (v - origin) % period;
    if (d < 0) d += period;
    return d > period / 2 ? d - period : d;
  };
  const float x = unwrap(r, r0, R) + 0.5f, y = unwrap(s, s0, S) + 0.5f;
  bool inside = false;
  for (int i = 0, j = p.n - 1; i < p.n; j = i++) {
    const float xi = unwrap(p.gridCorner[i] / S, r0, R), yi = unwrap(p.gridCorner[i] % S, s0, S);
    const float xj = unwrap(p.gridCorner[j] / S, r0, R), yj = unwrap(p.gridCorner[j] % S, s0, S);
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

TEST_F(TorusBlockMeshTest, EveryGridCellBelongsToExactlyOnePiece) {
  ASSERT_TRUE(built);
  std::vector<int> owners(80 * 22, 0);
  for (const TorusPiece& p : pieces) {
    const int r0 = p.gridCorner[0] / 22, s0 = p.gridCorner[0] % 22;
    for (int dr = -2; dr <= 2; ++dr)
      for (int ds = -2; ds <= 2; ++ds) {
        const int r = (r0 + dr + 80) % 80, s = (s0 + ds + 22) % 22;
        owners[r * 22 + s] += pieceCoversCell(p, r, s);
      }
  }
  for (int c = 0; c < 80 * 22; ++c)
    EXPECT_EQ(owners[c], 1) << "ring " << c / 22 << " segment " << c % 22;
  // The last ring pair closes the torus through ring 0.
  bool usesRingZero = false;
  for (const TorusPiece& p : pieces)
    for (int i = 0; i < p.n; ++i)
      usesRingZero |= p.gridCorner[0] / 22 == 78 && p.gridCorner[i] / 22 == 0;
  EXPECT_TRUE(usesRingZero);
}

TEST_F(TorusBlockMeshTest, TrianglesFaceTheirNormalsAndPiecesKeepTheirTexel) {
  ASSERT_TRUE(built);
  for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
    const uint32_t* v = &mesh.triangles[3 * t];
    const Vec4 e1 = minus(mesh.positions[v[1]], mesh.positions[v[0]]);
    const Vec4 e2 = minus(mesh.positions[v[2]], mesh.positions[v[0]]);
    const Vec4 cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                     e1.x * e2.y - e1.y * e2.x, 0);
    const Vec4& n = mesh.normals[v[0]];
    ASSERT_GE(cross.x * n.x + cross.y * n.y + cross.z * n.z, 0.0f) << "triangle " << t;
  }
  // A block's raised top reads an even texel, its feet the odd one beside it.
  for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
    const float column = mesh.texcoords[i].u * 160.0f - 0.5f;
    const float row = mesh.texcoords[i].v * 44.0f - 0.5f;
    const bool foot =
        mesh.extrusion[i].x == 0 && mesh.extrusion[i].y == 0 && mesh.extrusion[i].z == 0;
    ASSERT_NEAR(column, std::round(column), 1e-3f) << "vertex " << i;
    ASSERT_NEAR(row, std::round(row), 1e-3f) << "vertex " << i;
    ASSERT_EQ(std::lround(column) % 2, foot ? 1 : 0) << "vertex " << i;
    ASSERT_EQ(std::lround(row) % 2, foot ? 1 : 0) << "vertex " << i;
  }
}

TEST_F(TorusBlockMeshTest, RaisedBlocksTaperAndStandOutOfTheTube) {
  ASSERT_TRUE(built);
  for (const TorusPiece& p : pieces) {
    float footEdges = 0, raisedEdges = 0;
    for (int i = 0; i < p.n; ++i) {
      const int i2 = (i + 1) % p.n;
      footEdges += length3(minus(p.positions[i2], p.positions[i]));
      // 30 units of height, as a pumping block may rise.
      const Vec4 a(p.positions[i].x + 30 * p.extrusion[i].x,
                   p.positions[i].y + 30 * p.extrusion[i].y,
                   p.positions[i].z + 30 * p.extrusion[i].z, 0);
      const Vec4 b(p.positions[i2].x + 30 * p.extrusion[i2].x,
                   p.positions[i2].y + 30 * p.extrusion[i2].y,
                   p.positions[i2].z + 30 * p.extrusion[i2].z, 0);
      raisedEdges += length3(minus(b, a));
      // Outwards, close to the tube's normal.
      const Vec4& e = p.extrusion[i];
      const Vec4& n = p.normals[i];
      ASSERT_NEAR(length3(e), 1.0f, 1e-5f);
      ASSERT_GT(e.x * n.x + e.y * n.y + e.z * n.z, 0.9f);
    }
    ASSERT_LT(raisedEdges, footEdges);
  }
}

}  // namespace
