// Frames of the scene tests through the show's own passes.
#include "tests/scenes/scene_gl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "content/frame_state.h"
#include "frame/show_scenes.h"
#include "render/outline_font.h"
#include "render/pass_programs.h"
#include "render/show_textures.h"
#include "render/spot_light.h"
#include "tests/render/plain_lit_scene.h"

namespace {

// A ground plane at the floor's height, split into cells so that the
// per-vertex fog follows the distance.
class Ground : public PlainLitScene {
 public:
  Ground()
      : PlainLitScene(Material{Vec4(0.7f, 0.7f, 0.65f, 1), Vec4(0.2f, 0.2f, 0.2f, 1),
                               Vec4(0.35f, 0.35f, 0.35f, 1), 16.0f}) {}

 private:
  // The pass flag is ignored: the same triangles serve lit and unlit drawing.
  void drawGeometry(bool) const override {
    constexpr float kHalf = 2400.0f;
    constexpr int kCells = 48;
    // 4800 / 48 gives cells of 100 units.
    constexpr float kCell = 2 * kHalf / kCells;
    glColor4f(0, 0, 0, 1);
    glNormal3f(0, 1, 0);
    for (int i = 0; i < kCells; ++i) {
      const float x0 = -kHalf + i * kCell;
      glBegin(GL_TRIANGLE_STRIP);
      // The inclusive end gives 49 vertex pairs, which close all 48 cells of the strip.
      for (int j = 0; j <= kCells; ++j) {
        const float z = -kHalf + j * kCell;
        // Counter-clockwise seen from above.
        glVertex3f(x0 + kCell, kSceneFloorHeight, z);
        glVertex3f(x0, kSceneFloorHeight, z);
      }
      glEnd();
    }
  }
};

Ground ground;

}  // namespace

bool openSceneGl() {
  static bool tried = false;
  static bool ok = false;
  if (tried) return ok;
  // Set before the work starts, so a failed set-up is remembered and later calls return false
  // without trying again.
  tried = true;
  if (!openTestShowTargets()) return false;
  computeLight();
  if (createFonts() != 0 || ground.init() != 0) return false;
  buildNoiseVolumeTexture();
  ground.active = ground.visible = 1;
  ok = true;
  return ok;
}

void SceneGlTest::TearDown() {
  // The set holds plain pointers, so it is emptied before the fixture's own scenes are destroyed.
  showScenes = SceneSet();
}

void renderSceneFrame(const Vec4& eye, const Vec4& aim, double t, CapturedImage* image,
                      bool postProcess, float fade) {
  // Listed anew for each frame because TearDown empties the set; it replaces any other floor
  // scene.
  showScenes[SceneId::Floor] = &ground;
  renderShot(eye, aim, t, 0.016, image, postProcess, fade);
}

// The rectangle excludes x1 and y1 and is clipped to the size of `a` alone, so `b` must be at
// least as large.
int changedPixels(const CapturedImage& a, const CapturedImage& b, int x0, int y0, int x1, int y1,
                  int tolerance) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, a.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x) {
      const uint8_t* p = a.pixel(x, y);
      const uint8_t* q = b.pixel(x, y);
      // The three channel differences are summed, and only a sum above the tolerance counts: with
      // 30, differences of 10, 10 and 10 pass as equal, 10, 10 and 11 do not.
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > tolerance;
    }
  return n;
}
