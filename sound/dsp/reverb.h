// The global reverb: per side four damped comb filters in parallel, then two
// all-passes in series and a one-pole low cut, fed from the mono reverb send.
// Line lengths are fixed sample counts, slightly different per side so that
// the two sides decorrelate.
#pragma once

#include <cstdint>

#include "sound/dsp/sample_math.h"
#include "sound/lanes/rows.h"

namespace synth {

// One sample of a damped comb's state towards its input fed; T is float or a
// vector of floats, one comb per lane.
template <typename T>
inline void combStep(const T& fed, const T& damping, T& state) {
  state += (fed - state) * damping;
}

struct Reverb {
  static constexpr int kCombs = 4;
  static constexpr int kAllPasses = 2;
  static constexpr int kCombLength[2][kCombs] = {{1309, 1635, 1811, 1926},
                                                 {1327, 1631, 1833, 1901}};
  static constexpr int kAllPassLength[2][kAllPasses] = {{220, 74}, {205, 77}};
  static constexpr int kMaxComb = 1926;
  static constexpr int kMaxAllPass = 220;

  float combGain[kCombs] = {0, 0, 0, 0};
  float allPassGain[kAllPasses] = {0, 0};
  float inputGain = 0, damping = 0, lowCut = 0;

  struct Side {
    float comb[kCombs][kMaxComb];
    float combState[kCombs];
    int combIndex[kCombs];
    float allPass[kAllPasses][kMaxAllPass];
    int allPassIndex[kAllPasses];
    float lowCutState;
  };
  Side sides[2];

  void clear();  // lines and states, not the coefficients
  // time, high damping, low cut, volume (0-128 each).
  void set(const float* p, const RateConstants& rates);
  // Adds the reverb of `send` into the interleaved mix. Clears itself when its
  // arithmetic underflowed during the block, so tails end in exact silence.
  void render(const float* send, float* mix, int n, LaneScratch& scratch);
  // The same as one scalar loop per side, comb by comb: the scalar form of
  // render's comb lanes.
  void renderScalar(const float* send, float* mix, int n);
};

}  // namespace synth
