// The voice filter: a state-variable filter run twice per sample (modes 1-5)
// and a four-stage ladder with a cubic soft clip in its feedback (modes 6-7).
//
// Running each structure twice per input sample keeps the state-variable
// filter stable up to high cutoffs without oversampling buffers. The filter
// renders with a stride so that one instance can walk one side of an
// interleaved stereo buffer.
#pragma once

#include <type_traits>

#include "sound/dsp/sample_math.h"

namespace synth {

enum FilterMode : int {
  kFilterOff = 0,
  kFilterLowPass = 1,
  kFilterBandPass = 2,
  kFilterHighPass = 3,
  kFilterNotch = 4,
  kFilterAll = 5,  // high + band + low
  kFilterLadderLowPass = 6,
  kFilterLadderHighPass = 7,
  kFilterModeCount = 8,  // a power of two: the mode parameter's low bits
};

// The structure each mode runs.
enum FilterStructure : int { kNoFilter, kStateVariable, kLadder };
constexpr FilterStructure structureOf(int mode) {
  return mode == kFilterOff ? kNoFilter : mode < kFilterLadderLowPass ? kStateVariable : kLadder;
}

// The mode a mode parameter selects.
inline int filterModeOf(int value) {
  static_assert((kFilterModeCount & (kFilterModeCount - 1)) == 0, "modes fill the low bits");
  return value & (kFilterModeCount - 1);
}

// f(std::integral_constant<int, M>()) for the mode M of structure S equal
// to `mode` (nothing for a mode of another structure), so that a loop can be
// built for each mode from one template.
template <FilterStructure S, int M = 0, class F>
inline void withFilterMode(int mode, F f) {
  if constexpr (M < kFilterModeCount) {
    if constexpr (structureOf(M) == S) {
      if (mode == M) return f(std::integral_constant<int, M>());
    }
    withFilterMode<S, M + 1>(mode, f);
  }
}

// The filter's per-sample steps. T is float for one filter or a vector of
// floats for one filter per lane (voice_lanes.cpp); either way each value
// sees the same operations in the same order.

// One input sample through the doubled state-variable step, leaving the
// high-pass output in hp. The first pass pulls ε back out of the low-pass
// state that the input's ε pushed in, so silence settles exactly.
template <typename T>
inline void stateVariablePasses(const T& in, T& lo, T& bp, const T& fc, const T& dc, T& hp) {
  const T x = in + kEpsilon;
  lo += bp * fc - kEpsilon;
  T high = x - bp * dc - lo;
  bp += high * fc;
  lo += bp * fc;
  high = x - bp * dc - lo;
  bp += high * fc;
  hp = high;
}

// The output of state-variable mode Mode from the step's three.
template <int Mode, typename T>
inline void stateVariableOutput(const T& hp, const T& lo, const T& bp, T& y) {
  if (Mode == kFilterLowPass) {
    y = lo;
  } else if (Mode == kFilterBandPass) {
    y = bp;
  } else if (Mode == kFilterHighPass) {
    y = hp;
  } else if (Mode == kFilterNotch) {
    y = hp + lo;
  } else {
    y = hp + bp + lo;
  }
}

// The output of ladder mode Mode from the input x and the step's y.
template <int Mode, typename T>
inline void ladderOutput(const T& x, const T& y, T& out) {
  out = Mode == kFilterLadderHighPass ? T(x - y) : y;
}

// The step with the output of mode Mode (1-5) into y (which may be in).
template <int Mode, typename T>
inline void stateVariableStep(const T& in, T& lo, T& bp, const T& fc, const T& dc, T& y) {
  T hp;
  stateVariablePasses(in, lo, bp, fc, dc, hp);
  stateVariableOutput<Mode>(hp, lo, bp, y);
}

// The ladder's doubled step into y: s holds the last input and the four
// stage outputs, the last of which, soft-clipped, is the low-pass output.
template <typename T>
inline void ladderStep(const T& in, T* s, const T& p, const T& k, const T& q, T& y) {
  const T x = in;
  for (int step = 0; step < 2; ++step) {
    const T u = x + kEpsilon - q * s[4];
    const T h1 = p * (u + s[0]) + k * s[1];
    const T h2 = p * (h1 + s[1]) + k * s[2];
    const T h3 = p * (h2 + s[2]) + k * s[3];
    const T h4 = p * (h3 + s[3]) + k * s[4];
    s[0] = x;
    s[1] = h1;
    s[2] = h2;
    s[3] = h3;
    s[4] = h4 - h4 * h4 * h4 / 6.0f - kEpsilon;
  }
  y = s[4];
}

struct VoiceFilter {
  int mode = 0;
  float f = 0;                // cutoff coefficient
  float d = 0;                // state-variable damping, 1 − resonance
  float k = 0, p = 0, q = 0;  // ladder coefficients (q: feedback amount)
  float low = 0, band = 0;
  float s[5] = {0, 0, 0, 0, 0};  // ladder: last input, four stage outputs
  CurveMemo cutoffCurve;
  SetMemo<4> setMemo;

  void reset();
  // cutoff and resonance 0-128.
  void set(float modeValue, float cutoff, float resonance, const RateConstants& rates);
  // Reads in[i·stride], writes out[i·stride]; in may equal out.
  void render(const float* in, float* out, int n, int stride = 1);

 private:
  template <int Mode>
  void renderStateVariable(const float* in, float* out, int n, int stride);
  template <int Mode>
  void renderLadder(const float* in, float* out, int n, int stride);
};

}  // namespace synth
