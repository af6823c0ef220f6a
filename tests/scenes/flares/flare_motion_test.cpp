// The flare pool without drawing: slot reuse once full, still and moving
// particles, the bounce on the ground and the darkening fade.
#include <gtest/gtest.h>

#include "scenes/flares/flare_scene.h"

namespace {

class FlareMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (FlareScene* f : {&flares, &specks}) {
      ASSERT_EQ(f->init(), 0);
      f->active = 1;
      f->startMoving();
    }
  }

  // A particle at `at` that moved by `velocity` in its last step.
  static int32_t addMoving(FlareScene& pool, const Vec4& at, const Vec4& velocity,
                           const Vec4& colour = Vec4(0, 0, 0, 0)) {
    return pool.emit(FlareSpawn{
        at, Vec4(at.x - velocity.x, at.y - velocity.y, at.z - velocity.z, at.w), colour, 1.0f});
  }
  int32_t addMoving(const Vec4& at, const Vec4& velocity, const Vec4& colour = Vec4(0, 0, 0, 0)) {
    return addMoving(flares, at, velocity, colour);
  }

  FlareScene flares;
  FlareScene specks{FlareLight::Darkening};
};

TEST_F(FlareMotionTest, FullPoolReusesTheOldestSlotsFromZero) {
  ASSERT_EQ(addMoving(Vec4(0, 0, 0, 1), Vec4(5, 5, 5, 0), Vec4(1, 1, 1, 1)), 0);
  for (int32_t i = 1; i < FlareScene::kCapacity; ++i)
    ASSERT_EQ(flares.emit(stillFlare(Vec4(float(i), 0, 0, 1))), i);

  EXPECT_EQ(flares.emit(stillFlare(Vec4(-1, 2, 3, 1))), 0);
  EXPECT_EQ(flares.emit(stillFlare(Vec4(-4, 5, 6, 1))), 1);
  EXPECT_EQ(flares.count(), FlareScene::kCapacity);
  // The reused slot is the new particle: black, still, where it was put.
  EXPECT_EQ(flares.colour(0).x, 0.0f);
  EXPECT_EQ(flares.colour(0).w, 0.0f);
  EXPECT_EQ(flares.motion(0), 0.0f);
  EXPECT_EQ(flares.position(0).x, -1.0f);
  EXPECT_EQ(flares.previousPosition(0).x, -1.0f);
  EXPECT_EQ(flares.position(2).x, 2.0f);  // untouched

  // After the last slot the reuse wraps round to slot 0 again.
  for (int32_t i = 2; i < FlareScene::kCapacity; ++i) flares.emit(stillFlare(Vec4(0, 0, 0, 1)));
  EXPECT_EQ(flares.emit(stillFlare(Vec4(0, 0, 0, 1))), 0);
}

TEST_F(FlareMotionTest, StillParticlesStayAndMovingOnesFall) {
  // A velocity it must ignore.
  const int32_t still = flares.emit(FlareSpawn{Vec4(10, 50, 0, 1), Vec4(0, 60, 0, 1)});
  const int32_t falling = addMoving(Vec4(0, 100, 0, 1), Vec4(2, 0, 0, 0));
  for (int n = 0; n < 10; ++n) flares.update(n * 0.1, 0.1);

  EXPECT_EQ(flares.position(still).x, 10.0f);
  EXPECT_EQ(flares.position(still).y, 50.0f);
  // Verlet from rest under g = -10: after n steps of dt the drop is
  // 10 dt² n(n+1)/2, here 5.5; the sideways speed is kept.
  EXPECT_NEAR(flares.position(falling).y, 100.0f - 5.5f, 1e-4f);
  EXPECT_NEAR(flares.position(falling).x, 20.0f, 1e-4f);
}

TEST_F(FlareMotionTest, NothingMovesWhileInactiveOrNotMoving) {
  // Inactive, and never started moving.
  FlareScene still{FlareLight::Darkening};
  ASSERT_EQ(still.init(), 0);
  still.active = 1;
  for (FlareScene* pool : {&specks, &still}) {
    if (pool == &specks) pool->active = 0;
    const int32_t i =
        addMoving(*pool, Vec4(0, 100, 0, 1), Vec4(0, -3, 0, 0), Vec4(0.5f, 0.5f, 0.5f, 1));
    pool->update(1.0, 0.1);
    EXPECT_EQ(pool->position(i).y, 100.0f);
    EXPECT_EQ(pool->colour(i).x, 0.5f);
  }
}

TEST_F(FlareMotionTest, ParticleBouncesOffTheGroundWithItsVerticalSpeed) {
  const float speed = 4.0f;
  const int32_t i = addMoving(Vec4(3, -18, 0, 1), Vec4(1, -speed, 0, 0));
  flares.update(0.0, 0.0);  // no gravity: the speed is exact
  // The step down to -22 crossed the ground; the next one leads back up.
  EXPECT_FLOAT_EQ(flares.position(i).y, -22.0f + speed);
  EXPECT_FLOAT_EQ(flares.previousPosition(i).y, -22.0f);
  flares.update(0.0, 0.0);
  EXPECT_FLOAT_EQ(flares.position(i).y - flares.previousPosition(i).y, speed);
  EXPECT_FLOAT_EQ(flares.position(i).x - flares.previousPosition(i).x, 1.0f);
  EXPECT_GT(flares.position(i).y, FlareScene::kGroundHeight);
}

TEST_F(FlareMotionTest, BouncingUnderGravityLosesNoHeight) {
  const int32_t i = addMoving(Vec4(0, 30, 0, 1), Vec4(0, 0, 0, 0));
  float highest = -1e9f;
  for (int n = 0; n < 2000; ++n) {
    flares.update(n * 0.01, 0.01);
    if (n > 200) highest = std::max(highest, flares.position(i).y);
  }
  // Each bounce may gain at most about one step of height; it never loses it.
  EXPECT_GT(highest, 29.0f);
  EXPECT_LT(highest, 34.0f);
}

TEST_F(FlareMotionTest, DarkeningFadesColourToZeroAndClearsAlpha) {
  const Vec4 colour(0.3f, 0.2f, 0.1f, 0.5f);
  const Vec4 p(0, 0, 0, 1);
  const int32_t i = specks.emit(FlareSpawn{p, p, colour});
  specks.update(0.0, 0.1);
  EXPECT_NEAR(specks.colour(i).x, 0.25f, 1e-6f);
  EXPECT_NEAR(specks.colour(i).y, 0.15f, 1e-6f);
  EXPECT_NEAR(specks.colour(i).z, 0.05f, 1e-6f);
  EXPECT_EQ(specks.colour(i).w, 0.0f);
  for (int n = 0; n < 10; ++n) specks.update(0.0, 0.1);
  EXPECT_EQ(specks.colour(i).x, 0.0f);
  EXPECT_EQ(specks.colour(i).z, 0.0f);

  // The additive instance keeps its colours.
  const int32_t j = flares.emit(FlareSpawn{p, p, colour});
  flares.update(0.0, 0.1);
  EXPECT_EQ(flares.colour(j).x, 0.3f);
  EXPECT_EQ(flares.colour(j).w, 0.5f);
}

}  // namespace
