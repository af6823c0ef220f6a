// Content steps of the show: the seed, then camera paths and fonts, then the
// procedural textures.
#include "content/camera_setup.h"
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

// The palette is the textures' alone: their generation fills it before its
// workers start, and filling it again here would write under their reads.
int setupShowContent(ShowCamera& camera) {
  if (setupShowCamera(camera) != 0) return 1;
  if (createFonts() != 0) return 1;
  buildTextures();
  return 0;
}
