// MT19937, the Lcg and simplex noise against their published definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "content/random.h"

TEST(MersenneTwister, MatchesTheStandardEngineAcrossRefills) {
  for (uint32_t seed : {5489u, 1235u, 0u, 0xFFFFFFFFu}) {
    MersenneTwister mt;
    mt.seed(seed);
    std::mt19937 ref(seed);
    // 2000 draws cross three refills of the 624-word state.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(mt.next(), ref()) << "seed " << seed << " draw " << i;
  }
}

TEST(MersenneTwister, UnseededGeneratorSeedsItselfWith5489) {
  MersenneTwister mt;
  EXPECT_EQ(mt.next(), 3499211612u);  // the published first output for seed 5489
  std::mt19937 ref(5489u);
  ref();
  EXPECT_EQ(mt.next(), ref());
}

TEST(MersenneTwister, GlobalStreamRestartsOnReseed) {
  seedRandom(1235);
  const uint32_t a = randomU32();
  seedRandom(1235);
  EXPECT_EQ(randomU32(), a);
  EXPECT_EQ(a, std::mt19937(1235u)());
}

TEST(RandomUnit, ReachesBothEnds) {
  EXPECT_EQ(randomUnitFrom(0xFFFFFFFFu), 1.0);
  EXPECT_EQ(randomUnitFrom(0u), 0.0);
  seedRandom(7);
  for (int i = 0; i < 1000; ++i) {
    const double s = randomSigned();
    ASSERT_GE(s, -1.0);
    ASSERT_LE(s, 1.0);
  }
}

TEST(Lcg, FollowsTheClassicSequenceFromStateOne) {
  Lcg lcg;
  // The first outputs of the 214013 / 2531011 generator from state 1.
  for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(lcg.next(), expected);
  lcgSeed(1);
  EXPECT_EQ(lcgNext(), 41);
  lcgSeed(0xFFFFFFFFu);
  const int v = lcgNext();
  EXPECT_GE(v, 0);
  EXPECT_LE(v, 32767);
}

TEST(SimplexNoise, PermutationIsPerlinsTableStoredTwice) {
  const uint8_t* p = simplexPermutation();
  const uint8_t head[] = {151, 160, 137, 91, 90, 15};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i], head[i]);
  std::set<int> seen(p, p + 256);
  EXPECT_EQ(seen.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], p[i + 256]);
}

// Reference values from an independent model of the same formulation in
// double precision (float storage of the corner offsets).
TEST(SimplexNoise, MatchesReferenceValues) {
  struct Case {
    float x, y, z;
    double expected;
  };
  const Case cases[] = {
      {0.5f, 0.25f, 0.125f, 0.301381651},    {-1.5f, 2.25f, -0.75f, 0.637748936},
      {10.3f, -4.7f, 2.2f, 0.241401777},     {3.85f, 6.93f, 10.01f, 0.550111071},
      {-0.1f, -0.2f, -0.3f, -0.750940351},   {100.5f, 37.25f, -3.125f, -0.537705988},
      {300.75f, -12.5f, 7.0f, -0.449114051}, {-1, -1, -1, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(simplexNoise(c.x, c.y, c.z), c.expected, 2e-6) << c.x << ", " << c.y << ", " << c.z;
  }
}

TEST(SimplexNoise, OriginFallsIntoCellMinusOne) {
  // floor(0) is taken as -1, so only the far corner reaches the origin and
  // its tiny offset (the constants are not exact thirds) leaves a trace;
  // an ordinary floor would give exactly 0 here.
  const float n = simplexNoise(0, 0, 0);
  EXPECT_TRUE(std::isfinite(n));
  EXPECT_NEAR(n, 8.2944e-9, 0.05e-9);
  EXPECT_NEAR(simplexNoise(2, 0, -2), 4.67283e-8, 0.05e-8);
}

TEST(SimplexNoise, StaysWithinItsRangeOverTheVolumeDomain) {
  float lo = 0, hi = 0;
  for (int z = 0; z < 48; z += 3) {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        const float n = simplexNoise(0.37f * x, 0.37f * y, 0.37f * z);
        lo = std::fmin(lo, n);
        hi = std::fmax(hi, n);
      }
    }
  }
  EXPECT_GT(lo, -1.05f);
  EXPECT_LT(hi, 1.05f);
  EXPECT_LT(lo, -0.5f);  // and it is not flat
  EXPECT_GT(hi, 0.5f);
}
