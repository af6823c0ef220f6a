// Scene camera, light camera and the shadow lookup matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "content/frame_state.h"
#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "tests/render/gl_context.h"

namespace {

// A tolerance of 0 demands equal elements, which the tests use for matrices that should be plain
// copies or the identity. The index printed on failure is column-major: 12 to 14 are the
// translation.
void expectMatrixNear(const Mat4& a, const Mat4& b, float tolerance, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " [" << i << "]";
}

// OpenGL returns its matrices column by column, the order in which Mat4 keeps them, so no
// transposing is needed. For GL_TEXTURE_MATRIX the result belongs to the active texture unit.
Mat4 readMatrix(GLenum which) {
  Mat4 m;
  glGetFloatv(which, m.data());
  return m;
}

// Computes a * b for column vectors, so b acts first. Element (row, c) lies at index 4 * c + row.
Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[4 * k + row] * b.m[4 * c + k];
      r.m[4 * c + row] = sum;
    }
  return r;
}

using CameraTest = GlTest;

TEST_F(CameraTest, PerspectiveKeepsTheFrustumAndThePreviousProjection) {
  // The camera is a global shared by the tests, so each one starts from a default camera.
  // Otherwise the previous matrices would come from whichever test ran before.
  Camera fresh;
  camera = fresh;
  setPerspective(800, 450, 60.0f, 2.0f, 3600.0f);
  expectMatrixNear(camera.previousProjection, Mat4(), 0.0f, "first previous projection");
  EXPECT_NEAR(camera.tanFov, -std::sqrt(3.0f), 1e-6f);
  EXPECT_FLOAT_EQ(camera.aspect, 800.0f / 450.0f);
  // Half of the 60 degree angle at near distance 2 gives tan(30°) * 2 = 1.1547 for top, and 1.1547
  // * 800 / 450 = 2.0528 for right.
  EXPECT_NEAR(camera.top, std::tan(M_PI / 6) * 2.0, 1e-6);
  EXPECT_NEAR(camera.right, camera.top * 800.0 / 450.0, 1e-6);
  EXPECT_EQ(camera.viewportWidth, 800);
  EXPECT_EQ(camera.viewportHeight, 450);
  // near / right and near / top on the diagonal, as glFrustum builds it.
  EXPECT_NEAR(camera.projection.m[0], 2.0f / camera.right, 1e-5f);
  EXPECT_NEAR(camera.projection.m[5], 2.0f / camera.top, 1e-5f);
  // A copy, because the next call overwrites camera.projection. The angle changes to 70 degrees so
  // that the old and the new projection differ and a mix-up would show.
  const Mat4 first = camera.projection;
  setPerspective(800, 450, 70.0f, 2.0f, 3600.0f);
  expectMatrixNear(camera.previousProjection, first, 0.0f, "previous projection");
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(CameraTest, LookAtBuildsAnOrthonormalFrameAndLoadsTheView) {
  Camera fresh;
  camera = fresh;
  const Vec4 eye(100, 150, -500, 1), target(0, 20, 0, 1);
  camera.lookAt(eye, target);
  expectMatrixNear(camera.previousWorld, Mat4(), 0.0f, "first previous world");
  // The camera looks down its own negative z axis, so column 2 points from the target back to the
  // eye: (100, 130, -500) before normalising.
  Vec4 back(eye.x - target.x, eye.y - target.y, eye.z - target.z, 0);
  back.normalize();
  const Vec4 col2 = camera.world.column(2), col3 = camera.world.column(3);
  EXPECT_NEAR(col2.x, back.x, 1e-6f);
  EXPECT_NEAR(col2.y, back.y, 1e-6f);
  EXPECT_NEAR(col2.z, back.z, 1e-6f);
  EXPECT_EQ(col3.x, eye.x);
  EXPECT_EQ(col3.y, eye.y);
  EXPECT_EQ(col3.z, eye.z);
  EXPECT_EQ(camera.world.column(0).y, 0.0f) << "right stays level";
  EXPECT_GT(camera.world.column(1).y, 0.0f) << "up points up";
  // The view must undo the world matrix, so their product is the identity up to rounding.
  expectMatrixNear(multiply(camera.view, camera.world), Mat4(), 1e-4f, "view * world");
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), camera.view, 1e-6f, "model-view");
  // The target lies straight ahead.
  const Vec4 ahead = camera.view.transform(Vec4(target.x, target.y, target.z, 1));
  EXPECT_NEAR(ahead.x, 0.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-3f);
  EXPECT_LT(ahead.z, 0.0f);
}

