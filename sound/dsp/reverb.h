// The global reverb: per side four damped comb filters in parallel, then two
// all-passes in series and a one-pole low cut, fed from the mono reverb send.
// Line lengths are fixed sample counts, slightly different per side so that
// the two sides decorrelate.
#pragma once

#include <cstdint>

#include "sound/dsp/sample_math.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

// A comb's input: its line's delayed value through its gain, with the send
// x added or (Minus, every other comb, so that the combs' DC does not pile
// up) taken away. T is float or a vector of floats, one comb per lane.
template <bool Minus, typename T>
inline void combFeed(const T& delayed, const T& gain, const T& x, T& fed) {
  fed = Minus ? T(delayed * gain - x) : T(delayed * gain + x);
}

// One sample of a damped comb's state towards its input fed.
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

// Both sides' all-passes and low cuts, what follows the combs, with their
// state and gains in locals: through the reverb they would share memory
// with the mix as far as the compiler knows, and every mix store would send
// them through memory again.
struct ReverbDiffusion {
  float* line[2][Reverb::kAllPasses];
  int index[2][Reverb::kAllPasses];
  float gain[Reverb::kAllPasses];
  float lowCutState[2];
  float lowCut;

  explicit ReverbDiffusion(Reverb& r) : lowCut(r.lowCut) {
    for (int s = 0; s < 2; ++s) {
      for (int a = 0; a < Reverb::kAllPasses; ++a) {
        line[s][a] = r.sides[s].allPass[a];
        index[s][a] = r.sides[s].allPassIndex[a];
      }
      lowCutState[s] = r.sides[s].lowCutState;
    }
    for (int a = 0; a < Reverb::kAllPasses; ++a) gain[a] = r.allPassGain[a];
  }
  void store(Reverb& r) const {
    for (int s = 0; s < 2; ++s) {
      for (int a = 0; a < Reverb::kAllPasses; ++a) r.sides[s].allPassIndex[a] = index[s][a];
      r.sides[s].lowCutState = lowCutState[s];
    }
  }
  // Side s on its sum of comb states; returns what goes into the mix.
  SYNTH_SHARED_BODY float run(int s, float out) {
    for (int a = 0; a < Reverb::kAllPasses; ++a) {
      int& at = index[s][a];
      float* l = line[s][a];
      const float d = l[at];
      const float w = out + d * gain[a];
      l[at] = w;
      out = d - w * gain[a];
      if (++at >= Reverb::kAllPassLength[s][a]) at = 0;
    }
    lowCutState[s] += (out - lowCutState[s]) * lowCut;
    return out - lowCutState[s];
  }
};

}  // namespace synth
