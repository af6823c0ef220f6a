// The value classes: their evaluation rules, state and missing-input cases.
#include <gtest/gtest.h>

#include <cmath>

#include "content/frame_state.h"
#include "content/value_tracks.h"

namespace {

// Counts its evaluations and records the order they happen in.
class Recorder : public ValueSource {
 public:
  Recorder(float v, int* clock) : v(v), clock(clock) {}
  float value(double, double) override {
    order = ++*clock;
    return v;
  }
  void trigger(double t) override { triggeredAt = t; }
  float v;
  int* clock;
  int order = 0;
  double triggeredAt = -1;
};

MusicLevels levels;

void setLevel(int slot, float left, float right) {
  levels.left[slot] = left;
  levels.right[slot] = right;
}

LevelFollower listening(LevelFollower f) {
  f.levels = &levels;
  return f;
}

}  // namespace

TEST(ValueTracks, SimpleSources) {
  Constant c(2.5f);
  FrameStep step;
  EXPECT_EQ(c.value(9, 0), 2.5f);
  EXPECT_FLOAT_EQ(step.value(9, 0.016), 0.016f);
  Sine s(1, 1);
  // 3.14 rather than pi: at t = 0.5 the argument is 1.57, just short of pi / 2.
  EXPECT_FLOAT_EQ(s.value(0.5, 0), static_cast<float>(std::sin(1.57)));
  EXPECT_LT(s.value(0.5, 0), 1.0f);
  Sine scaled(3, 2);
  EXPECT_FLOAT_EQ(scaled.value(0.25, 0), static_cast<float>(3 * std::sin(0.25 * 2 * 3.14)));
}

TEST(ValueTracks, MissingInputsGiveZeroNotTheOffset) {
  Constant one(1);
  ScaleOffset so(2, 7, nullptr);
  Product p1(&one, nullptr), p2(nullptr, &one);
  Sum s1(&one, nullptr), s2(nullptr, &one);
  ThresholdTrigger tt1(0, nullptr, &one), tt2(0, &one, nullptr);
  for (ValueSource* v : std::initializer_list<ValueSource*>{&so, &p1, &p2, &s1, &s2, &tt1, &tt2})
    EXPECT_EQ(v->value(1, 0), 0);
  ScaleOffset with(2, 7, &one);
  EXPECT_EQ(with.value(1, 0), 9);
}

TEST(ValueTracks, ProductAndSumEvaluateBFirst) {
  int clock = 0;
  Recorder a(3, &clock), b(4, &clock);
  Product p(&a, &b);
  EXPECT_EQ(p.value(0, 0), 12);
  EXPECT_LT(b.order, a.order);
  Sum s(&a, &b);
  EXPECT_EQ(s.value(0, 0), 7);
  EXPECT_LT(b.order, a.order);
}

TEST(ValueTracks, IntegratorAddsOncePerCall) {
  Constant half(0.5f);
  Integrator i(&half);
  i.value(0, 0);
  i.value(0, 0);
  EXPECT_EQ(i.value(0, 0), 1.5f);
  Integrator none(nullptr);
  none.sum = 4;
  EXPECT_EQ(none.value(0, 0), 4);
}

TEST(Pulse, PlaysItsEnvelopeAfterATrigger) {
  Pulse p;
  p.add = 0.5f;
  p.scale = 2;
  p.offset = 1;
  const float rest = (0 + 0.5f) * 2 + 1;
  p.trigger(10);
  EXPECT_EQ(p.value(10, 0), rest);  // c = 0 is outside the open interval
  // Envelope time 0.25 (the peak) is reached at c = 0.785, t = 10.0785.
  EXPECT_NEAR(p.value(10.0785, 0), (1 + 0.5f) * 2 + 1, 1e-5);
  EXPECT_NEAR(p.value(10.314, 0), rest, 1e-4);
  EXPECT_EQ(p.value(11, 0), rest);
}

