// The whole frame with no scenes, and the composition's blur and bloom on
// hand-made images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "content/frame_state.h"
#include "frame/show_hooks.h"
#include "render/camera.h"
#include "render/composition.h"
#include "render/frame_capture.h"
#include "render/gl_entry_points.h"
#include "render/render_target.h"
#include "tests/render/gl_context.h"

namespace {

class FrameTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    computeLight(stage.frame);
    stage.frame.fadeLevel = 0.0f;
  }

  void drawFrame(double t, double dt) {
    beginShowFrame();
    renderShowPasses(stage, t, dt);
    composeShowFrame(stage);
    endShowFrame();
  }

  ShowStage stage;  // no scenes

  void capture() { captureBackBuffer(800, 600, &image); }

  CapturedImage image;
};

// Every pixel of the rows [top, bottom) near (r, g, b).
::testing::AssertionResult rowsAre(const CapturedImage& image, int top, int bottom, int r, int g,
                                   int b) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.pixel(x, y);
      if (std::abs(p[0] - r) > 1 || std::abs(p[1] - g) > 1 || std::abs(p[2] - b) > 1)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1]) << ", "
               << int(p[2]) << "), expected (" << r << ", " << g << ", " << b << ")";
    }
  return ::testing::AssertionSuccess();
}

// The fog colour in 8 bits: (0.15, 0.3, 0.4).
constexpr int kFogR = 38, kFogG = 77, kFogB = 102;

TEST_F(FrameTest, EmptySceneIsFogColouredAndLetterboxed) {
  for (uint8_t postProcess : {1, 0}) {
    stage.frame.config.postProcess = postProcess;
    drawFrame(1.0, 0.016);
    capture();
    SCOPED_TRACE(postProcess ? "composed" : "plain copy");
    EXPECT_TRUE(rowsAre(image, 0, 75, 0, 0, 0));
    EXPECT_TRUE(rowsAre(image, 75, 525, kFogR, kFogG, kFogB));
    EXPECT_TRUE(rowsAre(image, 525, 600, 0, 0, 0));
  }
  if (const char* dir = std::getenv("VANTOBEL_TEST_PNG_DIR"))
    writePng((std::string(dir) + "/empty_frame.png").c_str(), image);
}

TEST_F(FrameTest, FadeLevelOneIsBlackEverywhere) {
  stage.frame.fadeLevel = 1.0f;
  drawFrame(1.0, 0.016);
  capture();
  EXPECT_TRUE(rowsAre(image, 0, 600, 0, 0, 0));
}

TEST_F(FrameTest, HalfFadeDarkensTheImageByHalf) {
  stage.frame.fadeLevel = 0.5f;
  drawFrame(1.0, 0.016);
  capture();
  EXPECT_TRUE(rowsAre(image, 300, 301, kFogR / 2, kFogG / 2, kFogB / 2));
}

TEST_F(FrameTest, EmptySceneLeavesFarDepthAndNoMotionInTheVelocityTarget) {
  drawFrame(1.0, 0.016);
  std::vector<float> velocity;
  captureTargetFloats(*showTargets.velocityTarget, &velocity);
  for (size_t i = 0; i < velocity.size(); i += 4 * 997) {
    EXPECT_EQ(velocity[i + 0], 0.0f);
    EXPECT_EQ(velocity[i + 1], 0.0f);
    EXPECT_EQ(velocity[i + 2], 1.0f);
  }
}

// The composition on images set up by hand: the main target cleared in
// pieces, the velocity target cleared to one velocity.
class CompositionTest : public FrameTest {
 protected:
  // Left `splitX` pixels of the main target white, the rest black (alpha 0).
  void splitImage(int splitX) {
    bindTarget(showTargets.mainTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, splitX, 450);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    resolveTarget(showTargets.mainTarget);
    unbindTarget(showTargets.mainTarget);
  }

  void uniformImage(float grey, float glow) {
    glClearColor(grey, grey, grey, glow);
    bindTarget(showTargets.mainTarget);
    glClear(GL_COLOR_BUFFER_BIT);
    resolveTarget(showTargets.mainTarget);
    unbindTarget(showTargets.mainTarget);
  }

