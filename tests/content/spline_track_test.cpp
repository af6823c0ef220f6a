// Key insertion, key search and Kochanek–Bartels evaluation of SplineTrack.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/spline_track.h"

namespace {

std::unique_ptr<SplineTrack> twoKeys(uint8_t mode) {
  auto t = std::make_unique<SplineTrack>(8, mode);
  t->addKey(0, 0);
  t->addKey(2, 10);
  return t;
}

}  // namespace

TEST(SplineTrack, FoldsPastTheLastKeyByMode) {
  struct Case {
    uint8_t mode;
    float x;
    float expected;
  };
  const Case cases[] = {
      {Wrap, 1, 5},
      {Wrap, 3, 5},
      {Wrap, 7, 5},
      {Clamp, 3, 10},
      {Clamp, 1, 5},
      {PingPong, 3, 5},
      {PingPong, 2.5f, 7.96875f},  // folds to 1.5
      {PingPong, 4, 10},
      {7, 3, 10},  // an unknown mode clamps
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(twoKeys(c.mode)->evaluate(c.x), c.expected)
        << "mode " << int(c.mode) << " x " << c.x;
  }
}

TEST(SplineTrack, HoldsTheEndValuesOutsideTheKeys) {
  SplineTrack t(8, Clamp);
  t.addKey(1, 4);
  t.addKey(2, 6);
  t.addKey(3, -2);
  EXPECT_EQ(t.evaluate(-5), 4);
  EXPECT_EQ(t.evaluate(1), 4);
  EXPECT_EQ(t.evaluate(3), -2);
  EXPECT_EQ(t.evaluate(2), 6);  // an exact hit returns the key's value
}

TEST(SplineTrack, CatmullRomTangentsIgnoreKeySpacing) {
  // Keys (0,0) (1,1) (3,5) (4,5): at x = 2, s = 0.5 in the middle segment;
  // tangents 0.5 (5 - 0) = 2.5 and 0.5 (5 - 1) = 2 per segment, not per second.
  SplineTrack t(8, Clamp);
  t.addKey(0, 0);
  t.addKey(1, 1);
  t.addKey(3, 5);
  t.addKey(4, 5);
  const float expected = 0.5f * 1 + 0.125f * 2.5f + 0.5f * 5 - 0.125f * 2.0f;
  EXPECT_FLOAT_EQ(t.evaluate(2), expected);
}

TEST(SplineTrack, TensionContinuityAndBiasShapeTheTangents) {
  // Three keys, tangent at the middle key with T = 0.5, C = 0, B = 0: half of
  // the Catmull-Rom tangent. Evaluate the first segment at s = 0.5.
  SplineTrack t(8, Clamp);
  t.addKey(0, 0);
  t.addKey(1, 2, 0.5f, 0, 0);
  t.addKey(2, 2);
  // TD at key 0 (all 0, no earlier key): 0.5 (0 + 2) = 1; TS at key 1: 0.25 (2 + 0) = 0.5.
  EXPECT_FLOAT_EQ(t.evaluate(0.5f), 0.5f * 2 + 0.125f * 1 - 0.125f * 0.5f);

  // Bias 1 at key 1 weighs only the incoming side: TS = 0.5 (2 * 2 + 0) = 2.
  SplineTrack b(8, Clamp);
  b.addKey(0, 0);
  b.addKey(1, 2, 0, 0, 1);
  b.addKey(2, 4);
  EXPECT_FLOAT_EQ(b.evaluate(0.5f), 0.5f * 2 + 0.125f * 1 - 0.125f * 2);
  // Continuity -1 at key 1 as well: TS = 0.5 (2 * 2 * 2 + 0) = 4.
  b.keys[1].continuity = -1;
  EXPECT_FLOAT_EQ(b.evaluate(0.5f), 0.5f * 2 + 0.125f * 1 - 0.125f * 4);
}

TEST(SplineTrack, AddKeyKeepsTimeOrderAndRespectsCapacity) {
  SplineTrack t(3, Clamp);
  EXPECT_TRUE(t.addKey(5, 50));
  EXPECT_TRUE(t.addKey(1, 10));  // before the first key: must not read past the array
  EXPECT_TRUE(t.addKey(3, 30));
  EXPECT_FALSE(t.addKey(4, 40));
  ASSERT_EQ(t.count, 3);
  EXPECT_EQ(t.keys[0].time, 1);
  EXPECT_EQ(t.keys[1].time, 3);
  EXPECT_EQ(t.keys[2].time, 5);
}

TEST(SplineTrack, KeySearchFindsHitsAndTheNextLaterKey) {
  SplineTrack t(8, Clamp);
  for (float k : {0.f, 1.f, 2.f, 3.f, 4.f}) t.addKey(k, k);
  EXPECT_EQ(t.findKey(2), 2);
  EXPECT_EQ(t.findKey(2.5f), 3);
  EXPECT_EQ(t.findKey(-1), 0);
  EXPECT_EQ(t.findKey(9), 5);
}

TEST(SplineTrack, EdgeTracksDoNotHang) {
  SplineTrack empty(4, Wrap);
  EXPECT_EQ(empty.evaluate(3), 0);
  SplineTrack zeroPeriod(4, Wrap);
  zeroPeriod.addKey(0, 7);
  EXPECT_EQ(zeroPeriod.evaluate(100), 7);
  SplineTrack negative(4, PingPong);
  negative.addKey(-2, 1);
  negative.addKey(-1, 3);
  EXPECT_EQ(negative.evaluate(5), 3);
}