TEST(Pulse, IgnoresTriggersWithinThreeQuartersOfASecond) {
  Pulse p;
  p.trigger(10);
  p.trigger(10.5);
  EXPECT_EQ(p.lastTrigger, 10);
  p.trigger(10.8);
  EXPECT_EQ(p.lastTrigger, 10.8);
  Pulse fresh;  // plays once from show time 0 before any trigger
  EXPECT_NEAR(fresh.value(0.0785, 0), 1, 1e-5);
  fresh.trigger(0.5);
  EXPECT_EQ(fresh.lastTrigger, 0);
}

TEST(LevelFollower, GatesScalesCapsAndSmooths) {
  struct Case {
    float left, right, threshold, ceiling, gain, offset, expected;
  };
  const Case cases[] = {
      {0.2f, 0.2f, 0.1f, 10, 2, 0, 0.8f},       // left + right, scaled
      {0.02f, 0.02f, 0.1f, 10, 2, 0.3f, 0.3f},  // below the threshold: silence, offset stays
      {1, 1, 0, 1.5f, 2, 0, 1.5f},              // capped
      {0.1f, 0, 0, 10, 1, -1, 0},               // never below 0
  };
  for (const Case& c : cases) {
    setLevel(3, c.left, c.right);
    LevelFollower f = listening(LevelFollower(3, c.threshold, c.ceiling, c.gain, c.offset, 0));
    EXPECT_FLOAT_EQ(f.value(0, 0), c.expected);
  }
  setLevel(3, 0.5f, 0.5f);
  LevelFollower smooth = listening(LevelFollower(3, 0, 10, 1, 0, 0.75f));
  EXPECT_FLOAT_EQ(smooth.value(0, 0), 0.25f);
  EXPECT_FLOAT_EQ(smooth.value(0, 0), 0.25f + 0.75f * 0.25f);  // every call smooths
  setLevel(3, 0, 0);
}

TEST(LevelFollower, SmoothingIsLimitedTo099) {
  setLevel(5, 1, 0);
  LevelFollower f = listening(LevelFollower(5, 0, 10, 1, 0, 1.5f));
  EXPECT_FLOAT_EQ(f.smoothing, 0.99f);
  EXPECT_NEAR(f.value(0, 0), 0.01f, 1e-7);
  f.smoothing = 3;  // overwritten after construction: still limited
  EXPECT_NEAR(f.value(0, 0), 0.01f + 0.99f * 0.01f, 1e-7);
  LevelFollower outside = listening(LevelFollower(40, 0, 10, 1, 0.5f, 0));
  EXPECT_FLOAT_EQ(outside.value(0, 0), 0.5f);  // a slot past the table is silent
  LevelFollower deaf(5, 0, 10, 1, 0.5f, 0);
  EXPECT_FLOAT_EQ(deaf.value(0, 0), 0.5f);  // no levels to listen to: silence
  setLevel(5, 0, 0);
}

TEST(ThresholdTrigger, TriggersOnEveryCallAboveTheThreshold) {
  int clock = 0;
  Recorder source(0.7f, &clock), target(9, &clock);
  ThresholdTrigger t(0.5f, &source, &target);
  EXPECT_EQ(t.value(3, 0), 9);
  EXPECT_EQ(target.triggeredAt, 3);
  EXPECT_LT(source.order, target.order);
  source.v = 0.5f;  // not above
  t.value(4, 0);
  EXPECT_EQ(target.triggeredAt, 3);
  // With a Pulse as target the retrigger rule keeps it from restarting.
  Pulse pulse;
  Constant loud(1);
  ThresholdTrigger tp(0.5f, &loud, &pulse);
  tp.value(2, 0);
  tp.value(2.1, 0);
  EXPECT_EQ(pulse.lastTrigger, 2);
}

TEST(ValueBinding, PushesIntoEveryTargetOrLeavesThem) {
  Constant c(4);
  float a = 1, b = 2;
  ValueBinding bind(&c);
  bind.addTarget(&a);
  bind.addTarget(&b);
  bind.apply(0, 0);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  bind.clearTargets();
  c.v = 5;
  bind.apply(0, 0);
  EXPECT_EQ(a, 4);
  ValueBinding none;
  float untouched = 3;
  none.addTarget(&untouched);
  none.apply(0, 0);
  EXPECT_EQ(untouched, 3);
}