  void velocity(float vx, float vy) {
    glClearColor(vx, vy, 1, 0);
    bindTarget(showTargets.velocityTarget);
    glClear(GL_COLOR_BUFFER_BIT);
    unbindTarget(showTargets.velocityTarget);
  }

  // The composition onto a cleared window of that size, as the frame does it.
  static void composeInto(int windowWidth, int windowHeight) {
    setOrtho2D(windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    composeFrame(windowWidth, windowHeight, 800, 450, showTargets.velocityTarget,
                 showTargets.mainTarget, 3.0f);
  }

  void compose() {
    composeInto(800, 600);
    capture();
  }

  // Window row of the image's middle, counted from the top.
  static constexpr int kMiddleRow = 300;
};

// Full screen on a desktop wider than the picture: bars on every side, and
// the picture's pixels on window pixels one to one.
TEST_F(CompositionTest, AWiderWindowGetsBarsOnEverySide) {
  RenderTarget* window = createColorTarget(1000, 600);
  ASSERT_NE(window, nullptr);
  setWindowFramebuffer(window->drawFramebuffer);
  CapturedImage uniform, split;
  velocity(0, 0);
  for (CapturedImage* shot : {&uniform, &split}) {
    if (shot == &uniform)
      uniformImage(0.5f, 0.0f);
    else
      splitImage(400);
    bindTarget(window);
    composeInto(1000, 600);
    captureTargetRegion(*window, 0, 0, 1000, 600, shot);
  }
  setWindowFramebuffer(0);
  unbindTarget(window);
  destroyTarget(window);
  delete window;
  for (int x : {99, 900}) EXPECT_EQ(uniform.pixel(x, kMiddleRow)[0], 0) << x;
  for (int x : {100, 899}) EXPECT_EQ(uniform.pixel(x, kMiddleRow)[0], 128) << x;
  for (int y : {74, 525}) EXPECT_EQ(uniform.pixel(500, y)[0], 0) << y;
  for (int y : {75, 524}) EXPECT_EQ(uniform.pixel(500, y)[0], 128) << y;
  EXPECT_EQ(split.pixel(499, kMiddleRow)[0], 255);
  EXPECT_EQ(split.pixel(500, kMiddleRow)[0], 0);
}

TEST_F(CompositionTest, StillPixelsWithoutGlowKeepTheirColour) {
  splitImage(400);
  velocity(0, 0);
  compose();
  for (int x : {0, 399}) EXPECT_EQ(image.pixel(x, kMiddleRow)[0], 255) << x;
  for (int x : {400, 799}) EXPECT_EQ(image.pixel(x, kMiddleRow)[0], 0) << x;
}

TEST_F(CompositionTest, GlowAddsTheSixLevelsWeightedByAlphaAndBloomFactor) {
  uniformImage(0.1f, 0.2f);
  velocity(0, 0);
  compose();
  // Every level holds the same colour C: 0.5 (C + 6 C a 3) + 0.5 C.
  const float c = 26.0f / 255.0f, a = 51.0f / 255.0f;
  const float expected = 0.5f * (c + 6.0f * c * a * 3.0f) + 0.5f * c;
  EXPECT_NEAR(image.pixel(400, kMiddleRow)[0], expected * 255.0f, 2.0f);
}

TEST_F(CompositionTest, MotionBlursAlongTheVelocity) {
  // 0.5 in red moves the taps up to 0.05 of the width: 40 pixels to the right.
  splitImage(400);
  velocity(0.5f, 0);
  compose();
  const struct {
    int x;
    float expected;  // 0..1
  } cases[] = {
      {340, 1.0f},  // every tap still on white
      // 20 pixels left of the edge: taps 8..15 (weights summing to 0.289) are black.
      {380, 0.5f + 0.5f * (1.0f - 0.289f)},
      {420, 0.0f},  // every tap on black
  };
  for (const auto& c : cases)
    EXPECT_NEAR(image.pixel(c.x, kMiddleRow)[0], c.expected * 255.0f, 4.0f) << "x " << c.x;

  // The same image moving left is not smeared on this side of the edge.
  velocity(-0.5f, 0);
  compose();
  EXPECT_NEAR(image.pixel(380, kMiddleRow)[0], 255, 1);
}

}  // namespace
