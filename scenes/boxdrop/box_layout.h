// How a box is made: its eight corners, the 28 corner pairs its constraints
// join (in the order the solver visits them), its twelve drawn triangles and
// the 24 drawn vertices (four per face) they are made of.
//
// Corner k sits at the centre plus (±h.x, ±h.y, ±h.z): 0 (-,-,-), 1 (-,-,+),
// 2 (+,-,+), 3 (+,-,-), then 4-7 the same four on the top face. Corner k and
// corner (k + 6) mod 8 are opposite.
#pragma once

constexpr int kBoxCorners = 8;
constexpr int kBoxConstraints = 28;
constexpr int kBoxVertices = 36;
constexpr int kBoxFaces = 6;
constexpr int kFaceVertices = 4;
constexpr int kBoxFaceVertices = kBoxFaces * kFaceVertices;

// Sign of each corner's offset from the centre, per axis.
constexpr float kCornerSigns[kBoxCorners][3] = {
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1},
    {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1},  {1, 1, -1},
};

constexpr int kOppositeCorner[kBoxCorners] = {6, 7, 4, 5, 2, 3, 0, 1};

// Edges of the bottom and top faces, vertical edges, body diagonals, the
// bottom and top face diagonals, then the side face diagonals.
constexpr int kConstraintCorners[kBoxConstraints][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5},
    {2, 6}, {3, 7}, {0, 6}, {2, 4}, {1, 7}, {3, 5}, {0, 2}, {1, 3}, {4, 6}, {5, 7},
    {1, 6}, {2, 5}, {3, 4}, {0, 7}, {1, 4}, {0, 5}, {2, 7}, {3, 6},
};

// Two triangles per face, faces in the order of kFaceNormalCorners: the
// corners of the index buffer into the particles.
constexpr int kTriangleCorners[kBoxVertices] = {
    2, 1, 0, 2, 0, 3,  // bottom (-y)
    4, 5, 6, 4, 6, 7,  // top (+y)
    2, 3, 7, 2, 7, 6,  // +x
    0, 1, 5, 0, 5, 4,  // -x
    3, 0, 7, 4, 7, 0,  // -z
    1, 2, 6, 6, 5, 1,  // +z
};

// A face's normal is corner a minus corner b: unnormalised, 2h long on an
// undeformed box (the shaders normalise).
constexpr int kFaceNormalCorners[kBoxFaces][2] = {
    {0, 4}, {4, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0},
};

// A face's four corners in the order they first appear in its triangles: the
// corners of the drawn vertices 4f ... 4f + 3, which carry face f's normal.
constexpr int kFaceCorners[kBoxFaces][kFaceVertices] = {
    {2, 1, 0, 3}, {4, 5, 6, 7}, {2, 3, 7, 6}, {0, 1, 5, 4}, {3, 0, 7, 4}, {1, 2, 6, 5},
};

// The drawn vertex (0 ... 23) that triangle corner v (0 ... 35) of a box
// uses, or -1 when its face does not list that corner.
constexpr int faceVertexOf(int v) {
  const int face = v / 6;
  for (int i = 0; i < kFaceVertices; ++i)
    if (kFaceCorners[face][i] == kTriangleCorners[v]) return kFaceVertices * face + i;
  return -1;
}

constexpr bool everyTriangleCornerOnItsFace() {
  for (int v = 0; v < kBoxVertices; ++v)
    if (faceVertexOf(v) < 0) return false;
  return true;
}
static_assert(everyTriangleCornerOnItsFace(), "kFaceCorners lists each face's triangle corners");
