// The waveshaper of voices and channels: overdrive, clipper, bit crusher,
// decimator, or one of the voice filter modes.
//
// Mono for a voice; stereo over an interleaved channel buffer, where the
// filter modes run internal filter 1 on the left and filter 2 on the right.
#pragma once

#include <cstdint>

#include "sound/dsp/sample_math.h"
#include "sound/dsp/voice_filter.h"

namespace synth {

enum ShaperMode : int {
  kShaperOff = 0,
  kShaperOverdrive = 1,
  kShaperClip = 2,
  kShaperCrusher = 3,
  kShaperDecimator = 4,
  kShaperFirstFilter = 5,  // 5-11: filter mode (shaper mode − 4)
  kShaperLastFilter = 11,
  kShaperModeCount = 12,
};

// The mapping modes' per-sample steps into y (which may be x); T is float
// or a vector of floats, with the same operations per value.
template <typename T>
inline void overdriveStep(const T& x, const T& gain, const T& bias, const T& outputGain, T& y) {
  T a;
  arctangent(T(x * gain + bias), a);
  y = a * outputGain;
}
// std::min(std::max(v, −1), 1): each the first unless the second is less.
template <typename T>
inline void clipStep(const T& x, const T& gain, const T& bias, const T& outputGain, T& y) {
  const T v = x * gain + bias;
  const T low = v < -1.0f ? T(T{} - 1.0f) : v;
  const T high = 1.0f < low ? T(T{} + 1.0f) : low;
  y = high * outputGain;
}

struct Shaper {
  int mode = 0;
  float inputGain = 0, outputGain = 0, bias = 0;
  int32_t crushStep = 0;
  float crushScale = 0;
  uint32_t crushMask = 0;
  uint32_t counter = 0, rate = 0;  // decimator: new sample on each carry
  float held[2] = {0, 0};          // decimator output per side
  VoiceFilter filters[2];
  CurveMemo gainCurve, arctangent;

  void reset();
  // mode, input gain, parameter 1, parameter 2 (0-128 each).
  void set(const float* p, const RateConstants& rates);
  void renderMono(const float* in, float* out, int n);
  void renderStereo(float* interleaved, int n);  // in place
};

}  // namespace synth
