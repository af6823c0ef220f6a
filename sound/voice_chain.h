// Everything a voice does after its oscillators, for many voices side by
// side: both filters in the voice's routing, the parallel mix, the shaper and
// the output stage (DC blocker, amplitude ramp, pan), with one voice per
// vector lane. The samples stay in sample rows (lane_rows.h) from the first
// filter to the output, and each lane does exactly the scalar arithmetic of
// its own voice, so the results are bit-identical to Voice::render.
#pragma once

#include "sound/voice.h"

namespace synth {

struct VoiceChainJob {
  Voice* voice;
  const float* in;  // the sum of the voice's oscillators
  float* left;      // may equal in
  float* right;
};

// For each job, left[i] and right[i] receive the terms that the voice adds
// to its channel's two sides at sample i, and the voice's filters, shaper,
// DC blocker and amplitude move on by n samples (n ≤ kMaxFrameSize). At most
// kMaxChainVoices jobs per call.
constexpr int kMaxChainVoices = 64;
void renderVoiceChains(const VoiceChainJob* jobs, int count, int n, float dcCoefficient);

}  // namespace synth
