// Grid, piece table, apex extrusion, prisms and their emission.
#include "content/torus_block_mesh.h"

#include <cmath>
#include <utility>

#include "content/mesh_builders.h"

namespace {

// Tiles a torus with raised blocks and writes them as one triangle mesh. The grid of positions and
// normals comes first; then each block of two by two cells draws a random pattern, its pieces are
// placed on the grid and given directions towards an apex, and each piece is emitted as a top
// polygon and one wall per edge. Polygons share no vertices, so each wall can have its own flat
// normal. The mesh's vertex and triangle counters double as append positions, so the arrays must
// be allocated and the counters zeroed before the first piece.
constexpr float kTwoPi = 6.2831855f;
constexpr double kRadToDeg = 57.2957795130823;
// How far out along the mean normal the apex of a piece lies: the extrusion
// vectors all point at it, so raised blocks taper slightly.
constexpr float kApexDistance = 80.0f;
// Both the number of patterns in the table and the modulus of the random draw, so every draw is a
// valid index.
constexpr int kPieceChoices = 5;

// One piece of a block pattern: the outline as (a, b) offsets in rings and
// segments from the block's first vertex, and the offset of its texel.
struct PiecePattern {
  int n;
  int corner[TorusPiece::kMaxCorners][2];
  int texel[2];
};

// Only the first count entries of pieces are meaningful; the rest stay zero.
struct BlockPattern {
  int count;
  PiecePattern pieces[4];
};

constexpr PiecePattern kCell00 = {4, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 0}};
constexpr PiecePattern kCell01 = {4, {{0, 1}, {1, 1}, {1, 2}, {0, 2}}, {1, 0}};

// In order: one large square, four single cells, two cells with a domino in the second ring step,
// a domino in the first segment step with two cells, and an L with one cell. Each pattern must
// cover all four cells once and give its pieces different texels, or blocks would overlap or share
// a height. Dominoes and the L also list the grid points midway along their long sides.
const BlockPattern kBlockPatterns[kPieceChoices] = {
    {1, {{4, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 0}}}},
    {4,
     {kCell00,
      kCell01,
      {4, {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, {0, 1}},
      {4, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {1, 1}}}},
    {3, {kCell00, kCell01, {6, {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}, {0, 1}}}},
    {3,
     {{6, {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}}, {0, 1}},
      {4, {{0, 1}, {1, 1}, {1, 2}, {0, 2}}, {0, 0}},
      {4, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {1, 0}}}},
    {2,
     {{8, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, {0, 1}},
      {4, {{0, 1}, {1, 1}, {1, 2}, {0, 2}}, {0, 0}}}},
};