// A period far below the float step of the time (1e-8 s against 1 s) once
// subtracted itself away forever; far past the end the remainder is the
// same as one period at a time would give. Two keys at one time step
// rather than divide 0 by 0.
TEST(SplineTrack, TinyPeriodsAndRepeatedTimesStayFinite) {
  for (uint8_t mode : {Wrap, PingPong}) {
    SplineTrack tiny(4, mode);
    tiny.addKey(0, 0);
    tiny.addKey(1e-8f, 4);
    EXPECT_TRUE(std::isfinite(tiny.evaluate(1.0f))) << int(mode);
    EXPECT_TRUE(std::isfinite(tiny.evaluate(3e38f))) << int(mode);
  }
  SplineTrack ramp(4, Wrap);
  ramp.addKey(0, 0);
  ramp.addKey(2, 10);
  EXPECT_FLOAT_EQ(ramp.evaluate(20001), ramp.evaluate(1));
  EXPECT_FLOAT_EQ(ramp.evaluate(20000), 10);  // a whole number of periods ends on the last key
  SplineTrack repeated(4, Clamp);
  repeated.addKey(0, 0);
  repeated.addKey(1, 5);
  repeated.addKey(1, 9);
  repeated.addKey(2, 9);
  for (float x : {0.5f, 1.0f, 1.5f}) EXPECT_TRUE(std::isfinite(repeated.evaluate(x))) << x;
}

TEST(SplineTrack, CloneShiftedMovesEveryKey) {
  SplineTrack t(12, PingPong);
  t.addKey(0, 1);
  t.addKey(2, 3);
  auto c = t.cloneShifted(1.5f, -1);
  EXPECT_EQ(c->mode, PingPong);
  EXPECT_EQ(c->capacity, 12);
  ASSERT_EQ(c->count, 2);
  EXPECT_EQ(c->keys[0].time, 1.5f);
  EXPECT_EQ(c->keys[0].value, 0);
  EXPECT_EQ(c->keys[1].time, 3.5f);
  EXPECT_EQ(c->keys[1].value, 2);
  EXPECT_EQ(t.keys[1].time, 2);  // the source is untouched
}

TEST(SplineTrack, NormalizeTimesMapsOntoTheUnitInterval) {
  SplineTrack t(4, Wrap);
  t.addKey(0.04f, 1);
  t.addKey(3.04f, 2);
  t.addKey(6.04f, 3);
  t.normalizeTimes();
  EXPECT_FLOAT_EQ(t.keys[0].time, 0);
  EXPECT_FLOAT_EQ(t.keys[1].time, 0.5f);
  EXPECT_FLOAT_EQ(t.keys[2].time, 1);
  SplineTrack one(2, Wrap);
  one.addKey(3, 1);
  one.normalizeTimes();
  EXPECT_EQ(one.keys[0].time, 3);  // no span to map
}

// Keys whose values lie so far apart that their differences pass the largest
// float once turned the curve between them into inf - inf. The check names
// the key that spoils the track, and what it passes evaluates finite.
TEST(SplineTrack, FirstOverflowingKeyNamesValuesTooFarApart) {
  struct Case {
    const char* what;
    std::vector<float> values;  // at times 0, 1, 2, ...
    float tension;
    int expected;
  };
  const float inf = INFINITY;
  const Case cases[] = {
      {"the show's kind of values", {55.2f, 679.0f, -81.8f, 19.4f}, 0, -1},
      {"one key, however large", {3.4e38f}, 0, -1},
      {"-2e38 to 2e38", {-2e38f, 2e38f}, 0, 1},
      {"the jump in the middle of a path", {0, 1, -2e38f, 2e38f, 5}, 0, 3},
      {"a jump just inside the range", {-1.6e38f, 1.6e38f}, 0, -1},
      {"steps that cancel in the tangent", {-1e38f, 1e38f, -1e38f}, 0, -1},
      {"each step fine, the tangent through them not", {-1.8e38f, 0, 1.8e38f}, 0, 1},
      {"a large value, held", {3e38f, 3e38f, 3e38f}, 0, -1},
      {"a tension that multiplies the tangent", {0, 1e37f, 2e37f}, -1e3f, 1},
      {"an infinite value", {0, inf, 2}, 0, 1},
      {"a NaN value", {0, 1, std::nanf("")}, 0, 2},
  };
  for (const Case& c : cases) {
    SplineTrack t(8, Clamp);
    for (size_t i = 0; i < c.values.size(); ++i)
      t.addKey(static_cast<float>(i), c.values[i], c.tension);
    EXPECT_EQ(t.firstOverflowingKey(), c.expected) << c.what;
    if (c.expected >= 0) continue;
    for (float x = -0.5f; x < c.values.size() + 0.5f; x += 1.0f / 64)
      ASSERT_TRUE(std::isfinite(t.evaluate(x))) << c.what << " at " << x;
  }
  SplineTrack wideTimes(4, Clamp);
  wideTimes.addKey(-2e38f, 0);
  wideTimes.addKey(2e38f, 1);
  EXPECT_EQ(wideTimes.firstOverflowingKey(), 1) << "a time span past the float range";
}
