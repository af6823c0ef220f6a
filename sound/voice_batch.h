// The noise generators of many voices side by side, one per vector lane
// (lane_rows.h), and the channel sum of the voices' output terms. Each lane
// does exactly the scalar arithmetic of its own oscillator, so the samples
// are bit-identical to rendering the voices one after another.
#pragma once

#include "sound/dc_blocker.h"
#include "sound/oscillator.h"
#include "sound/voice.h"
#include "sound/voice_filter.h"

namespace synth {

struct NoiseJob {
  Oscillator* oscillator;  // in noise mode
  float* buffer;           // the voice buffer it adds or rings into
};

// The noise oscillators' generator and filter, the same samples as
// Oscillator::render in noise mode, over n samples (n ≤ kMaxFrameSize).
void renderNoiseJobs(NoiseJob* jobs, int count, int n);

// Adds the terms of renderVoiceChains (voice_chain.h) into an interleaved stereo channel
// buffer, voice by voice in list order: each sample sums its voices in the
// same order as Voice::addTo one voice after another.
void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n);

}  // namespace synth
