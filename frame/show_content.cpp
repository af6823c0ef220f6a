// Content steps of the show: the seed, then palette, camera paths and fonts,
// then the procedural textures.
#include "content/camera_setup.h"
#include "content/palette.h"
#include "content/random.h"
#include "frame/show_hooks.h"
#include "render/outline_font.h"
#include "render/show_textures.h"

namespace {
constexpr uint32_t kShowSeed = 1235;
}

void seedShowRandom() {
  seedRandom(kShowSeed);
}

int setupShowCamera(ShowCamera& camera) {
  return setupCameraPaths(camera);
}

int setupShowContent(ShowCamera& camera) {
  if (fillPalette() != 0) return 1;
  if (setupShowCamera(camera) != 0) return 1;
  if (createFonts() != 0) return 1;
  buildTextures();
  return 0;
}
