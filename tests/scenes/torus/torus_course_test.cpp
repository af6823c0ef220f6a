// The tori's values over their section, driven frame by frame with stand-in
// music levels: radius, spin angle and extrusion at chosen moments, the
// one-shot pulse, the angle cut, the block heights, the sparks and the hand
// back to the box drop.
#include <gtest/gtest.h>

#include <cmath>

#include "content/frame_state.h"
#include "tests/scenes/torus/torus_harness.h"

namespace {

constexpr double kRoughPi = 3.14;  // the value sines' angular factor

float sine(double t, double amplitude, double frequency) {
  return static_cast<float>(std::sin(t * frequency * kRoughPi) * amplitude);
}
double lagged(double t, int i) {
  return t - 0.05 * i;
}
// Level slot values as the frame samples them: left and right halves.
void setLevel(MusicLevels& music, int channel, float sum) {
  music.left[channel] = music.right[channel] = 0.5f * sum;
}

class TorusCourseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h.setUp(false)); }
  TorusHarness h;
  const TorusState& s = h.torus.state();
};

TEST_F(TorusCourseTest, RadiusFollowsItsEntriesWithTheWheelsLagging) {
  struct Moment {
    double t;
    float (*expected)(double ti);  // null: exactly at rest
  };
  const Moment moments[] = {
      {60.1, nullptr},
      {76.0, [](double ti) { return sine(ti, 0.8f, 1.65) * sine(ti, 1.2f, 0.55) * 50 + 80; }},
      {79.0, [](double ti) { return sine(ti, 0.7f, 5.0) * sine(ti, 1.0, 1.1) * 50 + 80; }},
      {81.5, nullptr},
      {88.0, nullptr},
      {104.0,
       [](double ti) {
         const float shiver = sine(ti, 1.5, 10.0);
         return shiver * shiver * sine(ti, 0.33f, 2.2) * 60 + 80;
       }},
  };
  for (const Moment& m : moments) {
    h.runTo(m.t);
    for (int i = 0; i < kTorusCount; ++i) {
      if (!m.expected)
        EXPECT_EQ(s.rad[i], 80.0f) << "t " << h.now << " torus " << i;
      else
        EXPECT_NEAR(s.rad[i], m.expected(lagged(h.now, i)), 1e-3f)
            << "t " << h.now << " torus " << i;
    }
  }
}

TEST_F(TorusCourseTest, KickedPulseSwellsEachWheelOnceInTurn) {
  h.runTo(60.15);
  float peak[kTorusCount] = {};
  bool restAfter = true;
  h.runTo(63.4, [&] {
    for (int i = 0; i < kTorusCount; ++i) {
      peak[i] = std::max(peak[i], s.rad[i]);
      if (h.now > 61.0) restAfter &= s.rad[i] == 80.0f;
    }
  });
  // Up to 30 larger for about 0.3 s, the last wheel 0.45 s after the first;
  // then never again while channel 5 stays quiet.
  for (int i = 0; i < kTorusCount; ++i) EXPECT_GT(peak[i], 108.0f) << "torus " << i;
  EXPECT_TRUE(restAfter);
  EXPECT_TRUE(h.torus.pulseKicked());
}

TEST_F(TorusCourseTest, LoudChannelFivePulsesTheRadius) {
  h.levels = [this](double t) {
    if (t >= 82.0 && t < 82.05) setLevel(h.music, 5, 3.0f);
  };
  h.runTo(81.95);
  EXPECT_EQ(s.rad[0], 80.0f);
  float peak = 0;
  bool lastWheelWaits = true;  // its time lags behind the beat
  h.runTo(82.4, [&] {
    peak = std::max(peak, s.rad[0]);
    if (h.now < 82.4) lastWheelWaits &= s.rad[9] == 80.0f;
  });
  EXPECT_GT(peak, 108.0f);
  EXPECT_TRUE(lastWheelWaits);
}

TEST_F(TorusCourseTest, AngleSwaysThenSpinsOnBeatsThenCutsToASteadyTurn) {
  h.levels = [this](double t) {
    if (t >= 80.0 && t < 80.05) setLevel(h.music, 6, 2.0f);  // 2 + 0.67 passes the beat threshold
  };
  h.runTo(70.0);
  for (int i = 0; i < kTorusCount; ++i) {
    const double ti = lagged(h.now, i);
    EXPECT_NEAR(s.angle[i].x,
                sine(ti, 1.0, 0.7333333333333333) * sine(ti, 0.33f, 0.3473684210526316) * 90,
                1e-3f);
  }
  // The beat integrator holds still without beats.
  h.runTo(79.9);
  EXPECT_EQ(s.angle[0].x, 0.0f);
  float spreadDuringBeat = 0;
  h.runTo(80.5,
          [&] { spreadDuringBeat = std::max(spreadDuringBeat, s.angle[9].x - s.angle[0].x); });
  const float afterBeat = s.angle[0].x;
  EXPECT_GT(afterBeat, 5.0f);
  // Ten evaluations per frame: the last wheel has added nine steps more.
  EXPECT_GT(spreadDuringBeat, 0.5f);
  // The last wheel feels the beat 0.45 s late; then all hold still.
  h.runTo(81.0);
  const float settled = s.angle[0].x;
  EXPECT_GT(settled, afterBeat);
  h.runTo(88.4);
  EXPECT_EQ(s.angle[0].x, settled);
  // The first frame at or after 88.42 s cuts to the steady turn, which has
  // gathered nothing before.
  while (h.now < 88.42) h.runTo(h.now + TorusHarness::kStep);
  const float step = static_cast<float>(TorusHarness::kStep) * -0.8f;
  for (int i = 0; i < kTorusCount; ++i) EXPECT_NEAR(s.angle[i].x, step * (i + 1), 1e-5f);
  h.runTo(h.now + 1.0);
  EXPECT_NEAR(s.angle[0].x, -8.0f, 0.2f);  // 8 degrees per second
}

