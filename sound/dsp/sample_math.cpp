// Sample-rate constants of the synth.
#include "sound/dsp/sample_math.h"

namespace synth {

// Derives the per-rate constants by dividing by a nonzero sampleRate; the frame length is rounded
// and clamped before its inverse is taken, so the two agree. At 44100 Hz, 128.5 ties to the even
// 128.
RateConstants RateConstants::forRate(uint32_t sampleRate) {
  RateConstants k;
  float rate = static_cast<float>(sampleRate);
  k.sampleRate = sampleRate;
  k.noteIncrementBase = 261.62558f * 2147483648.0f / rate;
  k.srFactor = 44100.0f / rate;
  float shelfAngle = kTwoPi * 150.0f / rate;
  k.shelfSin = std::sin(shelfAngle);
  k.shelfCos = std::cos(shelfAngle);
  k.dcCoefficient = 1.0f - 126.0f / rate;
  k.frameSize = roundToInt(128.0f * rate / 44100.0f + 0.5f);
  if (k.frameSize > kMaxFrameSize) k.frameSize = kMaxFrameSize;
  if (k.frameSize < 1) k.frameSize = 1;
  k.inverseFrameSize = 1.0f / static_cast<float>(k.frameSize);
  return k;
}

}  // namespace synth
