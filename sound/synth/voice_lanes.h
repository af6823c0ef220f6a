// Everything a voice does after its oscillators, for many voices side by
// side: both filters in the voice's routing, the parallel mix, the shaper and
// the output stage (DC blocker, amplitude ramp, pan), with one voice per
// vector lane. The samples stay in sample rows (lanes/rows.h) from the first
// filter to the output, and each lane does exactly the scalar arithmetic of
// its own voice, so the results are bit-identical to Voice::render.
#pragma once

#include "sound/synth/voice.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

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
void renderVoiceChains(const VoiceChainJob* jobs, int count, int n, float dcCoefficient,
                       LaneScratch& scratch);

// The same for the voices of up to sixteen channels, jobs in voice order
// with channels[j] the channel of job j, but the terms are summed straight
// into each channel's interleaved buffer (replacing what it held) in voice
// order, as Voice::addTo one voice after another into a cleared buffer
// would; the jobs' own buffers are not written. Only where the channels'
// voices fit the lanes' sixteen slots of four (a channel of five to eight
// voices takes two slots side by side); otherwise nothing happens and it
// returns false. Buffers of channels without voices are not touched.
bool renderVoiceChainsToChannels(const VoiceChainJob* jobs, const int* channels, int count, int n,
                                 float dcCoefficient, float* const* channelBuffers,
                                 LaneScratch& scratch);

}  // namespace synth
