// State-variable and ladder filter loops, one per mode.
#include "sound/dsp/voice_filter.h"

namespace synth {

// Filters a strided block with a state-variable or ladder structure, chosen by mode. Coefficients
// are computed in set and kept until an input changes, while the filter states persist across
// render calls so that consecutive blocks join up. Resetting zeroes only those states, so the memo
// in set still matches the coefficients.
void VoiceFilter::reset() {
  low = band = 0;
  for (float& v : s) v = 0;
}

void VoiceFilter::set(float modeValue, float cutoff, float resonance, const RateConstants& rates) {
  const auto input = [&](int i) {
    return i == 0 ? modeValue : i == 1 ? cutoff : i == 2 ? resonance : rates.srFactor;
  };
  // The rate factor is one of the compared inputs, so a new sample rate recomputes the
  // coefficients even when the parameters repeat.
  if (setMemo.repeats(input)) return;
  mode = roundToInt(modeValue);
  f = cutoffCurve(cutoff / 128.0f, p10) * rates.srFactor;
  // Only the chosen structure's coefficients are refreshed; a change of mode fails the memo test
  // and brings the others up to date.
  if (structureOf(filterModeOf(mode)) != kLadder) {
    d = 1.0f - resonance / 128.0f;
  } else {
    // With f = 1, f4 is 0.25 and r is 0.75, giving p = 0.4 and k = 0.2; a resonance of 64 then
    // gives q = 4.55.
    const float f4 = f / 4.0f;
    const float r = 1.0f - f4;
    p = f4 + 0.8f * f4 * r;
    k = 1.0f - 2.0f * p;
    q = 4.0f * (resonance / 128.0f) * (1.0f + 0.5f * r * (1.0f - r + 5.6f * r * r));
  }
}

void VoiceFilter::render(const float* in, float* out, int n, int stride) {
  const int m = filterModeOf(mode);
  switch (structureOf(m)) {
    case kNoFilter:
      if (in != out) {
        for (int i = 0; i < n; ++i) out[i * stride] = in[i * stride];
      }
      break;
    case kStateVariable:
      // The mode becomes a template argument here, so it is chosen once per block and not once per
      // sample.
      withFilterMode<kStateVariable>(
          m, [&](auto mode) { renderStateVariable<decltype(mode)::value>(in, out, n, stride); });
      break;
    case kLadder:
      withFilterMode<kLadder>(
          m, [&](auto mode) { renderLadder<decltype(mode)::value>(in, out, n, stride); });
      break;
  }
}

template <int Mode>
void VoiceFilter::renderStateVariable(const float* in, float* out, int n, int stride) {
  float lo = low, bp = band;
  const float fc = f, dc = d;
  for (int i = 0; i < n; ++i)
    stateVariableStep<Mode>(in[i * stride], lo, bp, fc, dc, out[i * stride]);
  low = lo;
  band = bp;
}

template <int Mode>
void VoiceFilter::renderLadder(const float* in, float* out, int n, int stride) {
  float st[5] = {s[0], s[1], s[2], s[3], s[4]};
  const float pc = p, kc = k, qc = q;
  for (int i = 0; i < n; ++i) {
    // The input is copied because ladderOutput needs it after the step, alongside the ladder's
    // result y.
    const float x = in[i * stride];
    float y;
    ladderStep(x, st, pc, kc, qc, y);
    ladderOutput<Mode>(x, y, out[i * stride]);
  }
  for (int j = 0; j < 5; ++j) s[j] = st[j];
}

}  // namespace synth
