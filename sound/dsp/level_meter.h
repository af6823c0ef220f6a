// Peak-following level of one stereo signal, what the visuals read.
#pragma once

#include <algorithm>
#include <cmath>

namespace synth {

struct LevelMeter {
  static constexpr float kDecay = 0.9999f;  // per sample
  float level[2] = {0, 0};

  void clear() { level[0] = level[1] = 0; }
  // Both sides in one loop, so that each side's max-and-decay chain hides
  // the other's latency.
  void measure(const float* interleaved, int n) {
    float l = level[0], r = level[1];
    for (int i = 0; i < n; ++i) {
      l = std::max(l, std::fabs(interleaved[2 * i])) * kDecay;
      r = std::max(r, std::fabs(interleaved[2 * i + 1])) * kDecay;
    }
    level[0] = l;
    level[1] = r;
  }
};

// LevelMeter::measure for several meters, each over its own interleaved
// buffer, with every side's chain in a vector lane of one loop.
void measureLevels(LevelMeter* const* meters, const float* const* buffers, int count, int n);

}  // namespace synth
