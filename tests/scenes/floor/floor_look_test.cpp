// The floor through the show's passes with a splash rippling out from the
// foot of the tree and the 4000 boxes held on the tree, drawn plainly with
// the shared lit program. Writes floor_ripple.png (and floor_calm.png, the
// same frame without the splash) into $VANTOBEL_TEST_PNG_DIR (or the
// working directory) for looking at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <GL/gl.h>

#include "content/frame_state.h"
#include "content/palette.h"
#include "render/frame_capture.h"
#include "render/pass_programs.h"
#include "render/show_textures.h"
#include "render/spot_light.h"
#include "scenes/boxdrop/box_drawing.h"
#include "scenes/floor/floor_scene.h"
#include "show/scene_table.h"
#include "tests/render/frame_shot.h"
#include "tests/render/gl_context.h"
#include "tests/render/plain_lit_scene.h"
#include "tests/scenes/boxdrop/show_boxes.h"

namespace {

// The simulation's boxes, in the three passes the boxes take
// part in, without anything of the box-drop scene's choreography.
class PlainBoxes : public PlainLitScene {
 public:
  explicit PlainBoxes(BoxSimulation& sim)
      : PlainLitScene(
            Material{Vec4(1, 1, 1, 1), Vec4(0.45f, 0.45f, 0.45f, 1), Vec4(1, 1, 1, 1), 32}),
        sim_(sim) {}

 private:
  void drawShadowPass() const override {
    useNoProgram();
    glCullFace(GL_FRONT);
    drawBoxShapes(sim_);
    glCullFace(GL_BACK);
  }
  void drawGeometry(bool lit) const override {
    if (lit)
      drawLitBoxes(sim_);
    else
      drawBoxShapes(sim_);
  }

  BoxSimulation& sim_;
};

// The splash the box drop makes: four close hits and a scatter around them.
void splash(FloorScene& floor, float x, float z) {
  const float d = 7.8125f;
  for (float dx : {d, -d})
    for (float dz : {-d, d}) floor.disturb(Vec4(x + dx, 0, z + dz, 0), 10.5f);
}

class FloorLookTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    if (!openTestShowTargets()) return;
    fillPalette();
    buildTileTextures();

    sim = new BoxSimulation;
    TreeSkeleton tree;
    buildShowBoxes(*sim, tree);
    runSteps(*sim, 150, kShowStep);  // the boxes reach the tree
    for (int v = 0; v < kBoxFaceVertices * sim->boxCount(); ++v)
      sim->vertexColours()[v] = Vec4(1, 1, 1, 0);
    boxes = new PlainBoxes(*sim);
    calm = new FloorScene;
    rippled = new FloorScene;
    if (boxes->init() != 0 || calm->init() != 0 || rippled->init() != 0) return;
    splash(*rippled, 60, -380);
    for (int i = 0; i < 10; ++i) {
      calm->update(0, kShowStep);
      rippled->update(0, kShowStep);
    }
    ready = true;
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(ready);
  }

  void TearDown() override {
    shotStage().scenes[SceneId::BoxDrop] = nullptr;
    shotStage().scenes[SceneId::Floor] = nullptr;
  }

  // One frame of the show's passes over the boxes and `floor`.
  void renderFrame(FloorScene& floor, const char* png, CapturedImage* image) {
    boxes->active = boxes->visible = 1;
    floor.active = floor.visible = 1;
    shotStage().scenes[SceneId::BoxDrop] = boxes;
    shotStage().scenes[SceneId::Floor] = &floor;
    renderShot(kEye, Vec4(60, 150, 0, 1), 1.0, kShowStep, image);
    writeTestPng(*image, png);
  }

  static inline const Vec4 kEye{-120, 240, -760, 1};

  // Pixels on each side of the centre that brightnessAround reads.
  static constexpr int kAround = 2;
  static float brightnessAround(const CapturedImage& image, int x, int y) {
    float sum = 0;
    for (int dy = -kAround; dy <= kAround; ++dy)
      for (int dx = -kAround; dx <= kAround; ++dx) {
        const uint8_t* p = image.pixel(x + dx, y + dy);
        sum += (p[0] + p[1] + p[2]) / 3.0f;
      }
    return sum / 25;
  }

  static inline BoxSimulation* sim = nullptr;
  static inline PlainBoxes* boxes = nullptr;
  static inline FloorScene* calm = nullptr;
  static inline FloorScene* rippled = nullptr;
  static inline bool ready = false;
};

TEST_F(FloorLookTest, RippleGlowsOnTheFloorAndTheTreeStandsOnIt) {
  // The tile colours carry the ripple's heights (rows 0 and 63 never glow).
  const FloorTiles& tiles = rippled->tiles();
  const int32_t* heights = rippled->ripples().current();
  float strongest = 0;
  for (int t = 0; t < FloorTiles::kCount; ++t) {
    const float glow = tiles.colours[4 * t + 3].w;
    ASSERT_EQ(glow, t < 64 || t >= 64 * 63 ? 0.0f : heights[t] * 0.00001f) << t;
    strongest = std::fmax(strongest, std::fabs(glow));
  }
  EXPECT_GT(strongest, 0.2f);
  for (int t = 0; t < FloorTiles::kCount; ++t) ASSERT_EQ(calm->tiles().colours[4 * t].w, 0.0f);

  CapturedImage still, moved;
  renderFrame(*calm, "floor_calm.png", &still);
  renderFrame(*rippled, "floor_ripple.png", &moved);

  // The glow blooms: around the nearest strongly glowing tile in view the
  // rippled frame is brighter than the calm one.
  float nearestDistance = 1e9f;
  int sx = -1, sy = -1;
  for (int t = 0; t < FloorTiles::kCount; ++t) {
    if (tiles.colours[4 * t].w < 0.5f * strongest) continue;
    const Vec4& c = tiles.centres[t];
    int x, y;
    if (!windowPixelOf(c, &x, &y, kAround) || y > 500 || y < 100) continue;
    const float d = std::hypot(c.x - kEye.x, c.z - kEye.z);
    if (d < nearestDistance) {
      nearestDistance = d;
      sx = x;
      sy = y;
    }
  }
  ASSERT_GE(sx, 0) << "a glowing tile is in view";
  EXPECT_GT(brightnessAround(moved, sx, sy), brightnessAround(still, sx, sy) + 6.0f);

  // The tree stands out of the fog: a box high on the trunk, white but half
  // faded at this distance, against the background beside it.
  int tx, ty;
  ASSERT_TRUE(windowPixelOf(sim->boxCentre(1800), &tx, &ty, kAround));
  EXPECT_GT(brightnessAround(still, tx, ty), brightnessAround(still, 60, ty) + 10.0f)
      << tx << ", " << ty;
}

}  // namespace
