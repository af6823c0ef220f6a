// Runs the latency-bound per-sample recursions of several voices side by
// side: up to sixteen voice filters of one mode, or sixteen DC blockers, share
// one loop with one voice per vector lane. Each lane does exactly the scalar
// arithmetic of its own module, so the samples are bit-identical to
// rendering the voices one after another; the gain is that sixteen independent
// recursions keep the processor busy where one leaves it waiting.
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

// Voice::addTo for each voice in list order, into one interleaved stereo
// channel buffer: the same sums in the same order, but up to four voices per
// pass so that their amplitude ramps run side by side.
void addVoicesTo(float* channel, Voice* const* voices, const float* const* buffers, int count,
                 int n);

// Each voice's DC blocker in place on its buffer, then addVoicesTo: the same
// samples as renderDcBlockers followed by addVoicesTo, in one loop.
void blockAndAddVoicesTo(float* channel, Voice* const* voices, float* const* buffers, int count,
                         int n, float coefficient);

// In place on each buffer with its own blocker.
void renderDcBlockers(DcBlocker* const* blockers, float* const* buffers, int count, int n,
                      float coefficient);

}  // namespace synth
