// A few boxes on a ground plane drawn through useColoredProgram, lit by the
// show's spot light: the frame shows shading, a shadow and fog. The frame is
// written to lit_scene.png in $VANTOBEL_TEST_PNG_DIR (or the working
// directory) for looking at.
#include <gtest/gtest.h>

#include <cmath>

#include "content/frame_state.h"
#include "frame/show_scenes.h"
#include "render/frame_capture.h"
#include "render/gl_entry_points.h"
#include "render/pass_programs.h"
#include "render/spot_light.h"
#include "tests/render/frame_shot.h"
#include "tests/render/gl_context.h"
#include "tests/render/plain_lit_scene.h"

namespace {

struct Box {
  float x, z;  // centre on the ground
  float half, height;
  float glow;  // self-illumination, drives the bloom
};

const Box kBoxes[] = {
    {0, 0, 30, 60, 0}, {-90, 60, 20, 110, 0}, {110, 40, 25, 40, 0}, {60, -90, 12, 24, 1.0f}};

// Fog is computed per vertex, so the ground is a grid of cells small enough
// to carry it.
constexpr float kGroundHalf = 3000.0f;
constexpr int kGroundCells = 60;

// One face: centre c, normal n, and half axes u, v with u x v = n (so the
// quad winds counter-clockwise seen from outside).
void face(const Vec4& c, const Vec4& n, const Vec4& u, const Vec4& v) {
  glNormal3f(n.x, n.y, n.z);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& k : corners)
    glVertex3f(c.x + k[0] * u.x + k[1] * v.x, c.y + k[0] * u.y + k[1] * v.y,
               c.z + k[0] * u.z + k[1] * v.z);
}

void drawBox(const Box& b) {
  const float h = b.height * 0.5f, s = b.half;
  const Vec4 c(b.x, h, b.z, 1);
  const Vec4 X(s, 0, 0, 0), Y(0, h, 0, 0), Z(0, 0, s, 0);
  auto at = [&](float dx, float dy, float dz) { return Vec4(c.x + dx, c.y + dy, c.z + dz, 1); };
  glColor4f(b.glow, b.glow * 0.5f, b.glow * 0.2f, 1.0f);
  glBegin(GL_QUADS);
  face(at(s, 0, 0), Vec4(1, 0, 0, 0), Y, Z);
  face(at(-s, 0, 0), Vec4(-1, 0, 0, 0), Z, Y);
  face(at(0, h, 0), Vec4(0, 1, 0, 0), Z, X);
  face(at(0, -h, 0), Vec4(0, -1, 0, 0), X, Z);
  face(at(0, 0, s), Vec4(0, 0, 1, 0), X, Y);
  face(at(0, 0, -s), Vec4(0, 0, -1, 0), Y, X);
  glEnd();
}

void drawGround() {
  const float half = kGroundHalf / kGroundCells;
  glColor4f(0, 0, 0, 1);
  glBegin(GL_QUADS);
  for (int i = 0; i < kGroundCells; ++i)
    for (int j = 0; j < kGroundCells; ++j) {
      const Vec4 centre(-kGroundHalf + (2 * i + 1) * half, 0, -kGroundHalf + (2 * j + 1) * half, 1);
      face(centre, Vec4(0, 1, 0, 0), Vec4(0, 0, half, 0), Vec4(half, 0, 0, 0));
    }
  glEnd();
}

class BoxesScene : public PlainLitScene {
 public:
  BoxesScene()
      : PlainLitScene(Material{Vec4(0.9f, 0.85f, 0.8f, 1), Vec4(0.4f, 0.4f, 0.4f, 1),
                               Vec4(0.35f, 0.35f, 0.35f, 1), 32.0f}) {}

 private:
  void drawShadowPass() const override {
    useNoProgram();
    drawBoxes();
  }
  void drawGeometry(bool) const override {
    drawBoxes();
    drawGround();
  }
  static void drawBoxes() {
    for (const Box& b : kBoxes) drawBox(b);
  }
};

class LitSceneTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    computeLight();
    ASSERT_EQ(scene.init(), 0);
    scene.active = scene.visible = 1;
    showScenes[SceneId::BoxDrop] = &scene;
    // From the light's side of the boxes, so lit and self-shadowed faces and
    // a cast shadow are all in view.
    renderShot(Vec4(-260, 130, -200, 1), Vec4(0, 20, 0, 1), 1.0, 0.016, &image);
    writeTestPng(image, "lit_scene.png");
  }

  void TearDown() override { showScenes[SceneId::BoxDrop] = nullptr; }

  // Window pixel (from the top) of a world point, through the frame's camera.
  const uint8_t* pixelOf(float x, float y, float z) const {
    int px = 0, py = 0;
    windowPixelOf(Vec4(x, y, z, 1), &px, &py);
    return image.pixel(px, py);
  }

  static float brightness(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3.0f; }
  static float distanceToFog(const uint8_t* p) {
    return std::fabs(p[0] - 38.0f) + std::fabs(p[1] - 77.0f) + std::fabs(p[2] - 102.0f);
  }

  BoxesScene scene;
  CapturedImage image;
};

TEST_F(LitSceneTest, FacesTurnedDifferentlyAreShadedDifferently) {
  // The middle box under the high sun: its top faces the light, its -x side
  // catches it at a grazing angle, its -z side turns away (ambient only).
  const float top = (brightness(pixelOf(0, 60, 0)) + brightness(pixelOf(-10, 60, 10)) +
                     brightness(pixelOf(10, 60, -10))) /
                    3.0f;
  const float grazing = brightness(pixelOf(-30, 30, -5));
  const float away = brightness(pixelOf(-5, 30, -30));
  EXPECT_GT(top, grazing + 10.0f);
  EXPECT_GT(grazing, away + 6.0f);
}

TEST_F(LitSceneTest, BoxesCastShadowsAwayFromTheLight) {
  // The light shines towards +x and -z: the middle box's shadow lies on the
  // ground in front of it, the same ground off to its left is lit.
  const float shadowed = brightness(pixelOf(15, 0, -45));
  const float open = brightness(pixelOf(-70, 0, -45));
  EXPECT_LT(shadowed, 0.75f * open) << shadowed << " vs " << open;
}

TEST_F(LitSceneTest, DistantGroundFadesIntoTheFogColour) {
  const float nearGround = distanceToFog(pixelOf(-40, 0, -120));
  const float farGround = distanceToFog(pixelOf(0, 0, 2500));
  EXPECT_LT(farGround, 12.0f);
  EXPECT_GT(nearGround, 4.0f * farGround + 20.0f);
}

}  // namespace
