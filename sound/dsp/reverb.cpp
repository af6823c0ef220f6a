// Comb and all-pass reverb: the settings and the scalar loop.
#include "sound/dsp/reverb.h"

#include <cfenv>
#include <cstring>

namespace synth {

// Adds a two-sided reverb of the mono send to whatever the mix already holds. The coefficients
// come from set, while the delay lines, states and indices in sides carry over from block to
// block. For each sample a side's comb states are summed and passed to a ReverbDiffusion, which
// works on its own copies of the indices and low-cut states until store puts them back.
constexpr int Reverb::kCombLength[2][kCombs];
constexpr int Reverb::kAllPassLength[2][kAllPasses];

void Reverb::clear() {
  std::memset(sides, 0, sizeof sides);
}

void Reverb::set(const float* p, const RateConstants& rates) {
  const float t = 64.0f / (p[0] + 1.0f);
  // At 44100 Hz, p[0] = 63 gives q = 1 and leaves the base gains unchanged; p[0] = 127 gives q =
  // 0.25, moving them closer to 1 for a longer tail.
  const float q = t * t * rates.srFactor;
  static constexpr float kCombBase[kCombs] = {0.96638459f, 0.958186388f, 0.953783929f,
                                              0.950933158f};
  static constexpr float kAllPassBase[kAllPasses] = {0.994260073f, 0.998044729f};
  for (int c = 0; c < kCombs; ++c) combGain[c] = std::pow(kCombBase[c], q);
  for (int a = 0; a < kAllPasses; ++a) allPassGain[a] = std::pow(kAllPassBase[a], q);
  damping = p[1] / 128.0f * rates.srFactor;
  inputGain = p[3] / 128.0f;
  const float l = p[2] / 128.0f;
  lowCut = l * l * l * l * rates.srFactor;
}

void Reverb::renderScalar(const float* send, float* mix, int n) {
  std::feclearexcept(FE_UNDERFLOW);
  float input[kMaxFrameSize];
  for (int i = 0; i < n; ++i) input[i] = send[i] * inputGain + kEpsilon;
  ReverbDiffusion diffusion(*this);
  for (int s = 0; s < 2; ++s) {
    Side& side = sides[s];
    for (int i = 0; i < n; ++i) {
      const float x = input[i];
      float sum = 0;
      for (int c = 0; c < kCombs; ++c) {
        int& index = side.combIndex[c];
        float* line = side.comb[c];
        float fed;
        if (c & 1) {
          combFeed<true>(line[index], combGain[c], x, fed);
        } else {
          combFeed<false>(line[index], combGain[c], x, fed);
        }
        combStep(fed, damping, side.combState[c]);
        line[index] = side.combState[c];
        sum += side.combState[c];
        if (++index >= kCombLength[s][c]) index = 0;
      }
      mix[2 * i + s] += diffusion.run(s, sum);
    }
  }
  // This must come before clear, or the old indices and low-cut states would overwrite the zeroed
  // ones.
  diffusion.store(*this);
  if (std::fetestexcept(FE_UNDERFLOW)) clear();
}

}  // namespace synth
