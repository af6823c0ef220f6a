// Building the floor's tiles.
#include "scenes/floor/floor_tiles.h"

// Fills the vertex and index arrays of the floor once, in the constructor; setGlow then rewrites
// four colours per call and leaves the geometry alone. The highest index is 16383, so the
// narrowing cast below loses nothing.
static_assert(FloorTiles::kVertices <= 65536, "tile indices are 16-bit");

FloorTiles::FloorTiles()
    : positions(new Vec4[kVertices]),
      normals(new Vec4[kVertices]),
      texcoords(new Vec2[kVertices]),
      colours(new Vec4[kVertices]),
      centres(new Vec4[kCount]),
      indices(new uint16_t[kIndices]) {
  const float origin = -0.5f * kFloorSize;
  const float half = 0.5f * kTileSize;
  const Vec2 corners[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  for (int row = 0; row < kPerSide; ++row) {
    for (int column = 0; column < kPerSide; ++column) {
      // Row 1, column 2 gives tile 66, first vertex 264, x0 = -1937.5 and z0 = -1875.
      const int t = row * kPerSide + column;
      const int j = 4 * t;
      const float x0 = origin + kTileSize * row;
      const float z0 = origin + kTileSize * column;
      for (int k = 0; k < 4; ++k) {
        positions[j + k] =
            Vec4(x0 + kTileSize * corners[k].u, kHeight, z0 + kTileSize * corners[k].v, 0);
        normals[j + k] = Vec4(0, 1, 0, 0);
        texcoords[j + k] = corners[k];
      }
      centres[t] = Vec4(x0 + half, kHeight, z0 + half, 0);
      const int quad[6] = {j, j + 1, j + 2, j + 2, j + 3, j};
      for (int k = 0; k < 6; ++k) indices[6 * t + k] = static_cast<uint16_t>(quad[k]);
    }
  }
}

// `tile` must lie in 0 to 4095. Equal alpha on all four corners keeps the glow flat across the
// tile.
void FloorTiles::setGlow(int tile, float glow) {
  for (int k = 0; k < 4; ++k) colours[4 * tile + k] = Vec4(0, 0, 0, glow);
}
