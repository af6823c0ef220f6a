// The floor's mesh on the CPU: 64 x 64 separate square tiles at the ground
// height, each with its own four corners (so each shows the whole tile map
// and glows on its own), two triangles and a per-vertex colour whose alpha
// carries the tile's ripple glow.
//
// Tile t = row * 64 + column covers x from -2000 + 62.5 row and z from
// -2000 + 62.5 column, 62.5 on a side; its corners are vertices 4t ... 4t + 3.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"

struct FloorTiles {
  static constexpr int kPerSide = 64;
  static constexpr int kCount = kPerSide * kPerSide;
  static constexpr int kVertices = 4 * kCount;
  static constexpr int kIndices = 6 * kCount;
  static constexpr float kFloorSize = 4000.0f;
  static constexpr float kTileSize = kFloorSize / kPerSide;
  static constexpr float kHeight = -20.0f;

  // Allocates and fills every array; the colours start at (0, 0, 0, 0).
  FloorTiles();

  // Every vertex of the tile gets the glow as its colour's alpha.
  void setGlow(int tile, float glow);

  std::unique_ptr<Vec4[]> positions;
  std::unique_ptr<Vec4[]> normals;  // all straight up
  std::unique_ptr<Vec2[]> texcoords;
  std::unique_ptr<Vec4[]> colours;  // (0, 0, 0, glow)
  std::unique_ptr<Vec4[]> centres;  // one per tile
  std::unique_ptr<uint16_t[]> indices;
};
