// Runs the latency-bound per-sample recursions of several voices side by
// side: up to 32 voice filters of one mode, noise generators or voice output
// stages share one loop with one voice per vector lane (lane_rows.h). Each
// lane does exactly the scalar arithmetic of its own module, so the samples
// are bit-identical to rendering the voices one after another; the gain is
// that many independent recursions keep the processor busy where one leaves
// it waiting.
#pragma once

#include "sound/dc_blocker.h"
#include "sound/oscillator.h"
#include "sound/voice.h"
#include "sound/voice_filter.h"

namespace synth {

struct FilterJob {
  VoiceFilter* filter;
  const float* in;
  float* out;  // may equal in
};

// Renders every job over n samples (n ≤ kMaxFrameSize). Jobs are grouped by
// filter mode; their order does not matter since each touches only its own
// filter and buffers.
void renderFilterJobs(FilterJob* jobs, int count, int n);

struct NoiseJob {
  Oscillator* oscillator;  // in noise mode
  float* buffer;           // the voice buffer it adds or rings into
};

// The noise oscillators' generator and filter, the same samples as
// Oscillator::render in noise mode, over n samples (n ≤ kMaxFrameSize).
void renderNoiseJobs(NoiseJob* jobs, int count, int n);

struct VoiceOutputJob {
  Voice* voice;
  const float* in;  // the voice's shaped samples
  float* left;      // may equal in
  float* right;
};

// The voice's DC blocker, amplitude ramp and pan (Voice::render after the
// shaper): left[i] and right[i] receive the terms that the voice adds to its
// channel's two sides at sample i (n ≤ kMaxFrameSize).
void renderVoiceOutputs(const VoiceOutputJob* jobs, int count, int n, float coefficient);

// Adds the terms of renderVoiceOutputs into an interleaved stereo channel
// buffer, voice by voice in list order: each sample sums its voices in the
// same order as Voice::addTo one voice after another.
void sumVoiceOutputs(float* channel, const float* const* left, const float* const* right, int count,
                     int n);

}  // namespace synth
