// The voice filter: a state-variable filter run twice per sample (modes 1-5)
// and a four-stage ladder with a cubic soft clip in its feedback (modes 6-7).
//
// Running each structure twice per input sample keeps the state-variable
// filter stable up to high cutoffs without oversampling buffers. The filter
// renders with a stride so that one instance can walk one side of an
// interleaved stereo buffer.
#pragma once

#include "sound/synth_dsp.h"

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
};

// One input sample through the doubled state-variable step. T is float for
// one filter or a vector of floats for one filter per lane; either way each
// value sees the same operations in the same order. The first pass pulls ε
// back out of the low-pass state that the input's ε pushed in, so silence
// settles exactly.
template <int Mode, typename T>
inline void stateVariableStep(const T& in, T& lo, T& bp, const T& fc, const T& dc, T& y) {
  const T x = in + kEpsilon;
  lo += bp * fc - kEpsilon;
  T hp = x - bp * dc - lo;
  bp += hp * fc;
  lo += bp * fc;
  hp = x - bp * dc - lo;
  bp += hp * fc;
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
  void renderLadder(const float* in, float* out, int n, int stride, bool highPass);
};

}  // namespace synth
