// Low-shelf biquad, direct form I.
#include "sound/dsp/bass_boost.h"

namespace synth {

void BassBoost::reset() {
  for (int s = 0; s < 2; ++s) x1[s] = x2[s] = y1[s] = y2[s] = 0;
}

// Zero returns before the coefficients are computed, leaving the old ones in place; render()
// bypasses on the same test. The bypass uses the rounded value, the curve the unrounded one.
void BassBoost::set(float value, const RateConstants& rates) {
  amount = roundToInt(value);
  if (amount == 0) return;
  const float A = std::exp2(value / 128.0f);
  const float s = rates.shelfSin, c = rates.shelfCos;
  const float beta = std::sqrt(2.0f * A) * s;
  const float a0 = (A + 1.0f) + (A - 1.0f) * c + beta;
  a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * c) / a0;
  a2 = ((A + 1.0f) + (A - 1.0f) * c - beta) / a0;
  b0 = A * ((A + 1.0f) - (A - 1.0f) * c + beta) / a0;
  b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * c) / a0;
  b2 = A * ((A + 1.0f) - (A - 1.0f) * c - beta) / a0;
}

// Bypassing also freezes the filter state, so a later boost resumes from the samples last
// filtered.
void BassBoost::render(float* buffer, int n) {
  if (amount == 0) return;
  for (int s = 0; s < 2; ++s) {
    float px1 = x1[s], px2 = x2[s], py1 = y1[s], py2 = y2[s];
    for (int i = 0; i < n; ++i) {
      float& y = buffer[2 * i + s];
      // y is input and output at once; shelfStep reads it before writing.
      shelfStep(y, b0, b1, b2, a1, a2, px1, px2, py1, py2, y);
    }
    x1[s] = px1;
    x2[s] = px2;
    y1[s] = py1;
    y2[s] = py2;
  }
}

}  // namespace synth
