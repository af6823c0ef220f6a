// How a box is made: its eight corners, the 28 corner pairs its constraints
// join (in the order the solver visits them) and its twelve drawn triangles.
//
// Corner k sits at the centre plus (±h.x, ±h.y, ±h.z): 0 (-,-,-), 1 (-,-,+),
// 2 (+,-,+), 3 (+,-,-), then 4-7 the same four on the top face. Corner k and
// corner (k + 6) mod 8 are opposite.
#pragma once

constexpr int kBoxCorners = 8;
constexpr int kBoxConstraints = 28;
constexpr int kBoxVertices = 36;
constexpr int kBoxFaces = 6;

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

// Two triangles per face, faces in the order of kFaceNormalCorners; the same
// table serves the unindexed vertex arrays and the index buffer.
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
