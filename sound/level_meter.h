// Peak-following level of one stereo signal, what the visuals read.
#pragma once

#include <algorithm>
#include <cmath>

namespace synth {

struct LevelMeter {
  static constexpr float kDecay = 0.9999f;  // per sample
  float level[2] = {0, 0};

  void clear() { level[0] = level[1] = 0; }
  void measure(const float* interleaved, int n) {
    for (int s = 0; s < 2; ++s) {
      float v = level[s];
      for (int i = 0; i < n; ++i) v = std::max(v, std::fabs(interleaved[2 * i + s])) * kDecay;
      level[s] = v;
    }
  }
};

}  // namespace synth
