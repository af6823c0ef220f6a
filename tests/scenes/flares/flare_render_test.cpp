// Flares through the show's frame passes: additive glows brighten the fog,
// darkening specks darken it, each a camera-facing square of the global
// size; no other pass draws anything. The frame is written to flares.png in
// $VANTOBEL_TEST_PNG_DIR (or the working directory) for looking at.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "content/palette.h"
#include "render/camera.h"
#include "render/frame_capture.h"
#include "render/show_textures.h"
#include "scenes/flares/flare_scene.h"
#include "show/scene_table.h"
#include "tests/render/frame_shot.h"
#include "tests/render/gl_context.h"

namespace {

constexpr float kSize = 12.0f;

// A ring of glows in warm colours, and a row of specks below it.
void fillGlows(FlareScene& flares) {
  for (int k = 0; k < 12; ++k) {
    const float a = k * 0.5236f;
    const Vec4 p(120 * std::cos(a), 60 + 120 * std::sin(a), 0, 1);
    // A faint alpha, as the box-drop gives them: alpha is the glow amount.
    flares.emit(FlareSpawn{p, p, Vec4(1.0f, 0.4f + 0.05f * k, 0.2f, 0.1f)});
  }
}
void fillSpecks(FlareScene& flares) {
  for (int k = 0; k < 7; ++k) {
    const Vec4 p(-150 + 50 * k, -110, 0, 1);
    flares.emit(FlareSpawn{p, p, Vec4(0.8f, 0.8f, 0.8f, 0)});
  }
}

class FlareRenderTest : public GlTest {
 protected:
  static void SetUpTestSuite() {
    if (!openTestShowTargets()) return;
    fillPalette();
    buildSpriteTexture();
    glDisable(GL_TEXTURE_2D);
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    for (FlareScene* f : {&glows, &specks}) {
      ASSERT_EQ(f->init(), 0);
      f->visible = 1;
      f->setSize(kSize);
    }
    fillGlows(glows);
    fillSpecks(specks);
    shotStage().scenes[SceneId::Flares1] = &glows;
    shotStage().scenes[SceneId::Flares2] = &specks;
  }

  void TearDown() override {
    shotStage().scenes[SceneId::Flares1] = shotStage().scenes[SceneId::Flares2] = nullptr;
  }

  void drawFrame() { renderShot(kEye, kAim, 1.0, 0.016, &image); }

  // Window pixel (from the top) of a world point, through the frame's camera.
  const uint8_t* pixelOf(const Vec4& p) const {
    int x = 0, y = 0;
    EXPECT_TRUE(windowPixelOf(p, &x, &y)) << p.x << ", " << p.y << ", " << p.z;
    return image.pixel(x, y);
  }
  static int sum(const uint8_t* p) { return p[0] + p[1] + p[2]; }

  const Vec4 kEye{0, 0, -400, 1};
  const Vec4 kAim{0, 0, 0, 1};
  FlareScene glows;
  FlareScene specks{FlareLight::Darkening};
  CapturedImage image;
};

TEST_F(FlareRenderTest, GlowsBrightenAndSpecksDarkenSquaresOfTheGlobalSize) {
  drawFrame();
  writeTestPng(image, "flares.png");

  const int fog = sum(pixelOf(Vec4(0, 60, 0, 1)));  // the ring's empty centre
  for (int32_t i = 0; i < glows.count(); ++i) {
    const Vec4& p = glows.position(i);
    EXPECT_GT(sum(pixelOf(p)), fog + 150) << "glow " << i;
    // Two half edges out the square has ended (bloom is faint there).
    EXPECT_LT(sum(pixelOf(Vec4(p.x, p.y - 2 * kSize, p.z, 1))), fog + 30) << "glow " << i;
  }
  for (int32_t i = 0; i < specks.count(); ++i) {
    const Vec4& p = specks.position(i);
    EXPECT_LT(sum(pixelOf(p)), fog / 2) << "speck " << i;
    EXPECT_GT(sum(pixelOf(Vec4(p.x, p.y + 2 * kSize, p.z, 1))), fog - 10) << "speck " << i;
  }
}

TEST_F(FlareRenderTest, OnlyTheOverlayPassDraws) {
  // Straight into the window with the scene camera, no frame around it.
  setPerspective(800, 600, 60.0f, 2.0f, 3600.0f);
  camera.lookAt(kEye, kAim);
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  captureBackBuffer(800, 600, &image);
  const int cleared = sum(image.pixel(0, 0));
  auto changedPixels = [&] {
    captureBackBuffer(800, 600, &image);
    int changed = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) changed += sum(image.pixel(x, y)) != cleared;
    return changed;
  };
  for (RenderPass pass : {PassDepth, PassVelocity, PassShadow, PassColor}) {
    glows.render(pass);
    specks.render(pass);
    EXPECT_EQ(changedPixels(), 0) << "pass " << int(pass);
  }
  glows.render(PassOverlay);
  EXPECT_GT(changedPixels(), 1000);
}

}  // namespace
