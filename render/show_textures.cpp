// The show's textures, generated and uploaded in the show's order.
#include "render/show_textures.h"

#include <vector>

#include "content/textures.h"
#include "render/texture_upload.h"

TextureImage spriteTexture;
uint32_t noiseVolumeTexture = 0;
TextureImage tileColorTexture;
TextureImage tileNormalTexture;

bool buildTextures() {
  buildSpriteTexture();
  buildNoiseVolumeTexture();
  buildTileTextures();
  return true;
}

void buildSpriteTexture() {
  spriteTexture = TextureImage(kSpriteSize, kSpriteSize);
  generateSprite(spriteTexture);
  upload(spriteTexture);
}

void buildNoiseVolumeTexture() {
  std::vector<float> voxels(static_cast<size_t>(kNoiseSize) * kNoiseSize * kNoiseSize);
  generateNoiseVolume(voxels.data());
  noiseVolumeTexture = uploadNoiseVolume(voxels.data());
}

void buildTileTextures() {
  tileColorTexture = TextureImage(kTileSize, kTileSize);
  generateTileColor(tileColorTexture);
  upload(tileColorTexture);

  tileNormalTexture = TextureImage(kTileSize, kTileSize);
  generateTileNormals(tileNormalTexture);
  upload(tileNormalTexture);
}