Vec4 add(const Vec4& a, const Vec4& b) {
  return Vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
Vec4 scaled(const Vec4& a, float s) {
  return Vec4(a.x * s, a.y * s, a.z * s, a.w * s);
}
Vec4 difference(const Vec4& a, const Vec4& b) {
  return Vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
float dot3(const Vec4& a, const Vec4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The corners whose mean places the apex: four spread round the outline.
void referenceCorners(int n, int out[4]) {
  // Picks a domino's true corners, skipping the midpoints. That works only while six-corner
  // outlines keep their midpoints at places 2 and 5, which is why one of them starts at (0, 1).
  static const int kSix[4] = {0, 1, 3, 4};
  // For the L these are (0, 0), (2, 0), (2, 2) and the inner corner (1, 1).
  static const int kEight[4] = {0, 2, 4, 6};
  for (int i = 0; i < 4; ++i) out[i] = n == 4 ? i : n == 6 ? kSix[i] : kEight[i];
}

// Needs n, positions and normals to be set already. All corners aim at one shared point, so the
// directions converge and the top comes out slightly smaller than the foot.
void setExtrusion(TorusPiece& p) {
  int ref[4];
  referenceCorners(p.n, ref);
  Vec4 meanPosition, meanNormal;
  for (int i : ref) {
    meanPosition = add(meanPosition, scaled(p.positions[i], 0.25f));
    meanNormal = add(meanNormal, scaled(p.normals[i], 0.25f));
  }
  const Vec4 apex = add(meanPosition, scaled(meanNormal, kApexDistance));
  for (int i = 0; i < p.n; ++i) {
    p.extrusion[i] = difference(apex, p.positions[i]);
    p.extrusion[i].normalize();
  }
}

// A polygon's vertices as they are appended to the mesh.
struct PolygonVertex {
  Vec4 position, normal, extrusion;
  Vec2 texcoord;
};

// Appends one polygon's own copies of its vertices and its triangles, each
// turned to face the way its first vertex's normal points.
bool emitPolygon(const PolygonVertex* v, int count, TorusBlockMesh* mesh) {
  // The new vertices start here, and the indices below are absolute positions in the mesh. The
  // positions have to be copied before triangulate runs, because it looks them up through those
  // indices.
  const uint32_t base = mesh->vertexCount;
  uint32_t indices[TorusPiece::kMaxCorners];
  for (int i = 0; i < count; ++i) {
    mesh->positions[base + i] = v[i].position;
    mesh->normals[base + i] = v[i].normal;
    mesh->extrusion[base + i] = v[i].extrusion;
    mesh->texcoords[base + i] = v[i].texcoord;
    indices[i] = base + i;
  }
  mesh->vertexCount += count;
  uint32_t found = 0;
  std::unique_ptr<uint32_t[]> cut;
  const bool ok = triangulate(count, indices, mesh->positions.get(), &found, &cut);
  // Runs even when triangulate reports failure, so the triangles it did find are kept.
  for (uint32_t t = 0; t < found; ++t) {
    uint32_t a = cut[3 * t], b = cut[3 * t + 1], c = cut[3 * t + 2];
    const Vec4 n = faceNormal(mesh->positions[a], mesh->positions[b], mesh->positions[c]);
    // Exchanging two corners reverses the winding, so the triangle faces the side its stored
    // normal points to.
    if (dot3(n, mesh->normals[a]) < 0) std::swap(a, c);
    uint32_t* out = &mesh->triangles[3 * mesh->triangleCount++];
    out[0] = a;
    out[1] = b;
    out[2] = c;
  }
  return ok;
}

// The prism of one piece: the top polygon, then one wall per edge.
bool emitPrism(const TorusPiece& p, const TorusBlockShape& shape, TorusBlockMesh* mesh) {
  const int n = p.n;
  Vec4 top[TorusPiece::kMaxCorners];
  // The height is already built into the positions here; the extrusion vector is stored as well,
  // so a shader can move the vertex further along it.
  for (int i = 0; i < n; ++i) top[i] = add(p.positions[i], scaled(p.extrusion[i], shape.height));

  PolygonVertex poly[TorusPiece::kMaxCorners];
  for (int i = 0; i < n; ++i) {
    // Walks the outline backwards: four corners are emitted as 3, 2, 1, 0.
    const int c = n - 1 - i;
    poly[i] = {top[c], p.normals[c], p.extrusion[c], p.texcoord};
  }
  bool ok = emitPolygon(poly, n, mesh);

  // The feet read the odd texel next to the piece's own, which stays 0.
  const Vec2 footTexcoord(p.texcoord.u + 0.5f / shape.rings, p.texcoord.v + 0.5f / shape.segments);
  for (int i = 0; i < n; ++i) {
    const int i2 = (i + 1) % n;
    // One normal for the whole wall, taken from three of its corners. The feet get a zero
    // extrusion vector, so they stay on the torus when the top moves.
    const Vec4 normal = faceNormal(top[i], top[i2], p.positions[i2]);
    const PolygonVertex wall[4] = {
        {p.positions[i], normal, Vec4(), footTexcoord},
        {p.positions[i2], normal, Vec4(), footTexcoord},
        {top[i2], normal, p.extrusion[i2], p.texcoord},
        {top[i], normal, p.extrusion[i], p.texcoord},
    };
    // The call stands before ok so that the remaining walls are still emitted after a failure; the
    // other order would skip them.
    ok = emitPolygon(wall, 4, mesh) && ok;
  }
  return ok;
}

}  // namespace

void buildTorusGrid(const TorusBlockShape& shape, Vec4* positions, Vec4* normals) {
  const int R = shape.rings, S = shape.segments;
  for (int r = 0; r < R; ++r) {
    Mat4 rotation;
    // Ring 20 of 80 gives a quarter turn, passed on as 90 degrees.
    rotation.setRotation(static_cast<float>(static_cast<float>(r) / R * kTwoPi * kRadToDeg), 0, 0);
    for (int s = 0; s < S; ++s) {
      const float theta = static_cast<float>(s) / S * kTwoPi;
      // The offset from the tube's centre, which is also the direction of the normal. The major
      // radius is therefore added only for the position, and q is normalised after that.
      Vec4 q(shape.minorRadius * std::cos(theta), shape.minorRadius * std::sin(theta), 0, 1);
      positions[r * S + s] = rotation.transform(Vec4(q.x, q.y + shape.majorRadius, q.z, 1));
      q.normalize();
      normals[r * S + s] = rotation.transform(q);
    }
  }
}

int blockPieces(const TorusBlockShape& shape, const Vec4* gridPositions, const Vec4* gridNormals,
                int j, int k, int c, TorusPiece* out) {
  const int R = shape.rings, S = shape.segments;
  const BlockPattern& block = kBlockPatterns[c];
  for (int i = 0; i < block.count; ++i) {
    const PiecePattern& pattern = block.pieces[i];
    TorusPiece& p = out[i];
    p.n = static_cast<uint8_t>(pattern.n);
    for (int m = 0; m < pattern.n; ++m) {
      // The modulo closes the torus: with 80 rings, the block at j = 78 takes its far corners from
      // ring 0. Blocks advance by two, so an odd ring or segment count would make the last one
      // overlap the first.
      const int r = (j + pattern.corner[m][0]) % R, s = (k + pattern.corner[m][1]) % S;
      p.gridCorner[m] = static_cast<uint32_t>(r * S + s);
      p.positions[m] = gridPositions[r * S + s];
      p.normals[m] = gridNormals[r * S + s];
    }
    const int x = j + pattern.texel[0], y = k + pattern.texel[1];
    // Addresses a texture of 2R by 2S texels, with pieces on the even ones. For x = 1 and R = 80
    // this is 2.5 / 160, the centre of texel 2; the feet's extra 0.5 / 80 moves on to texel 3.
    p.texcoord = Vec2((2.0f * x + 0.5f) / (2.0f * R), (2.0f * y + 0.5f) / (2.0f * S));
    setExtrusion(p);
  }
  return block.count;
}

bool buildTorusBlockMesh(const TorusBlockShape& shape, Lcg& lcg, TorusBlockMesh* mesh,
                         std::vector<TorusPiece>* pieces) {
  const int R = shape.rings, S = shape.segments;
  const size_t cells = static_cast<size_t>(R) * S;
  std::unique_ptr<Vec4[]> gridPositions(new Vec4[cells]), gridNormals(new Vec4[cells]);
  buildTorusGrid(shape, gridPositions.get(), gridNormals.get());

  // Sized for the worst case, single cells everywhere: 4 top vertices and 4 walls of 4 make 20,
  // with 2 + 8 = 10 triangles. The default 80 by 22 grid has 1760 cells, so 35200 vertices.
  const size_t vertices = cells * TorusBlockMesh::kVerticesPerCell;
  mesh->positions.reset(new Vec4[vertices]);
  mesh->normals.reset(new Vec4[vertices]);
  mesh->extrusion.reset(new Vec4[vertices]);
  mesh->texcoords.reset(new Vec2[vertices]);
  mesh->triangles.reset(new uint32_t[3 * cells * TorusBlockMesh::kTrianglesPerCell]);
  mesh->vertexCount = mesh->triangleCount = mesh->pieceCount = 0;
  if (pieces) pieces->clear();

  bool ok = true;
  // The default shape has 40 * 11 = 440 blocks, each taking one number from lcg. The loop order
  // therefore decides which block gets which pattern for a given generator state.
  for (int j = 0; j < R; j += 2) {
    for (int k = 0; k < S; k += 2) {
      TorusPiece block[4];
      const int count = blockPieces(shape, gridPositions.get(), gridNormals.get(), j, k,
                                    lcg.next() % kPieceChoices, block);
      for (int i = 0; i < count; ++i) {
        // As in emitPrism, the call comes first so that one failed piece does not stop the others.
        ok = emitPrism(block[i], shape, mesh) && ok;
        if (pieces) pieces->push_back(block[i]);
      }
      mesh->pieceCount += count;
    }
  }
  return ok;
}
