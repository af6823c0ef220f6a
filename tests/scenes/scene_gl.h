// The GL side of the scene tests: the show's targets, fonts and noise volume,
// a plain lit ground to stand things on, and whole frames rendered through
// the show's passes with a camera the test chooses, read back and written as
// PNG for looking at.
#pragma once

#include <gtest/gtest.h>

#include "base/math.h"
#include "render/frame_capture.h"
#include "tests/render/frame_shot.h"
#include "tests/render/gl_context.h"

// The show's floor lies this low; the scene tests' ground too.
constexpr float kSceneFloorHeight = -20.0f;

// Idempotent: targets, occlusion samples, light, fonts and the noise volume.
bool openSceneGl();

// Renders one frame at show time t through the frame passes (showScenes as
// the test set it, the ground in the floor's slot) and reads the window back.
// Without post-processing the window shows the shaders' colours unblurred
// and without bloom.
// `fade` is the black overlay's opacity.
void renderSceneFrame(const Vec4& eye, const Vec4& aim, double t, CapturedImage* image,
                      bool postProcess = true, float fade = 0.0f);
// Pixels in the window rectangle whose colour differs from the other image's
// by more than `tolerance` summed over r, g, b.
int changedPixels(const CapturedImage& a, const CapturedImage& b, int x0, int y0, int x1, int y1,
                  int tolerance);

class SceneGlTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(openSceneGl());
  }
  void TearDown() override;
};
