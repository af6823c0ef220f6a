// The flare pool without drawing: slot reuse once full, still and moving
// particles, the bounce on the ground and the darkening fade.
#include <gtest/gtest.h>

#include "scenes/flares/flare_scene.h"

namespace {

class FlareMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(flares.init(), 0);
    flares.active = 1;
    flares.moving = true;
  }

  // A particle at `at` that moved by `velocity` in its last step.
  int32_t addMoving(const Vec4& at, const Vec4& velocity) {
    const int32_t i = flares.addFlare(at);
    flares.previousPositions[i] =
        Vec4(at.x - velocity.x, at.y - velocity.y, at.z - velocity.z, at.w);
    flares.motionFactor[i] = 1.0f;
    return i;
  }

  FlareScene flares;
};

TEST_F(FlareMotionTest, FullPoolReusesTheOldestSlotsFromZero) {
  for (int32_t i = 0; i < FlareScene::kCapacity; ++i)
    ASSERT_EQ(flares.addFlare(Vec4(float(i), 0, 0, 1)), i);
  flares.colors[0] = Vec4(1, 1, 1, 1);
  flares.motionFactor[0] = 1.0f;
  flares.previousPositions[0] = Vec4(5, 5, 5, 1);

  EXPECT_EQ(flares.addFlare(Vec4(-1, 2, 3, 1)), 0);
  EXPECT_EQ(flares.addFlare(Vec4(-4, 5, 6, 1)), 1);
  EXPECT_EQ(flares.count, FlareScene::kCapacity);
  // The reused slot is a new particle: black, still, where it was put.
  EXPECT_EQ(flares.colors[0].x, 0.0f);
  EXPECT_EQ(flares.colors[0].w, 0.0f);
  EXPECT_EQ(flares.motionFactor[0], 0.0f);
  EXPECT_EQ(flares.positions[0].x, -1.0f);
  EXPECT_EQ(flares.previousPositions[0].x, -1.0f);
  EXPECT_EQ(flares.positions[2].x, 2.0f);  // untouched

  // After the last slot the reuse wraps round to slot 0 again.
  for (int32_t i = 2; i < FlareScene::kCapacity; ++i) flares.addFlare(Vec4(0, 0, 0, 1));
  EXPECT_EQ(flares.addFlare(Vec4(0, 0, 0, 1)), 0);
}

TEST_F(FlareMotionTest, StillParticlesStayAndMovingOnesFall) {
  const int32_t still = flares.addFlare(Vec4(10, 50, 0, 1));
  flares.previousPositions[still] = Vec4(0, 60, 0, 1);  // a velocity it must ignore
  const int32_t falling = addMoving(Vec4(0, 100, 0, 1), Vec4(2, 0, 0, 0));
  for (int n = 0; n < 10; ++n) flares.update(n * 0.1, 0.1);

  EXPECT_EQ(flares.positions[still].x, 10.0f);
  EXPECT_EQ(flares.positions[still].y, 50.0f);
  // Verlet from rest under g = -10: after n steps of dt the drop is
  // 10 dt² n(n+1)/2, here 5.5; the sideways speed is kept.
  EXPECT_NEAR(flares.positions[falling].y, 100.0f - 5.5f, 1e-4f);
  EXPECT_NEAR(flares.positions[falling].x, 20.0f, 1e-4f);
}

TEST_F(FlareMotionTest, NothingMovesWhileInactiveOrNotMoving) {
  const int32_t i = addMoving(Vec4(0, 100, 0, 1), Vec4(0, -3, 0, 0));
  flares.colors[i] = Vec4(0.5f, 0.5f, 0.5f, 1);
  flares.darkening = true;
  for (auto [active, moving] : {std::pair{0, true}, std::pair{1, false}}) {
    flares.active = static_cast<uint8_t>(active);
    flares.moving = moving;
    flares.update(1.0, 0.1);
    EXPECT_EQ(flares.positions[i].y, 100.0f);
    EXPECT_EQ(flares.colors[i].x, 0.5f);
  }
}

TEST_F(FlareMotionTest, ParticleBouncesOffTheGroundWithItsVerticalSpeed) {
  const float speed = 4.0f;
  const int32_t i = addMoving(Vec4(3, -18, 0, 1), Vec4(1, -speed, 0, 0));
  flares.update(0.0, 0.0);  // no gravity: the speed is exact
  // The step down to -22 crossed the ground; the next one leads back up.
  EXPECT_FLOAT_EQ(flares.positions[i].y, -22.0f + speed);
  EXPECT_FLOAT_EQ(flares.previousPositions[i].y, -22.0f);
  flares.update(0.0, 0.0);
  EXPECT_FLOAT_EQ(flares.positions[i].y - flares.previousPositions[i].y, speed);
  EXPECT_FLOAT_EQ(flares.positions[i].x - flares.previousPositions[i].x, 1.0f);
  EXPECT_GT(flares.positions[i].y, FlareScene::kGroundHeight);
}

TEST_F(FlareMotionTest, BouncingUnderGravityLosesNoHeight) {
  const int32_t i = addMoving(Vec4(0, 30, 0, 1), Vec4(0, 0, 0, 0));
  float highest = -1e9f;
  for (int n = 0; n < 2000; ++n) {
    flares.update(n * 0.01, 0.01);
    if (n > 200) highest = std::max(highest, flares.positions[i].y);
  }
  // Each bounce may gain at most about one step of height; it never loses it.
  EXPECT_GT(highest, 29.0f);
  EXPECT_LT(highest, 34.0f);
}

TEST_F(FlareMotionTest, DarkeningFadesColourToZeroAndClearsAlpha) {
  flares.darkening = true;
  const int32_t i = flares.addFlare(Vec4(0, 0, 0, 1));
  flares.colors[i] = Vec4(0.3f, 0.2f, 0.1f, 0.5f);
  flares.update(0.0, 0.1);
  EXPECT_NEAR(flares.colors[i].x, 0.25f, 1e-6f);
  EXPECT_NEAR(flares.colors[i].y, 0.15f, 1e-6f);
  EXPECT_NEAR(flares.colors[i].z, 0.05f, 1e-6f);
  EXPECT_EQ(flares.colors[i].w, 0.0f);
  for (int n = 0; n < 10; ++n) flares.update(0.0, 0.1);
  EXPECT_EQ(flares.colors[i].x, 0.0f);
  EXPECT_EQ(flares.colors[i].z, 0.0f);

  // The additive instance keeps its colours.
  flares.darkening = false;
  flares.colors[i] = Vec4(0.3f, 0.2f, 0.1f, 0.5f);
  flares.update(0.0, 0.1);
  EXPECT_EQ(flares.colors[i].x, 0.3f);
  EXPECT_EQ(flares.colors[i].w, 0.5f);
}

}  // namespace
