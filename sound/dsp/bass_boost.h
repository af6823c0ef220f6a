// Low-shelf boost at 150 Hz (shelf slope 1) on a channel's stereo signal.
#pragma once

#include "sound/dsp/sample_math.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

// One sample through the shelf's biquad with its state into y (which may be
// in); T is float for one side or a vector of floats for one side per lane.
template <typename T>
inline void shelfStep(const T& in, const T& b0, const T& b1, const T& b2, const T& a1, const T& a2,
                      T& x1, T& x2, T& y1, T& y2, T& y) {
  const T x = in + kEpsilon;
  const T out = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = out;
  y = out;
}

struct BassBoost {
  int amount = 0;                                // 0 bypasses
  float a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;  // normalised by a0
  float x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};

  void reset();
  void set(float value, const RateConstants& rates);
  void render(float* interleaved, int n);
};

// BassBoost::render of up to kMaxGroupChannels boosts (all on), side by
// side in vector lanes (bass_boost_lanes.cpp).
void bassBoostLanes(BassBoost* const* boosts, float* const* buffers, int used, int n,
                    LaneScratch& scratch);

}  // namespace synth
