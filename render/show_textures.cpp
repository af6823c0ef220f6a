// The show's textures, generated and uploaded in the show's order.
//
// The generation is plain CPU work on the palette and the noise tables, the
// same whichever thread does it, so the show starts it on worker threads at
// the very beginning of its start-up and only the uploads wait for them.
#include "render/show_textures.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "content/palette.h"
#include "content/textures.h"
#include "render/texture_upload.h"

ShowTextures showTextures;

namespace {

// The images while they are made. The main thread touches them only before
// the workers start and after it has joined them.
struct TextureWork {
  // A start-up that fails before the uploads still waits for its workers.
  ~TextureWork() {
    for (std::thread& w : workers) w.join();
  }

  TextureImage sprite, tileColor, tileNormals;
  std::vector<float> voxels;
  std::vector<std::thread> workers;
  bool started = false;
};

TextureWork work;

// The three jobs take about the same time: the tile colour alone, the noise
// volume alone, the sprite with the tile normals.
void generateSpriteAndNormals() {
  generateSprite(work.sprite);
  generateTileNormals(work.tileNormals);
}
void generateNoise() {
  generateNoiseVolume(work.voxels.data());
}
void generateColour() {
  generateTileColor(work.tileColor);
}

// A job that gets no thread runs here and now.
void startJob(void (*job)()) {
  try {
    work.workers.emplace_back(job);
  } catch (const std::system_error&) {
    job();
  }
}

}  // namespace

void startTextureGeneration() {
  if (work.started) return;
  work.started = true;
  fillPalette();
  work.sprite = TextureImage(kSpriteSize, kSpriteSize);
  work.tileColor = TextureImage(kTileSize, kTileSize);
  work.tileNormals = TextureImage(kTileSize, kTileSize);
  work.voxels.assign(static_cast<size_t>(kNoiseSize) * kNoiseSize * kNoiseSize, 0.0f);
  startJob(generateColour);
  startJob(generateNoise);
  startJob(generateSpriteAndNormals);
}

bool buildTextures() {
  startTextureGeneration();
  for (std::thread& w : work.workers) w.join();
  work.workers.clear();
  showTextures.spriteTexture = std::move(work.sprite);
  upload(showTextures.spriteTexture);
  showTextures.noiseVolumeTexture = uploadNoiseVolume(work.voxels.data());
  work.voxels = std::vector<float>();
  showTextures.tileColorTexture = std::move(work.tileColor);
  upload(showTextures.tileColorTexture);
  showTextures.tileNormalTexture = std::move(work.tileNormals);
  upload(showTextures.tileNormalTexture);
  work.started = false;
  return true;
}

void buildSpriteTexture() {
  showTextures.spriteTexture = TextureImage(kSpriteSize, kSpriteSize);
  generateSprite(showTextures.spriteTexture);
  upload(showTextures.spriteTexture);
}

void buildNoiseVolumeTexture() {
  std::vector<float> voxels(static_cast<size_t>(kNoiseSize) * kNoiseSize * kNoiseSize);
  generateNoiseVolume(voxels.data());
  showTextures.noiseVolumeTexture = uploadNoiseVolume(voxels.data());
}

void buildTileTextures() {
  showTextures.tileColorTexture = TextureImage(kTileSize, kTileSize);
  generateTileColor(showTextures.tileColorTexture);
  upload(showTextures.tileColorTexture);

  showTextures.tileNormalTexture = TextureImage(kTileSize, kTileSize);
  generateTileNormals(showTextures.tileNormalTexture);
  upload(showTextures.tileNormalTexture);
}