TEST_F(CameraTest, CutReportsNoMotionForOneFrameOnly) {
  Camera fresh;
  camera = fresh;
  camera.lookAt(Vec4(0, 100, -400, 1), Vec4(0, 0, 0, 1));
  const Mat4 beforeCut = camera.world;
  // Announces a cut to the next lookAt(), which counts it down to 0 and sets the previous matrices
  // equal to the new ones. Without that, the jump from (0, 100, -400) to (300, 50, 200) would
  // appear as motion.
  camera.cutFrames = 1;
  camera.lookAt(Vec4(300, 50, 200, 1), Vec4(0, 0, 0, 1));
  EXPECT_EQ(camera.cutFrames, 0);
  expectMatrixNear(camera.previousWorld, camera.world, 0.0f, "cut frame world");
  expectMatrixNear(camera.previousView, camera.view, 0.0f, "cut frame view");
  const Mat4 afterCut = camera.world;
  camera.lookAt(Vec4(310, 50, 200, 1), Vec4(0, 0, 0, 1));
  expectMatrixNear(camera.previousWorld, afterCut, 0.0f, "frame after the cut");
  // Element 12 is the eye's x: 300 right after the cut, 0 before it. The frame after the cut must
  // look back to the first value.
  EXPECT_NE(camera.previousWorld.m[12], beforeCut.m[12]);
}

TEST_F(CameraTest, EyeOnTheTargetFallsBackToTheIdentityView) {
  Camera fresh;
  camera = fresh;
  // With eye and target equal there is no direction to normalise. The three axes become zero, the
  // world matrix has no inverse, and the view has to fall back to the identity instead of holding
  // NaNs.
  camera.lookAt(Vec4(5, 6, 7, 1), Vec4(5, 6, 7, 1));
  for (int c = 0; c < 3; ++c) {
    const Vec4 axis = camera.world.column(c);
    EXPECT_EQ(axis.x, 0.0f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_EQ(axis.z, 0.0f);
  }
  expectMatrixNear(camera.view, Mat4(), 0.0f, "view of a singular world");
}

class LightCameraTest : public GlTest {
 protected:
  void SetUp() override {
    // The base comes first, since the targets need its GL context. The targets must be open before
    // a test calls beginLightCamera(), which binds the shadow framebuffer.
    GlTest::SetUp();
    ASSERT_TRUE(openTestShowTargets());
    computeLight(frame);
  }

  FrameState frame;
  // A reference into frame, so it shows the direction that computeLight() stores there during
  // SetUp().
  const Vec4& lightDirection = frame.lightDirection;
};

TEST_F(LightCameraTest, OrthographicViewFromFourHundredUnitsTowardsTheLight) {
  beginLightCamera(lightDirection);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 2048);
  EXPECT_EQ(viewport[3], 2048);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(static_cast<uint32_t>(bound), showTargets.shadowTarget->drawFramebuffer);
  const LightCamera& c = lightCamera;
  EXPECT_EQ(c.nearPlane, 10.0f);
  EXPECT_EQ(c.farPlane, 1000.0f);
  // The volume reaches 512 units to each side of the axis, so the 2048 pixel map has two texels
  // per unit. Depth runs from 10 to 1000, hence -2 / 990 in element 10.
  EXPECT_NEAR(c.projection.m[0], 1.0f / 512.0f, 1e-9f);
  EXPECT_NEAR(c.projection.m[5], 1.0f / 512.0f, 1e-9f);
  EXPECT_NEAR(c.projection.m[10], -2.0f / 990.0f, 1e-9f);
  EXPECT_NEAR(c.toLight.x, -lightDirection.x, 1e-6f);
  EXPECT_NEAR(c.toLight.y, -lightDirection.y, 1e-6f);
  EXPECT_NEAR(c.toLight.z, -lightDirection.z, 1e-6f);
  const Vec4 origin = c.world.column(3);
  EXPECT_NEAR(origin.x, 400.0f * c.toLight.x, 1e-3f);
  // The eye stands 400 units towards the light from a point 40 above the world's origin, so only y
  // carries the extra 40.
  EXPECT_NEAR(origin.y, 400.0f * c.toLight.y + 40.0f, 1e-3f);
  EXPECT_NEAR(origin.z, 400.0f * c.toLight.z, 1e-3f);
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), c.view, 1e-6f, "light model-view");

  endLightCamera();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(bound, 0);
  expectMatrixNear(readMatrix(GL_MODELVIEW_MATRIX), Mat4(), 0.0f, "model-view after");
  expectMatrixNear(readMatrix(GL_PROJECTION_MATRIX), Mat4(), 0.0f, "projection after");
}