TEST_F(TorusCourseTest, ExtrusionSwitchesBetweenStillBlocksAndChannelSix) {
  h.levels = [this](double) { setLevel(h.music, 6, 0.4f); };
  const struct {
    double t;
    float extrude;
  } moments[] = {{63.0, 0.01f}, {70.0, 0.0107f}, {74.5, 0.01f}, {81.0, 0.0107f}, {88.5, 0.01f}};
  for (const auto& m : moments) {
    h.runTo(m.t);
    EXPECT_NEAR(s.globalExtrude, m.extrude, 1e-6f) << "t " << m.t;
  }
}

TEST_F(TorusCourseTest, BlocksRestAtZeroForHalfTheirWave) {
  h.runTo(70.0);
  const int columns = 160, rows = 44;
  int even = 0, zero = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const float v = h.torus.heightImage()[y * columns + x];
      if (x % 2 || y % 2) {
        ASSERT_EQ(v, 0.0f) << x << "," << y;
        continue;
      }
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 255.0f);
      ASSERT_EQ(v, std::floor(v));
      ++even;
      zero += v == 0.0f;
    }
  EXPECT_GT(zero, even * 4 / 10);
  EXPECT_LT(zero, even * 6 / 10);
}

TEST_F(TorusCourseTest, SparksWaitForTheirTorusToSwellThenFlyOutwards) {
  h.flares.active = 1;
  h.runTo(59.5);
  EXPECT_NEAR(h.torus.smoothedStep(), TorusHarness::kStep, 1e-4);       // smoothed while off
  const int32_t top = h.flares.emit(stillFlare(Vec4(300, 250, 0, 1)));  // top of wheel 0
  const int32_t side = h.flares.emit(stillFlare(Vec4(0, 170, 80, 1)));  // side of wheel 5
  h.torus.addSpark(0, top);
  h.torus.addSpark(5, side);
  h.runTo(60.15);
  EXPECT_EQ(h.torus.sparkCount(0), 1);
  EXPECT_EQ(h.flares.motion(top), 0.0f);

  while (h.torus.sparkCount(0) == 1 && h.now < 60.5) h.runTo(h.now + TorusHarness::kStep);
  EXPECT_EQ(h.torus.sparkCount(0), 0);
  EXPECT_GT(s.rad[0], 80.2f);
  EXPECT_EQ(h.torus.sparkCount(5), 1);  // wheel 5 swells 0.25 s later
  EXPECT_TRUE(h.flares.moving());
  EXPECT_EQ(h.flares.motion(top), 1.0f);
  // Away from the wheel's centre at 0.25 per smoothed frame step.
  const Vec4& p = h.flares.position(top);
  const Vec4& q = h.flares.previousPosition(top);
  EXPECT_NEAR(p.x - q.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y - q.y, 0.25 / h.torus.smoothedStep(), 0.5);
  EXPECT_GT(p.y, 260.0f);
  // Lit white with no glow, fading out within 0.4 s; the second one follows
  // once its wheel has swollen.
  EXPECT_GT(h.flares.colour(top).x, 0.0f);
  EXPECT_EQ(h.flares.colour(top).w, 0.0f);
  h.runTo(h.now + 0.4);
  EXPECT_EQ(h.flares.colour(top).x, 0.0f);
  h.runTo(h.now + 0.4);
  EXPECT_EQ(h.flares.colour(side).x, 0.0f);
  EXPECT_EQ(h.torus.sparkCount(5), 0);
}

TEST_F(TorusCourseTest, SparkListsHoldAtMostTheirCapacity) {
  for (int k = 0; k < TorusScene::kSparkCapacity + 1; ++k) h.torus.addSpark(3, k);
  EXPECT_EQ(h.torus.sparkCount(3), TorusScene::kSparkCapacity);
  EXPECT_EQ(h.torus.sparkCount(2), 0);
  h.torus.addSpark(10, 0);  // no such torus
  h.torus.addSpark(-1, 0);
}

TEST_F(TorusCourseTest, ToriHandBackToTheBoxDropOnceAndStop) {
  h.runTo(104.0);
  EXPECT_TRUE(h.torus.active);
  EXPECT_EQ(h.boxes.bursts, 0);
  h.runTo(104.5);
  EXPECT_EQ(h.boxes.bursts, 1);
  EXPECT_NEAR(h.boxes.burstTime, 104.02, TorusHarness::kStep);
  // Switched off by the script's row at the same moment, the tori stand still.
  EXPECT_FALSE(h.torus.active);
  const float rad = s.rad[0];
  h.torus.update(105.0, 0.1);
  EXPECT_EQ(s.rad[0], rad);
}

TEST_F(TorusCourseTest, QueryToriHandsOutTheLiveWheels) {
  h.runTo(76.0);
  int32_t count = 0;
  const Vec4* positions = nullptr;
  const float *radii = nullptr, *minor = nullptr;
  h.torus.queryTori(&count, &positions, &radii, &minor);
  ASSERT_EQ(count, kTorusCount);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(positions[i].x, 300.0f - 60.0f * i);
    EXPECT_EQ(positions[i].y, 170.0f);
    EXPECT_EQ(positions[i].z, 0.0f);
    EXPECT_EQ(minor[i], 10.0f);
  }
  h.runTo(76.5);
  EXPECT_EQ(radii[0], s.rad[0]);  // the scene's own array, not a copy
  EXPECT_NE(radii[0], 80.0f);
}

}  // namespace
