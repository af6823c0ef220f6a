// The show's two pseudo-random generators and its 3-D simplex noise.
//
// MT19937 feeds the scenes with uniform numbers, the small Lcg picks the
// torus block pieces and some physics choices. Both are process-wide and
// unlocked (main thread only); the show looks the same on every run because
// the start-up order fixes the order of calls.
#pragma once

#include <cstdint>

// The published 32-bit Mersenne Twister, unchanged.
class MersenneTwister {
 public:
  static constexpr int kStateWords = 624;

  void seed(uint32_t seed);
  // Seeds itself with 5489 when it was never seeded.
  uint32_t next();

 private:
  void twist();

  uint32_t state_[kStateWords] = {};
  int index_ = kStateWords + 1;  // past the end: not seeded yet
};

void seedRandom(uint32_t seed);
uint32_t randomU32();
// In [0, 1], both ends reachable (the output divided by 2^32 - 1).
double randomUnit();
// In [-1, 1].
double randomSigned();

// The generator's view of one raw output, so that the scaling can be checked
// at its end points.
constexpr double kRandomUnitScale = 2.3283064370807974e-10;
inline double randomUnitFrom(uint32_t raw) {
  return raw * kRandomUnitScale;
}

// A 32-bit linear congruential generator; its state starts at 1.
struct Lcg {
  uint32_t state = 1;
  // An integer in [0, 32767].
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  }
};

void lcgSeed(uint32_t seed);
int lcgNext();

// 3-D simplex noise, roughly in [-1, 1]; pure table look-ups and float maths.
float simplexNoise(float x, float y, float z);

// The process-wide instances, exposed for tests that need a known state.
MersenneTwister& globalMersenneTwister();
Lcg& globalLcg();

// The 512-byte doubled permutation the noise hashes with (for tests).
const uint8_t* simplexPermutation();
