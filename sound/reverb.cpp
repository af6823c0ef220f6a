// Comb and all-pass reverb.
#include "sound/reverb.h"

#include <cfenv>
#include <cstring>

namespace synth {

constexpr int Reverb::kCombLength[2][kCombs];
constexpr int Reverb::kAllPassLength[2][kAllPasses];

void Reverb::clear() {
  std::memset(sides, 0, sizeof sides);
}

void Reverb::set(const float* p, const RateConstants& rates) {
  const float t = 64.0f / (p[0] + 1.0f);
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

void Reverb::renderSide(int s, const float* input, float* mix, int n) {
  Side& side = sides[s];
  for (int i = 0; i < n; ++i) {
    const float x = input[i];
    float sum = 0;
    for (int c = 0; c < kCombs; ++c) {
      int& index = side.combIndex[c];
      float* line = side.comb[c];
      // Alternating input signs keep the combs' DC from piling up.
      const float v = (c & 1) ? line[index] * combGain[c] - x : line[index] * combGain[c] + x;
      float& state = side.combState[c];
      state += (v - state) * damping;
      line[index] = state;
      sum += state;
      if (++index >= kCombLength[s][c]) index = 0;
    }
    float out = sum;
    for (int a = 0; a < kAllPasses; ++a) {
      int& index = side.allPassIndex[a];
      float* line = side.allPass[a];
      const float d = line[index];
      const float w = out + d * allPassGain[a];
      line[index] = w;
      out = d - w * allPassGain[a];
      if (++index >= kAllPassLength[s][a]) index = 0;
    }
    side.lowCutState += (out - side.lowCutState) * lowCut;
    mix[2 * i + s] += out - side.lowCutState;
  }
}

void Reverb::render(const float* send, float* mix, int n) {
  std::feclearexcept(FE_UNDERFLOW);
  float input[kMaxFrameSize];
  for (int i = 0; i < n; ++i) input[i] = send[i] * inputGain + kEpsilon;
  renderSide(0, input, mix, n);
  renderSide(1, input, mix, n);
  if (std::fetestexcept(FE_UNDERFLOW)) clear();
}

}  // namespace synth
