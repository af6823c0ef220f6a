// MT19937, the Lcg and the process-wide instances of both.
#include "content/random.h"

namespace {

// Refills the twister's 624 state words in one pass, then hands them out one at a time, scrambling
// each on the way. The free functions forward to one file-wide instance of each generator, so
// their callers share a sequence and an extra draw shifts every later one.
constexpr int kShift = 397;  // the twist's middle distance
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr uint32_t kDefaultSeed = 5489u;

MersenneTwister twister;
Lcg lcg;

}  // namespace

void MersenneTwister::seed(uint32_t seed) {
  state_[0] = seed;
  for (int i = 1; i < kStateWords; ++i) {
    uint32_t prev = state_[i - 1];
    state_[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
  }
  index_ = kStateWords;  // the first draw refills the whole state
}

void MersenneTwister::twist() {
  // Updates in place, so order matters: from i = 227 on, (i + 397) % 624 reads words this pass has
  // already replaced.
  for (int i = 0; i < kStateWords; ++i) {
    uint32_t y = (state_[i] & kUpperMask) | (state_[(i + 1) % kStateWords] & kLowerMask);
    uint32_t v = state_[(i + kShift) % kStateWords] ^ (y >> 1);
    if (y & 1u) v ^= kMatrixA;
    state_[i] = v;
  }
  index_ = 0;
}

uint32_t MersenneTwister::next() {
  // Only an unseeded index of 625 gets here; seed sets it to 624, so the next test twists at once.
  if (index_ > kStateWords) seed(kDefaultSeed);
  if (index_ >= kStateWords) twist();
  uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

MersenneTwister& globalMersenneTwister() {
  return twister;
}
Lcg& globalLcg() {
  return lcg;
}

void seedRandom(uint32_t seed) {
  twister.seed(seed);
}
uint32_t randomU32() {
  return twister.next();
}
double randomUnit() {
  return randomUnitFrom(twister.next());
}
double randomSigned() {
  return 2.0 * randomUnit() - 1.0;
}

void lcgSeed(uint32_t seed) {
  lcg.state = seed;
}
int lcgNext() {
  return lcg.next();
}
