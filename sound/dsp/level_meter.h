// Peak-following level of one stereo signal, what the visuals read.
#pragma once

#include "sound/lanes/vector.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

constexpr float kMeterDecay = 0.9999f;  // per sample

// One sample x of a side into its level: std::max(level, |x|), the first
// unless it is less, decayed. T is float or a vector of floats.
template <typename T>
inline void meterStep(const T& x, T& level) {
  T magnitudeOfX, larger;
  magnitude(x, magnitudeOfX);
  synth::larger(level, magnitudeOfX, larger);
  level = larger * kMeterDecay;
}

struct LevelMeter {
  static constexpr float kDecay = kMeterDecay;
  float level[2] = {0, 0};

  void clear() { level[0] = level[1] = 0; }
  // Both sides in one loop, so that each side's max-and-decay chain hides
  // the other's latency.
  void measure(const float* interleaved, int n) {
    float l = level[0], r = level[1];
    for (int i = 0; i < n; ++i) {
      meterStep(interleaved[2 * i], l);
      meterStep(interleaved[2 * i + 1], r);
    }
    level[0] = l;
    level[1] = r;
  }
};

// LevelMeter::measure for several meters, each over its own interleaved
// buffer, with every side's chain in a vector lane of one loop
// (level_meter_lanes.cpp).
void measureLevels(LevelMeter* const* meters, const float* const* buffers, int count, int n,
                   LaneScratch& scratch);

}  // namespace synth