TEST_F(LightCameraTest, ShadowMatrixMapsTheLightsViewVolumeOntoTheUnitCube) {
  beginLightCamera(lightDirection);
  // The light camera's matrices outlast endLightCamera(), which resets only the GL state. The
  // shadow lookup is built from them afterwards.
  endLightCamera();
  const LightCamera& c = lightCamera;
  const Vec4 origin = c.world.column(3), right = c.world.column(0), up = c.world.column(1);
  Mat4 model;
  model.setTranslation(10.0f, -20.0f, 30.0f);
  setShadowTextureMatrix(1, model);
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE1);
  const Mat4 texture = readMatrix(GL_TEXTURE_MATRIX);
  // World points at the centre depth (505 units along -L), on the light's
  // axis and a quarter of the map to its right and up; given in model space.
  const struct {
    float alongRight, alongUp;
    float s, t;
  } cases[] = {
      {0, 0, 0.5f, 0.5f}, {256, 0, 0.75f, 0.5f}, {0, -256, 0.5f, 0.25f}, {512, 512, 1.0f, 1.0f}};
  for (const auto& k : cases) {
    // 505 is midway between the planes at 10 and 1000, and orthographic depth is linear, so the
    // lookup depth is 0.5. Sideways, 256 of 512 units is 0.5 in clip space, and 0.5 * 0.5 + 0.5 =
    // 0.75.
    const Vec4 world(origin.x - 505 * c.toLight.x + k.alongRight * right.x + k.alongUp * up.x,
                     origin.y - 505 * c.toLight.y + k.alongRight * right.y + k.alongUp * up.y,
                     origin.z - 505 * c.toLight.z + k.alongRight * right.z + k.alongUp * up.z, 1);
    // Takes the model's translation (10, -20, 30) off again. The texture matrix includes the model
    // matrix and expects points in model space.
    const Vec4 p = texture.transform(Vec4(world.x - 10, world.y + 20, world.z - 30, 1));
    EXPECT_NEAR(p.x / p.w, k.s, 1e-4f);
    EXPECT_NEAR(p.y / p.w, k.t, 1e-4f);
    EXPECT_NEAR(p.z / p.w, 0.5f, 1e-4f);
  }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  // setShadowTextureMatrix() leaves unit 1 active, so unit 0 is selected again for whatever runs
  // next in this context.
  gl.ActiveTexture(GL_TEXTURE0);
}

}  // namespace
