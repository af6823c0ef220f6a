// The block-covered torus: a torus grid tiled two by two cells at a time with
// randomly chosen pieces (a square, single cells, dominoes, an L), each raised
// into a prism. Built once at start-up on the CPU; the torus scene uploads it
// and draws it ten times.
//
// Every vertex carries an extrusion vector and the coordinate of its piece's
// texel in the height texture, so that the vertex shaders raise and sink each
// block on its own while the mesh itself never changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/math.h"
#include "content/random.h"

// The torus axis is X; ring 0's tube circle lies in the XY plane around
// (0, majorRadius, 0).
struct TorusBlockShape {
  float height = 1.0f;    // of the prisms, along their extrusion vectors
  int32_t rings = 80;     // grid rings around the torus axis; even
  int32_t segments = 22;  // grid points around the tube; even
  float majorRadius = 80.0f;
  float minorRadius = 10.0f;
};

// One block outline on the grid.
struct TorusPiece {
  static constexpr int kMaxCorners = 8;
  uint8_t n = 0;                     // corner count: 4, 6 or 8
  uint32_t gridCorner[kMaxCorners];  // grid vertex index (ring * segments + segment)
  Vec4 positions[kMaxCorners];       // grid positions, in outline order
  Vec4 normals[kMaxCorners];         // grid normals
  Vec4 extrusion[kMaxCorners];       // unit vectors towards the piece's apex
  Vec2 texcoord;                     // centre of the piece's height texel
};

struct TorusBlockMesh {
  // A single cell is the piece with the most vertices per cell.
  static constexpr int kVerticesPerCell = 20;
  static constexpr int kTrianglesPerCell = 10;

  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  uint32_t pieceCount = 0;
  std::unique_ptr<Vec4[]> positions;
  std::unique_ptr<Vec4[]> normals;
  std::unique_ptr<Vec4[]> extrusion;      // per unit of height; 0 at the foot of a wall
  std::unique_ptr<Vec2[]> texcoords;      // where the vertex reads its height
  std::unique_ptr<uint32_t[]> triangles;  // three vertex indices each
};

// The grid vertex (ring, segment) at index ring * segments + segment.
void buildTorusGrid(const TorusBlockShape& shape, Vec4* positions, Vec4* normals);

// The pieces of the block whose first grid vertex is (ring j, segment k), for
// the piece choice c in 0..4; returns how many were written (at most 4).
int blockPieces(const TorusBlockShape& shape, const Vec4* gridPositions, const Vec4* gridNormals,
                int j, int k, int c, TorusPiece* out);

// Draws one piece choice per block from `lcg`, blocks ring-pair by ring-pair.
// `pieces`, when given, receives every piece in the order of emission. False
// when a polygon could not be triangulated (the mesh is then incomplete).
bool buildTorusBlockMesh(const TorusBlockShape& shape, Lcg& lcg, TorusBlockMesh* mesh,
                         std::vector<TorusPiece>* pieces = nullptr);
