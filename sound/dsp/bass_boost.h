// Low-shelf boost at 150 Hz (shelf slope 1) on a channel's stereo signal.
#pragma once

#include "sound/dsp/sample_math.h"

namespace synth {

struct BassBoost {
  int amount = 0;                                // 0 bypasses
  float a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;  // normalised by a0
  float x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};

  void reset();
  void set(float value, const RateConstants& rates);
  void render(float* interleaved, int n);
};

}  // namespace synth
