// LFO waves and stepping.
#include "sound/dsp/lfo.h"

#include "sound/dsp/sample_math.h"

namespace synth {

// Generates a modulation value per tick from a 32-bit phase whose overflow marks the end of a
// cycle. Parameters become a phase step, a start phase and a gain with offset; each tick outputs
// the wave at the current phase before advancing, so a synced key-on is heard from its exact start
// phase.
void Lfo::init(uint32_t randomSeed) {
  phase = 0;
  lastPhase = 0;
  seed = randomSeed;
}

void Lfo::set(const float* p) {
  if (setMemo.repeats([p](int i) { return p[i]; })) return;
  mode = roundToInt(p[0]);
  keySync = roundToInt(p[1]);
  envelopeMode = roundToInt(p[2]);
  rate = roundToU32(rateCurve(p[3] / 128.0f, p10) * 1073741824.0f);
  startPhase = roundToU32(p[4] / 128.0f * 2147483648.0f) * 2u;
  const float amplify = p[6];
  switch (roundToInt(p[5])) {
    case 0:
      gain = amplify;
      offset = 0;
      break;
    case 1:
      gain = -amplify;
      offset = 0;
      break;
    // Centres the wave around zero: an amplify of 128 spans about -64 to 64.
    default:
      gain = amplify;
      offset = -amplify / 2.0f;
      break;
  }
}

void Lfo::keyOn() {
  if (!keySync) return;
  phase = startPhase;
  lastPhase = 0xFFFFFFFFu;  // forces a fresh sample-and-hold value
}

float Lfo::wave() {
  switch (mode) {
    case kLfoTriangle:
      return unitFromU32(triangleFromPhase(phase));
    case kLfoSquare:
      return phase < 0x80000000u ? 0.0f : 1.0f - 1.0f / 8388608.0f;
    case kLfoSine:
      return 0.5f + 0.5f * reducedSine(kTwoPi * unitFromU32(phase));
    case kLfoSampleHold:
      if (phase < lastPhase) seed = seed * 0x0BB38435u + 0x3619636Bu;
      lastPhase = phase;
      return unitFromU32(seed);
    default:
      return unitFromU32(phase);
  }
}

void Lfo::tick() {
  output = wave() * gain + offset;
  const uint32_t before = phase;
  phase += rate;
  // A step past the end leaves a smaller phase. Pinning it to the maximum makes any later nonzero
  // step wrap and be pinned again, which holds the end value.
  if (phase < before && envelopeMode) phase = 0xFFFFFFFFu;
}

}  // namespace synth
