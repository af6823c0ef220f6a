// The procedural textures of the show: the flare sprite, the 64³ noise
// volume and the floor tile's colour and normal maps.
//
// Generation (CPU) and upload (GL) are separate so that the generation can be
// measured and tested without a context; buildTextures does both, in the
// show's order, after the palette has been filled.
#pragma once

#include <cstdint>

#include "content/texture_image.h"

constexpr int kSpriteSize = 64;
constexpr int kNoiseSize = 64;
constexpr int kTileSize = 512;

// Read by the scenes: the flare sprite, the noise volume's GL name (letter
// shaders) and the floor tile's colour and normal maps.
extern TextureImage spriteTexture;
extern uint32_t noiseVolumeTexture;
extern TextureImage tileColorTexture;
extern TextureImage tileNormalTexture;

// Soft white disc on black, alpha 1 (into a kSpriteSize² image).
void generateSprite(TextureImage& image);
// kNoiseSize³ floats, x fastest, four octaves of simplex noise in about [0, 1].
void generateNoiseVolume(float* voxels);
// The tile colour with its alpha: 1 inside the inner rectangle, 0 on the rim.
void generateTileColor(TextureImage& image);
// Normals of the blurred rim step; alpha holds the blurred brightness.
void generateTileNormals(TextureImage& image);

// Uploads the volume as a repeating, linearly filtered 3-D red texture.
uint32_t uploadNoiseVolume(const float* voxels);

// Generates and uploads all four, in the order sprite, noise, tile colour,
// tile normals. Always true: a failing node leaves what the image holds.
bool buildTextures();
