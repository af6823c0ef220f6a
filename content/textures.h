// The procedural textures of the show: the flare sprite, the 64³ noise
// volume and the floor tile's colour and normal maps.
//
// Only the generation (CPU) lives here, so that it can be measured and tested
// without a context; render/show_textures.h uploads the results in the show's
// order, after the palette has been filled.
#pragma once

#include <cstdint>

#include "content/texture_image.h"

constexpr int kSpriteSize = 64;
constexpr int kNoiseSize = 64;
constexpr int kTileSize = 512;

// Soft white disc on black, alpha 1 (into a kSpriteSize² image).
void generateSprite(TextureImage& image);
// kNoiseSize³ floats, x fastest, four octaves of simplex noise in about [0, 1].
void generateNoiseVolume(float* voxels);
// The tile colour with its alpha: 1 inside the inner rectangle, 0 on the rim.
void generateTileColor(TextureImage& image);
// Normals of the blurred rim step; alpha holds the blurred brightness.
void generateTileNormals(TextureImage& image);
