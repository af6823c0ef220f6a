// The velocity pass: a box that moved since the last frame leaves its
// screen velocity in red and green of the velocity target, alpha 0.5, and
// the eye distance of the depth pass in blue untouched.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "content/frame_state.h"
#include "frame/show_hooks.h"
#include "render/camera.h"
#include "render/frame_capture.h"
#include "render/pass_programs.h"
#include "show/scene_table.h"
#include "tests/render/frame_shot.h"
#include "tests/render/gl_context.h"

namespace {

constexpr float kHalf = 30.0f;
constexpr float kShift = 10.0f;  // world units the box moved along -x
constexpr double kStep = 0.02;   // seconds

// A cube at `centre`; texture coordinate set 0 carries each corner's
// position of the previous frame, kShift further along +x.
void drawMovedCube(const Vec4& centre) {
  static const float corners[6][4][3] = {
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
      {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
      {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
      {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
  };
  static const float normals[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  glBegin(GL_QUADS);
  for (int f = 0; f < 6; ++f) {
    glNormal3fv(normals[f]);
    for (const auto& c : corners[f]) {
      const float x = centre.x + c[0] * kHalf, y = centre.y + c[1] * kHalf,
                  z = centre.z + c[2] * kHalf;
      glTexCoord3f(x + kShift, y, z);
      glVertex3f(x, y, z);
    }
  }
  glEnd();
}

class MovingBoxScene : public Scene {
 public:
  int32_t init() override { return buildEarlyZProgram() | buildToVelocityProgram(); }
  int32_t update(double, double) override { return 0; }
  int32_t render(RenderPass pass) override {
    if (pass == PassDepth) {
      useEarlyZProgram();
      drawMovedCube(Vec4(0, kHalf, 0, 1));
    } else if (pass == PassVelocity) {
      // The camera stands still: the previous model-view is this frame's view.
      useToVelocityProgram(kStep, camera.view);
      drawMovedCube(Vec4(0, kHalf, 0, 1));
      useNoProgram();
    }
    return 0;
  }
};

// Screen position in target pixels of a world point through the frame's camera.
void project(const Vec4& world, float* x, float* y) {
  const Vec4 eye = camera.view.transform(world);
  const Vec4 clip = camera.projection.transform(Vec4(eye.x, eye.y, eye.z, 1));
  *x = clip.x / clip.w * 400.0f;
  *y = clip.y / clip.w * 225.0f;
}

TEST_F(GlTest, MovingBoxWritesItsScreenVelocity) {
  ASSERT_TRUE(openTestShowTargets());
  MovingBoxScene scene;
  ASSERT_EQ(scene.init(), 0);
  scene.visible = 1;
  shotStage().scenes[SceneId::BoxDrop] = &scene;
  CapturedImage window;
  renderShot(Vec4(0, 150, -500, 1), Vec4(0, 0, 0, 1), 1.0, kStep, &window);
  shotStage().scenes[SceneId::BoxDrop] = nullptr;

  std::vector<float> velocity;
  captureTargetFloats(*showTargets.velocityTarget, &velocity);
  float cx, cy;
  project(Vec4(0, kHalf, 0, 1), &cx, &cy);
  const int px = static_cast<int>(cx + 400.0f), py = static_cast<int>(cy + 225.0f);
  const float* centre = &velocity[4 * (py * 800 + px)];

  // Faces turned away from the motion are drawn at the previous position
  // pushed back once more, so the measured motion is twice the real one.
  float x0, y0;
  project(Vec4(2 * kShift, kHalf, 0, 1), &x0, &y0);
  const float expectedX = (cx - x0) * 0.0015f / static_cast<float>(kStep);
  const float expectedY = (cy - y0) * 0.0015f / static_cast<float>(kStep);
  EXPECT_GT(expectedX, 0.5f) << "world -x is screen right from this camera";
  EXPECT_NEAR(centre[0], expectedX, 0.1f * expectedX);
  EXPECT_NEAR(centre[1], expectedY, 0.1f * std::fabs(expectedX));
  EXPECT_EQ(centre[3], 0.5f);
  // Blue keeps the eye distance of the depth pass: about the camera's distance.
  EXPECT_NEAR(centre[2], 520.0f, 40.0f);

  const float* corner = &velocity[0];  // nothing drawn there
  EXPECT_EQ(corner[0], 0.0f);
  EXPECT_EQ(corner[1], 0.0f);
  EXPECT_EQ(corner[2], 1.0f);
  EXPECT_EQ(corner[3], 0.0f);
}

}  // namespace
